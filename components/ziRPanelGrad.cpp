/*
 * Paints a panel with a colour gradient, a caption, bevels and border lines, and lets the user
 * drag the panel or its parent with the left mouse button. Paint draws everything into bitmap_,
 * which is kept between paints, in a fixed order: gradient, caption, bevels and border, then one
 * copy to the control. The gradient painters share a Ramp, which gives the colour for each step
 * between the begin and end colours. A drag shows only an outline on surface_, and the control
 * itself moves at the release; surface_ exists while dragging_ is true.
 */
#include "components/ziRPanelGrad.h"

#include <utility>

#include "toolkit/DrawingSurface.h"

namespace {

// The lowest byte is red and the third is blue, so 0xDECFCF is red CF, green CF, blue DE.
constexpr TColor kBeginColor = 0xDECFCF, kEndColor = 0xD2BDBD, kBorderColor = 0xA57A7A;

// The sides each border-line choice draws, in drawing order: top, bottom, left, right.
struct Sides {
  bool Top, Bottom, Left, Right;
};
// Indexed by the TBorderLines value itself, so the rows must stay in the order of the enumerators,
// and a new enumerator needs a row here.
constexpr Sides kBorderSides[] = {
    {true, true, true, true},      // blAll
    {false, false, false, false},  // blNone
    {true, true, false, true},     // blNotLeft
    {false, true, true, true},     // blNotTop
    {true, false, true, true},     // blNotBottom
    {true, true, true, false},     // blNotRight
    {true, true, false, false},    // blHorizontal
    {false, false, true, true},    // blVertical
};

// Top-left and bottom-right colours of a bevel.
std::pair<TColor, TColor> BevelColours(TBevelCut cut) {
  // Shadow at the top left makes the panel look sunken. Every other cut gets the raised look; the
  // callers leave out bvNone beforehand.
  if (cut == bvLowered) return {clBtnShadow, clBtnHighlight};
  return {clBtnHighlight, clBtnShadow};
}

// A bevel ring: from (inset, bottom) up to (inset, inset) and on to (right, inset) in the
// top-left colour, then down to (right, bottom) and back to (inset, bottom).
void BevelRing(TCanvas& c, int inset, int right, int bottom, std::pair<TColor, TColor> colours) {
  c.Pen.Color = colours.first;
  c.MoveTo(inset, bottom);
  c.LineTo(inset, inset);
  c.LineTo(right, inset);
  c.Pen.Color = colours.second;
  c.LineTo(right, bottom);
  c.LineTo(inset, bottom);
}

// The style is set on each call because PaintPanelCaption leaves the brush clear on the same
// canvas, and the next paint starts with that brush.
void Fill(TCanvas& c, TColor colour, const TRect& r) {
  c.Brush.Style = bsSolid;
  c.Brush.Color = colour;
  c.FillRect(r);
}

// Drops the fraction towards zero, so -12.5 becomes -12, not -13.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

TColor TziRPanelGrad::Ramp::Step(int i, int steps) const {
  // With i from 0 to steps, each channel stays between its two end values, so the cast to a byte
  // loses nothing. A falling channel has a negative delta: from 207 to 189, step 128 of 255 adds
  // MulDiv(128, -18, 255) = -9 and gives 198. Callers must keep steps above 0.
  auto channel = [&](int start, int delta) { return static_cast<std::uint8_t>(start + MulDiv(i, delta, steps)); };
  return RGB(channel(R0, DR), channel(G0, DG), channel(B0, DB));
}

TziRPanelGrad::TziRPanelGrad(TComponent* owner)
    : TCustomPanel(owner), beginColor_(kBeginColor), endColor_(kEndColor), borderColor_(kBorderColor) {
  // The inherited Color is kept equal to the begin colour, here and in SetBeginColor.
  SetColor(beginColor_);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBorderStyle(bsNone);
  borderLines_ = blAll;
  gradientStyle_ = gsVertical;
  bitmap_ = std::make_unique<TBitmap>();
  bitmap_->Canvas().Pen.Style = psSolid;
  bitmap_->Canvas().Pen.Mode = pmCopy;
}

// Defined here, where TDrawingSurface is a complete type, as destroying surface_ requires.
TziRPanelGrad::~TziRPanelGrad() = default;

// ---- properties

void TziRPanelGrad::SetMoveWho(TWhoToMove v) { moveWho_ = v; }

void TziRPanelGrad::SetBeginColor(TColor v) {
  if (v == beginColor_) return;
  beginColor_ = v;
  SetColor(v);
  Invalidate();
}

void TziRPanelGrad::SetEndColor(TColor v) {
  if (v == endColor_) return;
  endColor_ = v;
  Invalidate();
}

void TziRPanelGrad::SetBorderColor(TColor v) {
  if (v == borderColor_) return;
  borderColor_ = v;
  Invalidate();
}

void TziRPanelGrad::SetGradientStyle(TGradientStyle v) {
  if (v == gradientStyle_) return;
  gradientStyle_ = v;
  Invalidate();
}

void TziRPanelGrad::SetBorderLines(TBorderLines v) {
  if (v == borderLines_) return;
  borderLines_ = v;
  Invalidate();
}

// The gradient keeps its own colours whatever the scheme; only double buffering is turned on.
void TziRPanelGrad::ApplySchemeRule(TColor /*schemeColour*/) { SetDoubleBuffered(true); }

// ---- painting

void TziRPanelGrad::Paint() {
  const int w = Width(), h = Height();
  // The painters read their measurements from the bitmap, so it has to take the panel's size
  // before any of them runs.
  bitmap_->SetSize(w, h);
  // The colours' bytes as they stand: a system colour is not resolved.
  const Ramp ramp{GetRValue(beginColor_),
                  GetGValue(beginColor_),
                  GetBValue(beginColor_),
                  GetRValue(endColor_) - GetRValue(beginColor_),
                  GetGValue(endColor_) - GetGValue(beginColor_),
                  GetBValue(endColor_) - GetBValue(beginColor_)};
  switch (gradientStyle_) {
    case gsHorizontal:
      PaintHorizontalGradient(ramp);
      break;
    case gsVertical:
      PaintVerticalGradient(ramp);
      break;
    case gsVerticalCenter:
      PaintVerticalCenterGradient(ramp);
      break;
    case gsHorizontalCenter:
      PaintHorizontalCenterGradient(ramp);
      break;
    case gsElliptic:
    case gsXP:
      PaintEllipticGradient(ramp);
      break;
    case gsRectangle:
      PaintRectangleGradient(ramp);
      break;
  }
  // The caption goes over the gradient, and the bevels and border go over the caption, so a text
  // that is too long is overdrawn at the edges.
  PaintPanelCaption();
  PaintBevelsAndBorder();
  Canvas().CopyRect(Rect(0, 0, w, h), *bitmap_, Rect(0, 0, w, h));
}

// 256 strips whatever the size; a strip can be empty, and a later one covers an earlier.
void TziRPanelGrad::PaintHorizontalGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height();
  // Each strip ends where the next one starts, and the last ends at MulDiv(256, w, 256) = w, so
  // rounding leaves no gaps. At w = 512 each strip is 2 pixels wide; at w = 100 the first runs
  // from 0 to 0 and is empty.
  for (int i = 0; i <= 255; ++i) Fill(c, ramp.Step(i, 255), Rect(MulDiv(i, w, 256), 0, MulDiv(i + 1, w, 256), h));
}

