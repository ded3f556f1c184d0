#include "toolkit/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <utility>

#include "toolkit/Dialogs.h"
#include "toolkit/Menus.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtGraphics.h"

TApplication* Application = nullptr;

// ---- TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  setWindowFlag(Qt::Window, true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetParentColor(false);
  SetVisible(false);
}

TForm::~TForm() {
  DoDestroy();
  // The owned components go while the window is still whole: they unlink themselves
  // from their parents, which the base destructors would already have taken apart.
  while (ComponentCount() > 0) delete Components().back();
}

// Window systems place and size a window by its client area; the frame that a window
// manager may add lies outside the bounds, so that the bounds read back are those set.
void TForm::SetBounds(int left, int top, int width, int height) {
  ApplySizeLimits();
  TWinControl::SetBounds(left, top, width, height);
  PlaceMenuBar();
  Realign();
}

void TForm::ApplySizeLimits() {
  auto limit = [](int value, int none) { return value > 0 ? value : none; };
  setMinimumSize(limit(Constraints.MinWidth, 0), limit(Constraints.MinHeight, 0));
  setMaximumSize(limit(Constraints.MaxWidth, QWIDGETSIZE_MAX), limit(Constraints.MaxHeight, QWIDGETSIZE_MAX));
}

int TForm::ClientWidth() const { return geometry().width(); }
int TForm::ClientHeight() const { return std::max(0, geometry().height() - MenuBarHeight()); }

TRect TForm::AlignArea() const {
  int top = MenuBarHeight();
  return {0, top, ClientWidth(), top + ClientHeight()};
}

int TForm::MenuBarHeight() const { return menuBar_ ? menuBar_->sizeHint().height() : 0; }

void TForm::PlaceMenuBar() {
  if (menuBar_) menuBar_->setGeometry(0, 0, geometry().width(), MenuBarHeight());
}

void TForm::SetMenu(TMainMenu* menu) {
  delete menuBar_;
  if (menu) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    menuBar_->setFont(QtFont(Font()));
    menu->AttachTo(menuBar_);
    menuBar_->show();
    PlaceMenuBar();
  }
  Realign();
}

void TForm::resizeEvent(QResizeEvent* e) {
  PlaceMenuBar();
  TWinControl::resizeEvent(e);
}

void TForm::FontChanged() {
  TWinControl::FontChanged();
  if (menuBar_) {
    SetMenuFont(menuBar_, QtFont(Font()));
    PlaceMenuBar();
    Realign();
  }
}

namespace {

// The tab stops of a container, its children in TabOrder (those without one after the
// rest, in the order they were parented), depth first.
void CollectTabStops(const TWinControl* container, std::vector<QWidget*>& stops) {
  std::vector<TControl*> children = container->Controls();
  std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
    return unsigned(a->TabOrder()) < unsigned(b->TabOrder());  // -1 sorts last
  });
  for (TControl* child : children) {
    if (!child->Visible()) continue;
    auto* wrapper = dynamic_cast<TWidgetControl*>(child);
    QWidget* focusable = wrapper ? wrapper->Widget() : child;
    if (child->TabStop() && focusable->focusPolicy() != Qt::NoFocus) stops.push_back(focusable);
    if (auto* win = dynamic_cast<TWinControl*>(child)) CollectTabStops(win, stops);
  }
}

}  // namespace

void TForm::ApplyTabOrder() {
  std::vector<QWidget*> stops;
  CollectTabStops(this, stops);
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void TForm::SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height + MenuBarHeight()); }

void TForm::TextChanged() { setWindowTitle(QString::fromStdString(Caption())); }

void TForm::ShowForm() {
  ApplyTabOrder();
  SetVisible(true);
  show();
}

void TForm::Close() { QWidget::close(); }

void TForm::closeEvent(QCloseEvent* e) {
  TCloseAction action = caHide;
  if (OnClose && !closing_) {
    closing_ = true;
    RunHandler([&] { OnClose(this, action); });
    closing_ = false;
  }
  if (action == caNone) {
    e->ignore();
    return;
  }
  e->accept();
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::DoDestroy() {
  if (destroyCalled_) return;
  destroyCalled_ = true;
  if (OnDestroy) RunHandler([&] { OnDestroy(this); });
}

void TForm::DoCreate() {
  if (OnCreate) RunHandler([&] { OnCreate(this); });
}

// ---- TApplication

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv) {
  Application = this;
  SetDialogOwnerFinder([] {
    TForm* form = DialogOwner();
    return form ? TDialogOwner{form, form->Font()} : TDialogOwner{};
  });
  app_.setQuitOnLastWindowClosed(false);
  // The classic GUI face (MS Sans Serif) is narrow: a condensed face, where installed,
  // keeps the designed texts within their designed sizes.
  if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed")))
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans Condensed")));
  // Every widget, menus, dialogs and tips included, then starts in a form's designed
  // font, not in the desktop's larger default.
  QApplication::setFont(QtFont(TFont()));
}

TApplication::~TApplication() {
  SetDialogOwnerFinder(nullptr);
  if (Application == this) Application = nullptr;
}

// Only the name: a display name would be appended by Qt to every window's title, where
// the forms and dialogs show exactly their own captions.
void TApplication::SetTitle(const std::string& t) {
  title_ = t;
  SetApplicationTitle(t);
  QApplication::setApplicationName(QString::fromStdString(t));
}

std::string TApplication::ExeName() const { return QCoreApplication::applicationFilePath().toStdString(); }

void TApplication::ProcessMessages() { ProcessPendingMessages(); }

void TApplication::Guard(const std::function<void()>& handler) { RunHandler(handler); }

void TApplication::ShowException(const std::exception& e) { ShowErrorBox(e.what()); }

void TApplication::ShowException(const std::string& message) { ShowErrorBox(message); }

void TApplication::CancelHint() {
  ++hintCancelCount_;
  QToolTip::hideText();
}

void TApplication::ActivateHint(TControl* control, TPoint clientPoint) {
  if (!control) return;
  QPoint global = control->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y));
  QToolTip::showText(global, control->toolTip(), control);
}

void TApplication::CreateForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Terminate() {
  terminated_ = true;
  QuitMessageLoop(0);
}

int TApplication::Run() {
  if (!mainForm_) return 0;
  mainForm_->ShowForm();
  if (terminated_) return 0;
  return RunMessageLoop();
}

TForm* ActiveForm() { return dynamic_cast<TForm*>(QApplication::activeWindow()); }

TForm* DialogOwner() {
  if (TForm* active = ActiveForm()) return active;
  if (Application && Application->MainForm() && Application->MainForm()->isVisible()) return Application->MainForm();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<TForm*>(w); form && form->isVisible()) return form;
  return nullptr;
}

std::vector<TRect> ScreenRects() {
  std::vector<TRect> rects;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  for (QScreen* screen : screens) {
    QRect g = screen->geometry();
    rects.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
  }
  return rects;
}

// ---- published properties

const TMetaClass& TForm::StaticMetaClass() {
  static const TMetaClass meta("TForm", &TWinControl::StaticMetaClass());
  return meta;
}
