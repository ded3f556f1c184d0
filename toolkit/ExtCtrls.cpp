/*
 * Lets the user drag a bar to resize the control that touches it. MouseDown picks that control and
 * notes the starting position and size, MouseMove works out each new size from those two figures,
 * and MouseUp ends the drag and reports it through OnMoved. While dragged_ is null, moves and
 * releases change nothing.
 */
#include "toolkit/ExtCtrls.h"

#include <algorithm>

#include "toolkit/ErrorGuard.h"

TSplitter::TSplitter(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  UpdateCursor();
}

TControl* TSplitter::ResizedControl() const {
  if (!Parent()) return nullptr;
  for (TControl* c : Parent()->Controls()) {
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool touches = false;
    switch (Align()) {
      case alTop:
        touches = c->Top() + c->Height() == Top();
        break;
      case alBottom:
        touches = c->Top() == Top() + Height();
        break;
      case alLeft:
        touches = c->Left() + c->Width() == Left();
        break;
      case alRight:
        touches = c->Left() == Left() + Width();
        break;
      default:
        break;
    }
    if (touches) return c;
  }
  return nullptr;
}

// The bar itself moves as the control is resized, so its own coordinates shift during a drag; the
// parent's stay put.
int TSplitter::PositionInParent(int x, int y) const { return Vertical() ? Left() + x : Top() + y; }

// Needs a parent; MouseMove passes a control that ResizedControl found through one.
int TSplitter::MaxSizeOf(TControl* control) const {
  // The parent's space less MinSize and everything else aligned along the same axis.
  TRect area = Parent()->AlignArea();
  // The splitter is aligned too, so the loop takes off its own size: in an area 400 wide with
  // MinSize 30 and a bar of 3, the limit is 367.
  int space = (Vertical() ? area.Width() : area.Height()) - minSize_;
  for (TControl* c : Parent()->Controls()) {
    if (c == control || !c->Visible()) continue;
    bool sameAxis =
        Vertical() ? (c->Align() == alLeft || c->Align() == alRight) : (c->Align() == alTop || c->Align() == alBottom);
    if (sameAxis) space -= Vertical() ? c->Width() : c->Height();
  }
  return space;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  dragged_ = ResizedControl();
  if (!dragged_) return;
  dragStart_ = PositionInParent(x, y);
  startSize_ = Vertical() ? dragged_->Width() : dragged_->Height();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TControl::MouseMove(shift, x, y);
  if (!dragged_ || !(shift & ssLeft)) return;
  int delta = PositionInParent(x, y) - dragStart_;
  // On these sides the control lies beyond the bar, so moving right or down shrinks it.
  if (Align() == alBottom || Align() == alRight) delta = -delta;
  // MinSize is applied last and wins when the space is too small. From 100, a delta of -90 gives
  // 10, raised to 30.
  int size = std::max(minSize_, std::min(startSize_ + delta, MaxSizeOf(dragged_)));
  if (Vertical())
    dragged_->SetWidth(size);
  else
    dragged_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TControl::MouseUp(button, shift, x, y);
  if (button != mbLeft || !dragged_) return;
  // Cleared before the handler runs, so OnMoved already finds the drag over.
  dragged_ = nullptr;
  if (OnMoved) RunHandler([this] { OnMoved(this); });
}

void TSplitter::Resize() {
  UpdateCursor();  // a new alignment comes with a new size
  TControl::Resize();
}

std::unique_ptr<tk::TControlPeer> TSplitter::CreatePeer() { return tk::backend::CreatePaintedPeer(*this); }

void TSplitter::UpdateCursor() { SetCursor(Vertical() ? tk::TCursorKind::SizeWE : tk::TCursorKind::SizeNS); }

// ---- published properties

const TMetaClass& TPanel::StaticMetaClass() {
  static const TMetaClass meta("TPanel", &TCustomPanel::StaticMetaClass());
  return meta;
}

const TMetaClass& TSplitter::StaticMetaClass() {
  static const TMetaClass meta("TSplitter", &TControl::StaticMetaClass());
  return meta;
}