void TziRPanelGrad::PaintVerticalGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height();
  // The same division as in the horizontal gradient, taken along the height.
  for (int i = 0; i <= 255; ++i) Fill(c, ramp.Step(i, 255), Rect(0, MulDiv(i, h, 256), w, MulDiv(i + 1, h, 256)));
}

// Rows from both edges towards the middle; nothing when the panel is less than 2 high.
void TziRPanelGrad::PaintVerticalCenterGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height(), half = h / 2;
  // half is also the number of steps given to the ramp, which must not be 0.
  if (half == 0) return;
  // The last step, i = half, is needed for odd heights: at h = 101 it is row 50, the middle one,
  // which no earlier step reaches. At h = 100 it paints rows 50 and 49 again, in the end colour.
  for (int i = 0; i <= half; ++i) {
    TColor colour = ramp.Step(i, half);
    Fill(c, colour, Rect(0, i, w, i + 1));
    Fill(c, colour, Rect(0, h - 1 - i, w, h - i));
  }
}

void TziRPanelGrad::PaintHorizontalCenterGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height(), half = w / 2;
  if (half == 0) return;
  // Columns pair up from the left and right edges. At w = 5, half is 2: columns 0 and 4, then 1
  // and 3, then 2 alone in the end colour.
  for (int i = 0; i <= half; ++i) {
    TColor colour = ramp.Step(i, half);
    Fill(c, colour, Rect(i, 0, i + 1, h));
    Fill(c, colour, Rect(w - 1 - i, 0, w - i, h));
  }
}

