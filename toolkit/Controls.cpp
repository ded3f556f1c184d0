/*
 * Keeps a control's state in the control and mirrors it into a platform peer, which Peer() makes
 * on demand, at the latest when the control gets a parent. Setters store the value and forward it
 * if a peer exists; the peer reports input and moves through the Peer... methods, which call the
 * handlers inside RunHandler. TWinControl holds the children, lays them out in Realign, and hands
 * color and font down to those that still follow their parent. TCustomControl paints through a
 * canvas on the picture its peer supplies.
 */
#include "toolkit/Controls.h"

#include <algorithm>

#include "toolkit/ErrorGuard.h"

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // The control leaves its parent's list first; the loop in ~TWinControl deletes the last child
  // until the list is empty and would not end otherwise. The capture is given back while the peer
  // still exists.
  if (parent_) parent_->RemoveControl(this);
  if (mouseCapture_ && peer_) peer_->SetCapture(false);
  peer_.reset();
}

std::unique_ptr<tk::TControlPeer> TControl::CreatePeer() {
  return tk::backend::CreateContainerPeer(*this, tk::TContainerStyle::Plain);
}

// A control that has no parent and is not a window stays hidden even when visible_ is set.
bool TControl::PeerShown() const { return visible_ && (parent_ || IsWindow()); }

tk::TControlPeer* TControl::Peer() {
  // While the peer is being made, a nested call gets null instead of starting a second one.
  if (peer_ || makingPeer_) return peer_.get();
  makingPeer_ = true;
  std::unique_ptr<tk::TControlPeer> peer = CreatePeer();
  // Asking for the parent's peer makes that one first, and so on up the chain.
  if (parent_) peer->SetParent(parent_->Peer());
  // Setters called before this point only stored their values, so all of them are passed on here.
  // Showing comes last, when the peer is complete, and peer_ is set only after that.
  peer->SetBounds(BoundsRect());
  peer->SetColor(color_);
  peer->SetFont(font_);
  peer->SetText(caption_);
  peer->SetHint(EffectiveShowHint() ? hint_ : std::string());
  peer->SetTabStop(tabStop_);
  peer->SetCursor(cursor_);
  peer->SetEnabled(enabled_);
  if (PeerShown()) peer->SetVisible(true);
  peer_ = std::move(peer);
  makingPeer_ = false;
  return peer_.get();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // The old parent lets go before the new one takes the control, so it is never in two lists.
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (peer_) peer_->SetParent(parent ? parent->Peer() : nullptr);
  if (parent_) {
    parent_->InsertControl(this);
    // Inherited color and font are taken over before Peer(), so a new peer starts with them.
    if (parentColor_) ParentColorChanged(parent_->Color());
    if (parentFont_) ParentFontChanged(parent_->Font());
    Peer();  // shown from now on: made in its parent
    // Peer() sets the bounds only on a peer it makes; one that moved over from another parent gets
    // them here.
    peer_->SetBounds(BoundsRect());
    // The distances to the right and bottom edges have to be measured against the new parent.
    RecordAnchors();
    peer_->SetVisible(visible_);
    if (align_ != alNone) parent_->Realign();
  }
  // Whether the hint shows can depend on the parent, so it is worked out again, also after losing
  // one.
  ApplyHint();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // A limit of 0 means no limit. The maximum is applied last and wins over the minimum: with
  // MinWidth 100 and MaxWidth 50 the width is 50.
  if (Constraints.MinWidth > 0) width = std::max(width, Constraints.MinWidth);
  if (Constraints.MinHeight > 0) height = std::max(height, Constraints.MinHeight);
  if (Constraints.MaxWidth > 0) width = std::min(width, Constraints.MaxWidth);
  if (Constraints.MaxHeight > 0) height = std::min(height, Constraints.MaxHeight);
  width = std::max(0, width);
  height = std::max(0, height);
  bool resized = width != width_ || height != height_;
  if (left == left_ && top == top_ && !resized) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The peer may report this change back at once; the flag makes PeerBoundsChanged ignore that
  // echo.
  settingBounds_ = true;
  if (peer_) peer_->SetBounds(BoundsRect());
  settingBounds_ = false;
  BoundsChanged(resized);
  // While the parent lays out its children, their moves must neither replace the recorded
  // distances it works from nor ask for another layout.
  if (parent_ && !parent_->realigning_) {
    RecordAnchors();
    if (align_ != alNone) parent_->Realign();
  }
  // Comes last, so an OnResize handler finds the children already laid out by BoundsChanged.
  if (resized) Resize();
}

