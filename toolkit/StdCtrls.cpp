/*
 * Implements the standard controls, each split between this object and a native peer that
 * CreatePeer makes. Edit and memo settings are kept in fields, passed on at once if a peer exists
 * and otherwise when it is made, while the check mark, selected item and spin value live in the
 * peer alone. Peer events come back through the Peer... methods, which run handlers inside
 * RunHandler. Lines added to a memo wait in TMemoLines and must be flushed before its text or
 * caret is used.
 */
#include "toolkit/StdCtrls.h"

#include <algorithm>

#include "toolkit/ErrorGuard.h"
#include "toolkit/MessageLoop.h"

// ---- TWidgetControl

TWidgetControl::TWidgetControl(TComponent* owner) : TWinControl(owner) {}

// ---- TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  AdjustSize();
}

std::unique_ptr<tk::TControlPeer> TLabel::CreatePeer() { return tk::backend::CreateLabelPeer(*this); }

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustSize();
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  if (HasPeer()) dynamic_cast<tk::TLabelPeer&>(*Peer()).SetTransparent(v);
  Invalidate();
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustSize();
}

// Peer() makes a missing peer, so the constructor's call, with autoSize_ still at its initial
// true, already creates the label's peer. The top left corner stays put while width and height
// follow the text.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  TPoint size = dynamic_cast<tk::TLabelPeer&>(*Peer()).TextExtent(Caption());
  SetBounds(Left(), Top(), size.X, size.Y);
}

// ---- TCustomEditControl

TCustomEditControl::TCustomEditControl(TComponent* owner) : TWidgetControl(owner) {}

// ---- TEdit

TEdit::TEdit(TComponent* owner) : TCustomEditControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

std::unique_ptr<tk::TControlPeer> TEdit::CreatePeer() {
  auto peer = tk::backend::CreateEditPeer(*this);
  if (readOnly_) peer->SetReadOnly(true);
  return peer;
}

bool TEdit::ReadOnly() const { return readOnly_; }

void TEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (HasPeer()) PeerAs<tk::TEditPeer>().SetReadOnly(v);
}

// Typed text takes the same way as text set by code: SetCaption, TextChanged, then Change, which
// calls OnChange.
void TEdit::PeerTextChanged(const std::string& text) {
  RunHandler([&] { SetCaption(text); });
}

// The peer shows the text already (SetCaption gives it); OnChange follows.
void TEdit::TextChanged() { Change(); }

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

// ---- TMemoLines

TMemoLines::~TMemoLines() { StopFlushTimer(); }

tk::TMemoPeer& TMemoLines::Peer() const { return dynamic_cast<tk::TMemoPeer&>(*memo_->Peer()); }

// Zero means no timer, so a second call does nothing. The destructor needs this call because the
// timer's callback holds this object's address and must not outlive it.
void TMemoLines::StopFlushTimer() const {
  if (flushTimer_) tk::backend::StopTimer(flushTimer_);
  flushTimer_ = 0;
}

// Flushes first, so gathered lines count too. For the lines a and b, each ending in a line break,
// the peer has a third, empty line, and the result is 2.
int TMemoLines::Count() const {
  Flush();
  const tk::TMemoPeer& peer = Peer();
  int count = peer.LineCount();
  if (count > 0 && peer.Line(count - 1).empty()) --count;  // an empty last line
  return count;
}

std::string TMemoLines::Strings(int index) const {
  if (index < 0 || index >= Count()) return {};
  return Peer().Line(index);
}

void TMemoLines::Add(const std::string& line) {
  pending_ += line;
  pending_ += '\n';
  if (flushTimer_) return;
  const auto since = std::chrono::steady_clock::now() - flushedAt_;
  // If lines went in 50 ms ago the timer gets 150 ms; after 300 ms the difference is -100 and is
  // raised to 0. Lines added while the timer runs join the same batch.
  const auto wait =
      std::chrono::milliseconds(AddDelayMs) - std::chrono::duration_cast<std::chrono::milliseconds>(since);
  flushTimer_ = tk::backend::StartTimer(std::max<int>(0, static_cast<int>(wait.count())), [this] { Flush(); });
}

void TMemoLines::Flush() const {
  StopFlushTimer();
  if (pending_.empty()) return;
  tk::TMemoPeer& peer = Peer();
  int count = peer.LineCount();
  // Starts the batch on a line of its own: if the memo ends in abc with no line break, one is put
  // in front of the added text.
  if (count > 0 && !peer.Line(count - 1).empty()) pending_.insert(pending_.begin(), '\n');
  std::string text;
  // pending_ is emptied before Append runs, so a Flush reached from within it would find nothing
  // to add twice.
  text.swap(pending_);
  peer.Append(text);
  flushedAt_ = std::chrono::steady_clock::now();
}

// Drops the gathered lines along with the timer, or they would turn up in the memo after it was
// cleared.
void TMemoLines::Clear() {
  StopFlushTimer();
  pending_.clear();
  Peer().Clear();
}

std::vector<std::string> TMemoLines::ToVector() const {
  std::vector<std::string> lines;
  int count = Count();
  lines.reserve(static_cast<std::size_t>(count));
  const tk::TMemoPeer& peer = Peer();
  // Reads the peer directly, as Strings would flush and count again for each line.
  for (int i = 0; i < count; ++i) lines.push_back(peer.Line(i));
  return lines;
}

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TCustomEditControl(owner), lines_(this) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
}

