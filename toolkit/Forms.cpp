/*
 * Implements top-level windows and the application object that runs them. A form keeps its
 * settings itself and passes them to its peer: CreatePeer hands over what was set before the
 * window existed, later setters reach the peer through FormPeer. Run shows the main form and
 * enters the message loop; closing that form passes through PeerCloseQuery, which calls Terminate.
 * A list of living forms, kept by constructor and destructor, serves ActiveForm and DialogOwner.
 */
#include "toolkit/Forms.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "toolkit/Dialogs.h"
#include "toolkit/Menus.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/StdCtrls.h"

TApplication* Application = nullptr;

namespace {
// Every form alive, in the order they were made.
std::vector<TForm*>& Forms() {
  // A local static is built on first use, so a form made during static initialisation finds the
  // list ready.
  static std::vector<TForm*> forms;
  return forms;
}
}  // namespace

// ---- TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  Forms().push_back(this);
  SetParentColor(false);
  SetVisible(false);
}

TForm::~TForm() {
  // First, so that the OnDestroy handler still finds the menu and the owned components. Does
  // nothing if a derived destructor has already called it.
  DoDestroy();
  // The menu's change handler captures this form, and the menu may be among the components deleted
  // next.
  SetMenu(nullptr);
  // The owned components go while the window is still whole: they unlink themselves
  // from their parents, which the base destructors would already have taken apart.
  while (ComponentCount() > 0) delete Components().back();
  Forms().erase(std::find(Forms().begin(), Forms().end(), this));
}

std::unique_ptr<tk::TControlPeer> TForm::CreatePeer() {
  auto peer = tk::backend::CreateFormPeer(*this);
  // A negative constraint is passed on as 0.
  auto limit = [](int value) { return std::max(0, value); };
  peer->SetSizeLimits(limit(Constraints.MinWidth), limit(Constraints.MinHeight), limit(Constraints.MaxWidth),
                      limit(Constraints.MaxHeight));
  // A SetMenu call made before the peer existed could not reach it, so the menu is handed over
  // here.
  if (menu_) peer->SetMenu(menu_->Items());
  return peer;
}

tk::TFormPeer* TForm::FormPeer() const {
  // HasPeer is asked first, so that a mere query does not make the window. The const_cast is
  // needed because Peer() is not const.
  return HasPeer() ? dynamic_cast<tk::TFormPeer*>(const_cast<TForm*>(this)->Peer()) : nullptr;
}

// Window systems place and size a window by its client area; the frame that a window
// manager may add lies outside the bounds, so that the bounds read back are those set.
void TForm::SetBounds(int left, int top, int width, int height) {
  // Constraints are passed on afresh before the new bounds, so that the window applies the current
  // limits to them.
  ApplySizeLimits();
  TWinControl::SetBounds(left, top, width, height);
  Realign();
}

void TForm::ApplySizeLimits() {
  auto limit = [](int value) { return std::max(0, value); };
  if (tk::TFormPeer* peer = FormPeer())
    peer->SetSizeLimits(limit(Constraints.MinWidth), limit(Constraints.MinHeight), limit(Constraints.MaxWidth),
                        limit(Constraints.MaxHeight));
}

int TForm::ClientWidth() const { return Width(); }
// A window lower than its menu bar has client height 0, not a negative one.
int TForm::ClientHeight() const { return std::max(0, Height() - MenuBarHeight()); }

TRect TForm::AlignArea() const {
  int top = MenuBarHeight();
  // With height 300 and a menu bar of 20, children are aligned between 20 and 300.
  return {0, top, ClientWidth(), top + ClientHeight()};
}

int TForm::MenuBarHeight() const {
  tk::TFormPeer* peer = FormPeer();
  return peer ? peer->MenuBarHeight() : 0;
}

void TForm::SetMenu(TMainMenu* menu) {
  // The old menu must stop calling this form before it is let go.
  if (menu_) menu_->SetChangeHandler(nullptr);
  menu_ = menu;
  if (menu_)
    menu_->SetChangeHandler([this](bool gone) {
      if (gone) {
        SetMenu(nullptr);
      } else if (tk::TFormPeer* peer = FormPeer()) {
        peer->MenuChanged();
      }
    });
  if (tk::TFormPeer* peer = FormPeer()) peer->SetMenu(menu_ ? menu_->Items() : nullptr);
  // Adding or removing the menu bar moves the top of the align area.
  Realign();
}

void TForm::PeerMenuChosen(TMenuItem* item) {
  RunHandler([item] { item->Click(); });
}

void TForm::FontChanged() {
  TWinControl::FontChanged();
  if (menu_) Realign();
}