TPoint TControl::ClientToScreen(TPoint p) const {
  if (!peer_) return p;
  return peer_->ClientToScreen(p);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  if (!peer_) return p;
  return peer_->ScreenToClient(p);
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors a) {
  anchors_ = a;
  RecordAnchors();
}

// Stores the gaps to the parent's right and bottom edges, which Realign later holds constant. It
// runs after moves made outside a layout, so the latest placement counts.
void TControl::RecordAnchors() {
  if (!parent_) return;
  anchorRight_ = parent_->ClientWidth() - (left_ + width_);
  anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
  anchorsRecorded_ = true;
}

void TControl::SetColor(TColor c) {
  // Comes before the comparison: setting even the same color stops the control from following its
  // parent.
  parentColor_ = false;
  if (c == color_) return;
  color_ = c;
  ColorChanged();
}

// Unlike SetColor, this leaves parentColor_ alone, so the control goes on following. The change
// travels down through children that follow too and stops at a control that already has the color.
void TControl::ParentColorChanged(TColor c) {
  if (c == color_) return;
  color_ = c;
  ColorChanged();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (TControl* child : win->Controls())
      if (child->parentColor_) child->ParentColorChanged(c);
}

void TControl::SetParentColor(bool v) {
  // Takes the parent's color at once; without a parent, SetParent does it later.
  parentColor_ = v;
  if (v && parent_) ParentColorChanged(parent_->Color());
}

void TControl::ColorChanged() {
  if (peer_) peer_->SetColor(color_);
  Invalidate();
}

void TControl::SetFont(const TFont& f) {
  // Fonts follow the same scheme as colors: an explicit font ends the following, an inherited one
  // does not.
  parentFont_ = false;
  if (f == font_) return;
  font_ = f;
  FontChanged();
}

void TControl::ParentFontChanged(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  FontChanged();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (TControl* child : win->Controls())
      if (child->parentFont_) child->ParentFontChanged(f);
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) ParentFontChanged(parent_->Font());
}

void TControl::FontChanged() {
  if (peer_) peer_->SetFont(font_);
  Invalidate();
}

void TControl::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  if (peer_) peer_->SetText(caption_);
  TextChanged();
}

void TControl::SetHint(const std::string& h) {
  hint_ = h;
  ApplyHint();
}

void TControl::SetShowHint(bool v) {
  parentShowHint_ = false;
  showHint_ = v;
  ApplyHint();
  ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
  // The parent's present setting is copied, so it remains in force if following is turned off
  // later.
  if (v && parent_) showHint_ = parent_->EffectiveShowHint();
  ApplyHint();
  ParentShowHintChanged();
}

bool TControl::EffectiveShowHint() const {
  // Climbs until it meets a control with its own setting or one without a parent.
  if (parentShowHint_ && parent_) return parent_->EffectiveShowHint();
  return showHint_;
}

void TControl::ApplyHint() {
  // An empty text turns the hint off in the peer, while hint_ keeps the words for when hints are
  // shown again.
  if (peer_) peer_->SetHint(EffectiveShowHint() ? hint_ : std::string());
}

// The children store nothing here; each follower works out its setting anew and passes the call
// on.
void TControl::ParentShowHintChanged() {
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (TControl* child : win->Controls())
      if (child->parentShowHint_) {
        child->ApplyHint();
        child->ParentShowHintChanged();
      }
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  if (peer_) peer_->SetEnabled(v);
  EnabledChanged();
}

void TControl::SetVisible(bool v) {
  visible_ = v;
  // Without a parent only the flag is stored, and SetParent applies it later.
  if (peer_ && (parent_ || IsWindow())) peer_->SetVisible(v);
}

void TControl::SetControlStyle(TControlStyle s) { controlStyle_ = s; }

void TControl::SetTabOrder(int v) {
  tabOrder_ = v;
  if (parent_) parent_->ChildTabOrderChanged();
}

void TControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (peer_) peer_->SetTabStop(v);
}

void TControl::SetCursor(tk::TCursorKind cursor) {
  cursor_ = cursor;
  if (peer_) peer_->SetCursor(cursor);
}

void TControl::SetMouseCapture(bool on) {
  if (on == mouseCapture_) return;
  mouseCapture_ = on;
  if (peer_) peer_->SetCapture(on);
}