// 156 ellipses shrinking from a box a quarter larger than the panel on every side. The
// panel is first filled with the outermost colour, which shows only where the first
// ellipse leaves a corner of a very small panel uncovered.
void TziRPanelGrad::PaintEllipticGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height();
  Fill(c, ramp.Step(0, 155), Rect(0, 0, w, h));
  // Without an outline, each ellipse shows only its ramp colour; a solid pen would draw a ring
  // around every one.
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  c.Brush.Style = bsSolid;
  // The starting box is 1.5 times the panel in each direction. A panel corner then lies at 2/3 of
  // both half-axes, and 4/9 + 4/9 is below 1, so the starting ellipse contains it.
  double x1 = -w / 4.0, x2 = w + w / 4.0, y1 = -h / 4.0, y2 = h + h / 4.0;
  // After 155 additions x1 has gone from -w/4 to w/2, the centre. The loop adds before it draws,
  // so the box closes at i = 154 and is inverted at i = 155. At w = 310, dx is 1.5 and the first
  // box starts at -76.
  const double dx = (w / 4.0 + w / 2.0) / 155, dy = (h / 4.0 + h / 2.0) / 155;
  for (int i = 0; i <= 155; ++i) {
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
    TRect box = Rect(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2));
    if (box.Right <= box.Left || box.Bottom <= box.Top) continue;  // the empty or inverted last boxes
    c.Brush.Color = ramp.Step(i, 155);
    c.Ellipse(box);
  }
  // The canvas outlives this paint, so the solid pen set in the constructor is put back.
  c.Pen.Style = psSolid;
}

// 256 rectangles shrinking from the panel's own box. They never reach the right column
// and bottom row (nor, from 510 pixels on, the left column and top row): those show the
// outermost colour, filled first.
void TziRPanelGrad::PaintRectangleGradient(const Ramp& ramp) {
  TCanvas& c = bitmap_->Canvas();
  const int w = bitmap_->Width(), h = bitmap_->Height();
  Fill(c, ramp.Step(0, 255), Rect(0, 0, w, h));
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  double x1 = 0, x2 = w, y1 = 0, y2 = h;
  // 255 additions carry each side to the middle. At w = 510, dx is 1: the first box runs from 1 to
  // 509, the one at i = 253 from 254 to 256, and the last two are skipped.
  const double dx = w / 2.0 / 255, dy = h / 2.0 / 255;
  for (int i = 0; i <= 255; ++i) {
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
    TRect box = Rect(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2));
    if (box.Right <= box.Left || box.Bottom <= box.Top) continue;
    Fill(c, ramp.Step(i, 255), box);
  }
  c.Pen.Style = psSolid;
}