namespace {

// The tab stops of a container, its children in TabOrder (those without one after the
// rest, in the order they were parented), depth first.
void CollectTabStops(const TWinControl* container, std::vector<tk::TControlPeer*>& stops) {
  // A copy, so that sorting leaves the container's own order alone.
  std::vector<TControl*> children = container->Controls();
  std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
    return unsigned(a->TabOrder()) < unsigned(b->TabOrder());  // -1 sorts last
  });
  for (TControl* child : children) {
    // Skips the child's whole subtree too, since nothing inside a hidden container can take the
    // focus.
    if (!child->Visible()) continue;
    // A container that is a tab stop itself comes before its children.
    if (child->TabStop()) stops.push_back(child->Peer());
    if (auto* win = dynamic_cast<TWinControl*>(child)) CollectTabStops(win, stops);
  }
}

}  // namespace

void TForm::ApplyTabOrder() {
  std::vector<tk::TControlPeer*> stops;
  CollectTabStops(this, stops);
  if (stops.size() > 1) tk::backend::SetTabChain(stops);
}

void TForm::SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height + MenuBarHeight()); }

void TForm::ShowForm() {
  // Linked anew at each showing, so changes to TabOrder made since the last one take effect.
  ApplyTabOrder();
  SetVisible(true);
  dynamic_cast<tk::TFormPeer&>(*Peer()).Show();
}

void TForm::Close() {
  if (tk::TFormPeer* peer = FormPeer()) peer->RequestClose();
}

// Decides whether the window may close: only caNone refuses, and without a handler the initial
// caHide lets it go. If OnClose itself asks to close, closing_ keeps the handler from running
// again and the nested query answers true.
bool TForm::PeerCloseQuery() {
  TCloseAction action = caHide;
  if (OnClose && !closing_) {
    closing_ = true;
    RunHandler([&] { OnClose(this, action); });
    // Reached even when the handler throws, because RunHandler catches the error.
    closing_ = false;
  }
  if (action == caNone) return false;
  if (Application && Application->MainForm() == this) Application->Terminate();
  return true;
}

void TForm::DoDestroy() {
  if (destroyCalled_) return;
  // Set before the handler runs, so a call from inside it returns at once.
  destroyCalled_ = true;
  if (OnDestroy) RunHandler([&] { OnDestroy(this); });
}

void TForm::DoCreate() {
  if (OnCreate) RunHandler([&] { OnCreate(this); });
}

// ---- TApplication

TApplication::TApplication(int& argc, char** argv) {
  tk::backend::InitApplication(argc, argv);
  Application = this;
  // The owner is looked up when a dialog asks, so it follows the form active at that moment;
  // without a form the owner is empty.
  SetDialogOwnerFinder([] {
    TForm* form = DialogOwner();
    return form ? TDialogOwner{form, form->Peer()->NativeHandle(), form->Font()} : TDialogOwner{};
  });
}

TApplication::~TApplication() {
  SetDialogOwnerFinder(nullptr);
  // Leaves the global alone if it points to another application object.
  if (Application == this) Application = nullptr;
  tk::backend::DoneApplication();
}

void TApplication::SetTitle(const std::string& t) {
  title_ = t;
  SetApplicationTitle(t);
  tk::backend::SetApplicationName(t);
}

std::string TApplication::ExeName() const { return tk::backend::ApplicationExeName(); }

void TApplication::ProcessMessages() { ProcessPendingMessages(); }

void TApplication::Guard(const std::function<void()>& handler) { RunHandler(handler); }

void TApplication::ShowException(const std::exception& e) { ShowErrorBox(e.what()); }

void TApplication::ShowException(const std::string& message) { ShowErrorBox(message); }

void TApplication::CancelHint() {
  ++hintCancelCount_;
  tk::backend::HideHint();
}

void TApplication::ActivateHint(TControl* control, TPoint clientPoint) {
  if (!control) return;
  control->Peer()->ShowHintAt(clientPoint);
}

void TApplication::CreateForm(TForm* form) {
  // The first form passed in becomes the main form; later calls change nothing.
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Terminate() {
  terminated_ = true;
  QuitMessageLoop(0);
}

int TApplication::Run() {
  if (!mainForm_) return 0;
  mainForm_->ShowForm();
  // Covers a Terminate called before or while the main form was shown, when the loop had not
  // started.
  if (terminated_) return 0;
  return RunMessageLoop();
}

TForm* ActiveForm() {
  // Forms without a peer are passed over, so the search makes no windows.
  for (TForm* form : Forms())
    if (form->HasPeer() && dynamic_cast<tk::TFormPeer&>(*form->Peer()).Active()) return form;
  return nullptr;
}

TForm* DialogOwner() {
  if (TForm* active = ActiveForm()) return active;
  if (Application && Application->MainForm() && Application->MainForm()->Showing()) return Application->MainForm();
  for (TForm* form : Forms())
    if (form->Showing()) return form;
  return nullptr;
}

std::vector<TRect> ScreenRects() { return tk::backend::ScreenRects(); }

// ---- published properties

const TMetaClass& TForm::StaticMetaClass() {
  // The base's metaclass is an argument here, so it is built before this one.
  static const TMetaClass meta("TForm", &TWinControl::StaticMetaClass());
  return meta;
}