std::unique_ptr<tk::TControlPeer> TMemo::CreatePeer() {
  auto peer = tk::backend::CreateMemoPeer(*this);
  // scrollBars_ starts as ssNone, so its value alone cannot tell an untouched setting from a
  // chosen ssNone; the flag does.
  if (scrollBarsSet_)
    peer->SetScrollBars(scrollBars_ == ssHorizontal || scrollBars_ == ssBoth,
                        scrollBars_ == ssVertical || scrollBars_ == ssBoth);
  if (!wordWrap_) peer->SetWordWrap(false);
  if (readOnly_) peer->SetReadOnly(true);
  return peer;
}

void TMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  scrollBarsSet_ = true;
  if (HasPeer())
    PeerAs<tk::TMemoPeer>().SetScrollBars(v == ssHorizontal || v == ssBoth, v == ssVertical || v == ssBoth);
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  if (HasPeer()) PeerAs<tk::TMemoPeer>().SetWordWrap(v);
}

bool TMemo::ReadOnly() const { return readOnly_; }

void TMemo::SetReadOnly(bool v) {
  readOnly_ = v;
  if (HasPeer()) PeerAs<tk::TMemoPeer>().SetReadOnly(v);
}

void TMemo::PeerUserInput() { lines_.Flush(); }

int TMemo::SelStart() const {
  lines_.Flush();
  return PeerAs<tk::TMemoPeer>().SelStart();
}

void TMemo::SetSelStart(int position) {
  // The position may lie within lines still gathered, so they must be in the memo before the caret
  // is placed.
  lines_.Flush();
  PeerAs<tk::TMemoPeer>().SetSelStart(position);
}

// ---- TButton

TButton::TButton(TComponent* owner) : TWidgetControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

std::unique_ptr<tk::TControlPeer> TButton::CreatePeer() { return tk::backend::CreateButtonPeer(*this); }

void TButton::PeerClicked() {
  RunHandler([this] { Click(); });
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWidgetControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

std::unique_ptr<tk::TControlPeer> TCheckBox::CreatePeer() { return tk::backend::CreateCheckBoxPeer(*this); }

// With no copy of the state in this object, even reading it makes a missing peer.
bool TCheckBox::Checked() const { return PeerAs<tk::TCheckBoxPeer>().Checked(); }
void TCheckBox::SetChecked(bool v) { PeerAs<tk::TCheckBoxPeer>().SetChecked(v); }

void TCheckBox::PeerClicked() {
  RunHandler([this] { Click(); });
}

// ---- TComboBox

TComboBox::TComboBox(TComponent* owner) : TWidgetControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

std::unique_ptr<tk::TControlPeer> TComboBox::CreatePeer() { return tk::backend::CreateComboBoxPeer(*this); }

void TComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  PeerAs<tk::TComboBoxPeer>().SetItems(items);
}

int TComboBox::ItemIndex() const { return PeerAs<tk::TComboBoxPeer>().ItemIndex(); }
void TComboBox::SetItemIndex(int index) { PeerAs<tk::TComboBoxPeer>().SetItemIndex(index); }

void TComboBox::PeerValueChanged() {
  if (OnChange) RunHandler([this] { OnChange(this); });
}

// ---- TSpinEdit

TSpinEdit::TSpinEdit(TComponent* owner) : TWidgetControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 22);
}

std::unique_ptr<tk::TControlPeer> TSpinEdit::CreatePeer() { return tk::backend::CreateSpinEditPeer(*this); }

int TSpinEdit::MinValue() const { return PeerAs<tk::TRangePeer>().Min(); }
int TSpinEdit::MaxValue() const { return PeerAs<tk::TRangePeer>().Max(); }
void TSpinEdit::SetRange(int min, int max) { PeerAs<tk::TRangePeer>().SetRange(min, max); }
int TSpinEdit::Value() const { return PeerAs<tk::TRangePeer>().Value(); }
void TSpinEdit::SetValue(int v) { PeerAs<tk::TRangePeer>().SetValue(v); }

void TSpinEdit::PeerValueChanged() {
  if (OnChange) RunHandler([this] { OnChange(this); });
}

// ---- published properties

const TEnumNames& StdCtrls::EnumNamesOf(TScrollStyle) {
  // Static because TMetaClass::Property keeps the address of the table that EnumNamesOf returns.
  static const TEnumNames names{{{StdCtrls::ssNone, "ssNone"},
                                 {StdCtrls::ssHorizontal, "ssHorizontal"},
                                 {StdCtrls::ssVertical, "ssVertical"},
                                 {StdCtrls::ssBoth, "ssBoth"}}};
  return names;
}

// Built on the first call, which also calls the base's StaticMetaClass, so the parent is ready
// whichever class is asked first. The parent given must be the direct base, as Find and DefaultOf
// walk up these links.
const TMetaClass& TWidgetControl::StaticMetaClass() {
  static const TMetaClass meta("TWidgetControl", &TWinControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TLabel::StaticMetaClass() {
  static const TMetaClass meta("TLabel", &TControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCustomEditControl::StaticMetaClass() {
  static const TMetaClass meta("TCustomEditControl", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TEdit::StaticMetaClass() {
  static const TMetaClass meta("TEdit", &TCustomEditControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TMemo::StaticMetaClass() {
  static const TMetaClass meta("TMemo", &TCustomEditControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TButton::StaticMetaClass() {
  static const TMetaClass meta("TButton", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCheckBox::StaticMetaClass() {
  static const TMetaClass meta("TCheckBox", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TComboBox::StaticMetaClass() {
  static const TMetaClass meta("TComboBox", &TWidgetControl::StaticMetaClass());
  return meta;
}

// A name not found here is looked for in TWidgetControl and then in TWinControl.
const TMetaClass& TSpinEdit::StaticMetaClass() {
  static const TMetaClass meta("TSpinEdit", &TWidgetControl::StaticMetaClass());
  return meta;
}