void TControl::Invalidate() {
  if (peer_) peer_->Invalidate();
}

void TControl::Repaint() {
  if (peer_) peer_->PaintNow();
}

void TControl::BringToFront() {
  if (peer_) peer_->BringToFront();
}

// Makes the peer if needed, whereas Invalidate, Repaint and BringToFront do nothing without one.
void TControl::SetFocus() { Peer()->SetFocus(); }

void TControl::RecreateWnd() {
  ++recreateCount_;
  DestroyWnd();
  CreateWnd();
  Invalidate();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

namespace {
constexpr TShiftState kButtons = ssLeft | ssRight | ssMiddle;
}

void TControl::PeerMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Remembered until the last button is released, so that PeerMouseUp can tell a click from a
  // release that began elsewhere.
  pressedInside_ = true;
  RunHandler([&] { MouseDown(button, shift, x, y); });
}

void TControl::PeerMouseMove(TShiftState shift, int x, int y) {
  RunHandler([&] { MouseMove(shift, x, y); });
}

// A click: the left button pressed and released inside the control.
void TControl::PeerMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The right and bottom edges lie outside: at a width of 100, x = 99 is inside and x = 100 is
  // not.
  bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  // Decided before any handler runs, because MouseUp may change the size or style and
  // pressedInside_ is cleared below.
  bool click = pressedInside_ && inside && button == mbLeft && (controlStyle_ & csClickEvents);
  // No button left in shift means this was the last one; until then the press and the capture
  // last.
  bool last = (shift & kButtons) == 0;
  if (last) pressedInside_ = false;
  RunHandler([&] { MouseUp(button, shift, x, y); });
  // The MouseUp handler still has the capture; Click runs without it.
  if (mouseCapture_ && last) SetMouseCapture(false);
  if (click) RunHandler([&] { Click(); });
}

void TControl::PeerDoubleClick(TMouseButton button, TShiftState shift, int x, int y) {
  // The second press counts as a press as well, so its release can give another Click.
  pressedInside_ = true;
  // Without csDoubleClicks the second press arrives as a plain MouseDown, with neither ssDouble
  // nor DblClick.
  bool doubles = (controlStyle_ & csDoubleClicks) != 0;
  RunHandler([&] { MouseDown(button, doubles ? shift | ssDouble : shift, x, y); });
  if (doubles && button == mbLeft) RunHandler([&] { DblClick(); });
}

void TControl::PeerFocusChanged(bool focused) {
  TNotifyEvent& handler = focused ? OnEnter : OnExit;
  if (handler) RunHandler([&] { handler(this); });
}

// The system moved or resized the control: the bounds follow without being set back.
void TControl::PeerBoundsChanged(const TRect& bounds) {
  if (settingBounds_) return;
  bool resized = bounds.Width() != width_ || bounds.Height() != height_;
  if (bounds.Left == left_ && bounds.Top == top_ && !resized) return;
  left_ = bounds.Left;
  top_ = bounds.Top;
  width_ = bounds.Width();
  height_ = bounds.Height();
  if (resized) RunHandler([&] { Resize(); });
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { SetControlStyle(ControlStyle() | csAcceptsControls); }

TWinControl::~TWinControl() {
  // The children still here go with their container, last parented first, each
  // unlinking itself; then the container's peer.
  while (!controls_.empty()) delete controls_.back();
}

std::unique_ptr<tk::TControlPeer> TWinControl::CreatePeer() {
  return tk::backend::CreateContainerPeer(*this, tk::TContainerStyle::Plain);
}

void TWinControl::InsertControl(TControl* c) { controls_.push_back(c); }

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it != controls_.end()) controls_.erase(it);
}

void TWinControl::SetColor(TColor c) {
  TControl::SetColor(c);
  // The base call has stored the color by now. Children that already have it return at once, so
  // the loop does no harm when nothing changed.
  for (TControl* child : controls_)
    if (child->parentColor_) child->ParentColorChanged(Color());
}

void TWinControl::SetFont(const TFont& f) {
  TControl::SetFont(f);
  for (TControl* child : controls_)
    if (child->parentFont_) child->ParentFontChanged(Font());
}