void TziRPanelGrad::PaintPanelCaption() {
  TCanvas& c = bitmap_->Canvas();
  c.Font = Font();
  // A clear brush lets the gradient show between the letters.
  c.Brush.Style = bsClear;
  const int w = bitmap_->Width(), h = bitmap_->Height();
  // Only bevels that are drawn count: with BevelWidth 2 and both bevels on, the inset is 4. It
  // applies to left and right alignment; centred text ignores it.
  const int inset = (BevelInner() != bvNone ? BevelWidth() : 0) + (BevelOuter() != bvNone ? BevelWidth() : 0);
  const int textWidth = c.TextWidth(Caption());
  const int y = (h - c.TextHeight(Caption())) / 2;
  // A caption wider than the panel gets a negative x and loses both ends: 100 pixels of text on 80
  // start at -10.
  int x = (w - textWidth) / 2;
  if (Alignment() == taLeftJustify)
    x = inset;
  else if (Alignment() == taRightJustify)
    x = w - textWidth - inset;
  c.TextOut(x, y, Caption());
}

void TziRPanelGrad::PaintBevelsAndBorder() {
  TCanvas& c = bitmap_->Canvas();
  // The pen is set up afresh because the width, style and mode must not depend on which gradient
  // ran before.
  c.Pen.Width = 1;
  c.Pen.Style = psSolid;
  c.Pen.Mode = pmCopy;
  const int bw = BevelWidth();
  const bool outer = BevelOuter() != bvNone;
  // r and b are the last column and row inside the bitmap, hence the - 1.
  int r = bitmap_->Width() - 1, b = bitmap_->Height() - 1;
  if (outer)
    for (int k = 0; k < bw; ++k) BevelRing(c, k, r - k, b - k, BevelColours(BevelOuter()));
  if (BevelInner() != bvNone) {
    // The inner bevel starts where the outer one ends. At a width of 100 with BevelWidth 2, the
    // outer rings use columns 0 and 99, then 1 and 98; r drops to 97, and the inner rings use 2
    // and 97, then 3 and 96.
    if (outer) {
      r -= bw;
      b -= bw;
    }
    for (int k = 0; k < bw; ++k) BevelRing(c, k + (outer ? bw : 0), r - k, b - k, BevelColours(BevelInner()));
  }
  // Border lines are drawn only when the panel has no border style of its own. Coming last, they
  // cover the outermost bevel ring on the sides they occupy.
  if (BorderStyle() != bsNone) return;
  // The border frames the panel's outer edge, also inside two bevels.
  r = bitmap_->Width() - 1;
  b = bitmap_->Height() - 1;
  c.Pen.Color = borderColor_;
  const Sides& sides = kBorderSides[borderLines_];
  auto line = [&](int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
  };
  if (sides.Top) line(0, 0, r, 0);
  if (sides.Bottom) line(0, b, r, b);
  if (sides.Left) line(0, 0, 0, b);
  if (sides.Right) line(r, 0, r, b);
}

// ---- dragging

TControl* TziRPanelGrad::MovedControl() const {
  // The result can be null, with mwNone or when Parent() gives none, so each mouse handler checks
  // it before use. It is looked up anew on each event and not stored for the drag.
  switch (moveWho_) {
    case mwSelf:
      return const_cast<TziRPanelGrad*>(this);
    case mwParent:
      return Parent();
    case mwNone:
      break;
  }
  return nullptr;
}

void TziRPanelGrad::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseDown(button, shift, x, y);
  TControl* moved = MovedControl();
  // A further left press during a drag is ignored; it would otherwise replace surface_ and lose
  // track of the outline on screen.
  if (button != mbLeft || !moved || dragging_) return;
  // With the mouse captured, moves and the release still arrive when the pointer leaves the panel.
  SetMouseCapture(true);
  // The outline lies where the moved control does: on its container, or for a window on
  // the screen, in the same coordinates as the control's bounds.
  surface_ = std::make_unique<TDrawingSurface>(moved->Parent());
  pressPos_ = lastPos_ = {x, y};
  outline_ = moved->BoundsRect();
  // Drawing the same focus rectangle a second time removes it. Every later step relies on this, so
  // outline_ must always hold the rectangle now on screen.
  surface_->DrawFocusRect(outline_);
  dragging_ = true;
}

