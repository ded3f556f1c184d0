/*
 * Builds a row of buttons from a table of faces and tips and keeps it filling the panel. The
 * constructor parents each button to the panel, disabled, then sets the starting size. Later size
 * changes arrive through BoundsChanged or PeerBoundsChanged, and both lay the row out again in
 * PlaceButtons.
 */
#include "toolkit/DBCtrls.h"

#include "toolkit/StdCtrls.h"

namespace {
// The buttons' faces and tips, in the order of TNavigateBtn.
struct NavigatorButton {
  const char* Face;
  const char* Hint;
};
// Button() uses the enum value as an index into buttons_, which is filled in this order, so nbPost
// (7) must stay the eighth entry.
constexpr NavigatorButton kButtons[] = {
    {"|<", "First record"}, {"<", "Prior record"},      {">", "Next record"}, {">|", "Last record"},
    {"+", "Insert record"}, {"-", "Delete record"},     {"^", "Edit record"}, {"\u2713", "Post edit"},
    {"x", "Cancel edit"},   {"\u21bb", "Refresh data"},
};
}  // namespace

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomPanel(owner) {
  SetBevelOuter(bvNone);
  for (const NavigatorButton& b : kButtons) {
    auto* button = new TButton(nullptr);
    button->SetCaption(b.Face);
    button->SetHint(b.Hint);
    button->SetShowHint(true);
    button->SetTabStop(false);
    button->SetEnabled(false);
    button->SetParent(this);
    buttons_.push_back(button);
  }
  SetBounds(0, 0, 240, 25);
  PlaceButtons();
}

void TDBNavigator::BoundsChanged(bool resized) {
  TCustomPanel::BoundsChanged(resized);
  PlaceButtons();
}

void TDBNavigator::PeerBoundsChanged(const TRect& bounds) {
  // The base goes first because PlaceButtons reads Width() and Height(), not the bounds passed in.
  TCustomPanel::PeerBoundsChanged(bounds);
  PlaceButtons();
}

// The buttons share the width; the first ones take the pixels left over.
void TDBNavigator::PlaceButtons() {
  int count = static_cast<int>(buttons_.size()), x = 0;
  for (int i = 0; i < count; ++i) {
    // At width 240 ten buttons get 24 pixels each; at 243 the remainder 3 makes the first three 25
    // wide, and 3 * 25 + 7 * 24 fills the row exactly. With no buttons the loop is skipped, so
    // nothing is divided by zero.
    int w = Width() / count + (i < Width() % count ? 1 : 0);
    buttons_[static_cast<std::size_t>(i)]->SetBounds(x, 0, w, Height());
    x += w;
  }
}

// ---- published properties

const TEnumNames& DBCtrls::EnumNamesOf(TNavigateBtn) {
  static const TEnumNames names{{{DBCtrls::nbFirst, "nbFirst"},
                                 {DBCtrls::nbPrior, "nbPrior"},
                                 {DBCtrls::nbNext, "nbNext"},
                                 {DBCtrls::nbLast, "nbLast"},
                                 {DBCtrls::nbInsert, "nbInsert"},
                                 {DBCtrls::nbDelete, "nbDelete"},
                                 {DBCtrls::nbEdit, "nbEdit"},
                                 {DBCtrls::nbPost, "nbPost"},
                                 {DBCtrls::nbCancel, "nbCancel"},
                                 {DBCtrls::nbRefresh, "nbRefresh"}}};
  return names;
}

const TMetaClass& TDBNavigator::StaticMetaClass() {
  static const TMetaClass meta("TDBNavigator", &TCustomPanel::StaticMetaClass());
  return meta;
}