void TWinControl::EnableAlign() {
  // Disabling nests: only the call that brings the count back to 0 lays out, and a surplus call is
  // ignored.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
  // The SetBounds calls below could lead back here; realigning_ stops that.
  if (alignDisabled_ > 0 || realigning_) return;
  realigning_ = true;
  // Each aligned child takes its strip and area shrinks. In 300 by 200, a top child 30 high gets
  // the full width, a bottom child 19 high sits at y = 181, a left child 50 wide gets the 151
  // between them, and an alClient child is left 250 by 151 at 50, 30.
  TRect area = AlignArea();
  auto ordered = [&](TAlign a, auto less) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == a && c->visible_) list.push_back(c);
    // Hidden children take no space. The sort is stable, so children at equal positions keep the
    // order in which they were parented.
    std::stable_sort(list.begin(), list.end(), less);
    return list;
  };
  auto byTop = [](TControl* a, TControl* b) { return a->top_ < b->top_; };
  // The child with the lowest bottom edge goes first and so stays at the very bottom; byRight does
  // the same for the right side.
  auto byBottom = [](TControl* a, TControl* b) { return a->top_ + a->height_ > b->top_ + b->height_; };
  auto byLeft = [](TControl* a, TControl* b) { return a->left_ < b->left_; };
  auto byRight = [](TControl* a, TControl* b) { return a->left_ + a->width_ > b->left_ + b->width_; };
  for (TControl* c : ordered(alTop, byTop)) {
    c->SetBounds(area.Left, area.Top, area.Width(), c->height_);
    // The height is read again after SetBounds, since the child's Constraints may have changed it.
    area.Top += c->height_;
  }
  for (TControl* c : ordered(alBottom, byBottom)) {
    c->SetBounds(area.Left, area.Bottom - c->height_, area.Width(), c->height_);
    area.Bottom -= c->height_;
  }
  for (TControl* c : ordered(alLeft, byLeft)) {
    c->SetBounds(area.Left, area.Top, c->width_, std::max(0, area.Height()));
    area.Left += c->width_;
  }
  for (TControl* c : ordered(alRight, byRight)) {
    c->SetBounds(area.Right - c->width_, area.Top, c->width_, std::max(0, area.Height()));
    area.Right -= c->width_;
  }
  // All alClient children get the same remaining rectangle and lie on top of each other.
  for (TControl* c : ordered(alClient, byTop))
    c->SetBounds(area.Left, area.Top, std::max(0, area.Width()), std::max(0, area.Height()));
  // Anchored children keep their distances to the anchored edges.
  for (TControl* c : controls_) {
    if (c->align_ != alNone || !c->anchorsRecorded_) continue;
    TAnchors a = c->anchors_;
    int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
    // With a recorded gap of 50, left 50 and width 100, a parent that grows from 200 to 300 gives
    // width 300 - 50 - 50 = 200 when both sides are anchored, or left 300 - 50 - 100 = 150 when
    // only the right one is.
    if (a & akRight) {
      if (a & akLeft)
        w = ClientWidth() - c->anchorRight_ - l;
      else
        l = ClientWidth() - c->anchorRight_ - w;
    }
    if (a & akBottom) {
      if (a & akTop)
        h = ClientHeight() - c->anchorBottom_ - t;
      else
        t = ClientHeight() - c->anchorBottom_ - h;
    }
    c->SetBounds(l, t, w, h);
  }
  realigning_ = false;
}

void TWinControl::BoundsChanged(bool resized) {
  if (resized) Realign();
}

// The system's resizes (and Qt's resize at showing) lay the children out again.
void TWinControl::PeerBoundsChanged(const TRect& bounds) {
  TControl::PeerBoundsChanged(bounds);
  // Runs even if the base method found the same bounds and returned early.
  Realign();
}

void TWinControl::SetTabOrderOf(TControl* child, int order) { child->SetTabOrder(order); }