void TziRPanelGrad::MouseMove(TShiftState shift, int x, int y) {
  TCustomPanel::MouseMove(shift, x, y);
  lastPos_ = {x, y};
  TControl* moved = MovedControl();
  if (!dragging_ || !moved) return;
  // This second drawing erases the old outline, so it must come before outline_ changes.
  surface_->DrawFocusRect(outline_);
  TRect r = moved->BoundsRect();
  // The control stays put during the drag, so this is the whole travel since the press and nothing
  // accumulates. Pressed at (10, 10) and now at (25, 4), the pointer has moved by 15 and -6, and a
  // control at (100, 50) gets its outline at (115, 44).
  const int dx = x - pressPos_.X, dy = y - pressPos_.Y;
  outline_ = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  surface_->DrawFocusRect(outline_);
}

// A left release moves the control by the pointer's travel; a release of another button
// ends the drag without moving anything.
void TziRPanelGrad::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  SetMouseCapture(false);
  // The outline is erased before the control moves, while what lies beneath it is still unchanged.
  surface_->DrawFocusRect(outline_);
  TControl* moved = button == mbLeft ? MovedControl() : nullptr;
  // A plain click, with no travel, leaves the control alone and does not make it flicker.
  if (moved && (x != pressPos_.X || y != pressPos_.Y)) {
    // Hidden while Left and Top change one after the other, so the control does not show at the
    // position in between.
    moved->Hide();
    moved->SetLeft(moved->Left() + x - pressPos_.X);
    moved->SetTop(moved->Top() + y - pressPos_.Y);
    moved->Show();
  }
  // Reached on every way out of a drag, whichever button was released, so that the next left press
  // can start a new one.
  surface_.reset();
  dragging_ = false;
}

// ---- published properties

const TEnumNames& ziRPanelGrad::EnumNamesOf(TWhoToMove) {
  // Made once, on the first call. The argument's value is not used; its type picks the overload.
  static const TEnumNames names{
      {{ziRPanelGrad::mwNone, "mwNone"}, {ziRPanelGrad::mwSelf, "mwSelf"}, {ziRPanelGrad::mwParent, "mwParent"}}};
  return names;
}

const TEnumNames& ziRPanelGrad::EnumNamesOf(TGradientStyle) {
  static const TEnumNames names{{{ziRPanelGrad::gsHorizontal, "gsHorizontal"},
                                 {ziRPanelGrad::gsVertical, "gsVertical"},
                                 {ziRPanelGrad::gsVerticalCenter, "gsVerticalCenter"},
                                 {ziRPanelGrad::gsHorizontalCenter, "gsHorizontalCenter"},
                                 {ziRPanelGrad::gsElliptic, "gsElliptic"},
                                 {ziRPanelGrad::gsRectangle, "gsRectangle"},
                                 {ziRPanelGrad::gsXP, "gsXP"}}};
  return names;
}

// These are names only; which sides a value draws is decided by kBorderSides, so a new value must
// be added in both places.
const TEnumNames& ziRPanelGrad::EnumNamesOf(TBorderLines) {
  static const TEnumNames names{{{ziRPanelGrad::blAll, "blAll"},
                                 {ziRPanelGrad::blNone, "blNone"},
                                 {ziRPanelGrad::blNotLeft, "blNotLeft"},
                                 {ziRPanelGrad::blNotTop, "blNotTop"},
                                 {ziRPanelGrad::blNotBottom, "blNotBottom"},
                                 {ziRPanelGrad::blNotRight, "blNotRight"},
                                 {ziRPanelGrad::blHorizontal, "blHorizontal"},
                                 {ziRPanelGrad::blVertical, "blVertical"}}};
  return names;
}

const TMetaClass& TziRPanelGrad::StaticMetaClass() {
  // The first six properties belong to this class, and the rest publish what the base panel
  // already has. The two rules at the end tie Font and ShowHint to their parent flags, so that a
  // value taken from the parent is not stored as the panel's own.
  static const TMetaClass meta =
      TMetaClass("TziRPanelGrad", &TCustomPanel::StaticMetaClass())
          .Property("MoveWho", &TziRPanelGrad::MoveWho, &TziRPanelGrad::SetMoveWho)
          .Property("BeginColor", &TziRPanelGrad::BeginColor, &TziRPanelGrad::SetBeginColor)
          .Property("EndColor", &TziRPanelGrad::EndColor, &TziRPanelGrad::SetEndColor)
          .Property("BorderColor", &TziRPanelGrad::BorderColor, &TziRPanelGrad::SetBorderColor)
          .Property("GradientStyle", &TziRPanelGrad::GradientStyle, &TziRPanelGrad::SetGradientStyle)
          .Property("BorderLines", &TziRPanelGrad::BorderLines, &TziRPanelGrad::SetBorderLines)
          .Property("Align", &TziRPanelGrad::Align, &TziRPanelGrad::SetAlign)
          .Property("Alignment", &TziRPanelGrad::Alignment, &TziRPanelGrad::SetAlignment)
          .Property("Anchors", &TziRPanelGrad::Anchors, &TziRPanelGrad::SetAnchors)
          .Property("AutoSize", &TziRPanelGrad::AutoSize, &TziRPanelGrad::SetAutoSize)
          .Property("BevelInner", &TziRPanelGrad::BevelInner, &TziRPanelGrad::SetBevelInner)
          .Property("BevelOuter", &TziRPanelGrad::BevelOuter, &TziRPanelGrad::SetBevelOuter)
          .Property("BevelWidth", &TziRPanelGrad::BevelWidth, &TziRPanelGrad::SetBevelWidth)
          .Property("BorderWidth", &TziRPanelGrad::BorderWidth, &TziRPanelGrad::SetBorderWidth)
          .Property("BorderStyle", &TziRPanelGrad::BorderStyle, &TziRPanelGrad::SetBorderStyle)
          .Property("DragMode", &TziRPanelGrad::DragMode, &TziRPanelGrad::SetDragMode)
          .Property("Enabled", &TziRPanelGrad::Enabled, &TziRPanelGrad::SetEnabled)
          .Property("FullRepaint", &TziRPanelGrad::FullRepaint, &TziRPanelGrad::SetFullRepaint)
          .Property("Caption", &TziRPanelGrad::Caption, &TziRPanelGrad::SetCaption)
          .Property("Font", &TziRPanelGrad::Font, &TziRPanelGrad::SetFont)
          .Property("Locked", &TziRPanelGrad::Locked, &TziRPanelGrad::SetLocked)
          .Property("ParentColor", &TziRPanelGrad::ParentColor, &TziRPanelGrad::SetParentColor)
          .Property("ParentFont", &TziRPanelGrad::ParentFont, &TziRPanelGrad::SetParentFont)
          .Property("ParentShowHint", &TziRPanelGrad::ParentShowHint, &TziRPanelGrad::SetParentShowHint)
          .Property("ShowHint", &TziRPanelGrad::ShowHint, &TziRPanelGrad::SetShowHint)
          .Property("TabOrder", &TziRPanelGrad::TabOrder, &TziRPanelGrad::SetTabOrder)
          .Property("TabStop", &TziRPanelGrad::TabStop, &TziRPanelGrad::SetTabStop)
          .Property("Visible", &TziRPanelGrad::Visible, &TziRPanelGrad::SetVisible)
          .Default("Align", "alNone")
          .Default("Alignment", "taCenter")
          .Default("Anchors", "[akLeft, akTop]")
          .Default("AutoSize", "False")
          .Default("BevelInner", "bvNone")
          .Default("BevelOuter", "bvRaised")
          .Default("BevelWidth", "1")
          .Default("BorderWidth", "0")
          .Default("BorderStyle", "bsNone")
          .Default("Enabled", "True")
          .Default("FullRepaint", "True")
          .Default("Locked", "False")
          .Default("ParentColor", "False")
          .Default("ParentFont", "True")
          .Default("ParentShowHint", "True")
          .Default("TabOrder", "-1")
          .Default("TabStop", "False")
          .Default("Visible", "True")
          .NotStoredWhen("Font", "ParentFont")
          .NotStoredWhen("ShowHint", "ParentShowHint");
  return meta;
}