void TWinControl::ChildTabOrderChanged() {
  std::vector<TControl*> stops;
  // Children with a negative order stay out of the chain; equal orders keep the order of
  // parenting.
  for (TControl* c : controls_)
    if (c->TabOrder() >= 0) stops.push_back(c);
  std::stable_sort(stops.begin(), stops.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  // Fewer than two stops have no order to set.
  if (stops.size() < 2) return;
  std::vector<tk::TControlPeer*> chain;
  for (TControl* c : stops) chain.push_back(c->Peer());
  tk::backend::SetTabChain(chain);
}

// ---- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

std::unique_ptr<tk::TControlPeer> TCustomControl::CreatePeer() { return tk::backend::CreatePaintedPeer(*this); }

void TCustomControl::Paint() {
  canvas_.Brush.Color = Color();
  canvas_.Brush.Style = bsSolid;
  canvas_.FillRect(ClientRect());
}

void TCustomControl::PeerPaint(const TPixelView& picture) {
  ++paintCount_;
  if (picture.Empty()) return;
  // The canvas draws on this picture only while Paint runs; afterwards its target is emptied
  // again.
  canvas_.SetTarget(picture);
  canvas_.Font = Font();
  Paint();
  canvas_.SetTarget({});
}

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csSetCaption | csOpaque);
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  if (v == bevelInner_) return;
  bevelInner_ = v;
  // Bevels and borders change AlignArea, so the children are laid out again before the repaint.
  // SetAlignment moves only the caption and just repaints.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  if (v == bevelOuter_) return;
  bevelOuter_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  if (v == bevelWidth_) return;
  bevelWidth_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int v) {
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Invalidate();
}

TRect TCustomPanel::AlignArea() const {
  TRect r = ClientRect();
  // Has to match the frames Paint draws, or children would cover them. With a border of 2, two
  // bevels of width 1 and a single line, the inset is 2 + 1 + 1 + 1 = 5, so 185 by 41 leaves 175
  // by 31.
  int inset = borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0) +
              (borderStyle_ == bsSingle ? 1 : 0);
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  return r;
}

void TCustomPanel::Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight, int width) {
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  // Each round draws a ring one pixel wide and shrinks the caller's r by one on every side: 0, 0,
  // 10, 10 draws along 0 and 9 and leaves 1, 1, 9, 9. A width of 0 draws nothing.
  for (int i = 0; i < width; ++i) {
    --r.Right;
    --r.Bottom;
    canvas.Pen.Color = topLeft;
    canvas.MoveTo(r.Left, r.Bottom);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
    canvas.Pen.Color = bottomRight;
    canvas.LineTo(r.Right, r.Bottom);
    canvas.LineTo(r.Left - 1, r.Bottom);
    ++r.Left;
    ++r.Top;
  }
}

void TCustomPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  // The frames go from the outside in, each starting from the r the one before left behind.
  if (borderStyle_ == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  if (bevelOuter_ != bvNone) {
    bool lowered = bevelOuter_ == bvLowered;
    // A dark top left edge with a light bottom right one looks sunken; the colors swapped look
    // raised.
    Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
  }
  Frame3D(c, r, Color(), Color(), borderWidth_);
  if (bevelInner_ != bvNone) {
    bool lowered = bevelInner_ == bvLowered;
    Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
  }
  c.Brush.Color = Color();
  c.Brush.Style = bsSolid;
  c.FillRect(r);
  if (Caption().empty()) return;
  // With a clear brush the text does not fill a box behind itself.
  c.Brush.Style = bsClear;
  c.Font = Font();
  int tw = c.TextWidth(Caption()), th = c.TextHeight(Caption());
  // Between 5 and 180, a text 45 wide starts at 5 on the left, at 135 on the right, or centered at
  // (185 - 45) / 2 = 70.
  int x = alignment_ == taLeftJustify    ? r.Left
          : alignment_ == taRightJustify ? r.Right - tw
                                         : (r.Left + r.Right - tw) / 2;
  c.TextOut(x, (r.Top + r.Bottom - th) / 2, Caption());
}

// ---- published properties

const TMetaClass& TControl::StaticMetaClass() {
  // The four bounds properties are registered here once; the classes below add none of their own
  // and name this one as their ancestor.
  static const TMetaClass meta = TMetaClass("TControl", &TComponent::StaticMetaClass())
                                     .Property("Left", &TControl::Left, &TControl::SetLeft)
                                     .Property("Top", &TControl::Top, &TControl::SetTop)
                                     .Property("Width", &TControl::Width, &TControl::SetWidth)
                                     .Property("Height", &TControl::Height, &TControl::SetHeight);
  return meta;
}

const TMetaClass& TWinControl::StaticMetaClass() {
  static const TMetaClass meta("TWinControl", &TControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCustomControl::StaticMetaClass() {
  static const TMetaClass meta("TCustomControl", &TWinControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TCustomPanel::StaticMetaClass() {
  static const TMetaClass meta("TCustomPanel", &TCustomControl::StaticMetaClass());
  return meta;
}
