/*
 * Draws a rotary knob and lets the mouse turn it. The setters defined here return early on an
 * unchanged value; otherwise they store it and, except for a position being loaded, repaint. Paint
 * has Compose build the whole picture in a bitmap, background first, then face, then mark, and
 * copies the result to the control. KnobAngle turns the value into an angle for painting, and
 * KnobPosition turns a mouse angle back into a value. A drag runs from MouseDown through MouseMove
 * to MouseUp and reaches OnChange by way of SetPosition.
 */
#include "components/ziRKnob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
int Round(double v) {
  // Clamping comes first because casting a double outside the range of int is undefined behaviour.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::nearbyint(std::clamp(v, lo, hi)));
}

// Null for kgNone, which SetKnobGraphic takes to mean that there is no image to load or to size
// the knob by.
const char* ImageName(TKnobGraphic g) {
  switch (g) {
    case kgSmall:
      return "KNOB1";
    case kgMedium:
      return "KNOB2";
    case kgLarge:
      return "KNOB3";
    case kgNone:
      break;
  }
  return nullptr;
}

}  // namespace

TziRKnob::TziRKnob(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csOpaque);
  SetBounds(Left(), Top(), 60, 60);
  SetParentColor(true);  // a new control follows its parent; the knob paints its own Color
  knobImage_.Transparent = true;
  // Loaded directly: knobGraphic_ already holds kgMedium, so SetKnobGraphic(kgMedium) would return
  // before loading anything.
  knobImage_.LoadFromResourceName("KNOB2");
  dimpleImage_.Transparent = true;
  dimpleImage_.LoadFromResourceName("DIMPLE");
  SetColor(clSilver);
  SetAllowUserDrag(true);
}

void TziRKnob::SetAllowUserDrag(bool v) {
  if (v == allowUserDrag_) return;
  allowUserDrag_ = v;
  Repaint();
}

void TziRKnob::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Repaint();
}

void TziRKnob::SetFaceColor(TColor c) {
  if (c == faceColor_) return;
  faceColor_ = c;
  Repaint();
}

void TziRKnob::SetTickColor(TColor c) {
  if (c == tickColor_) return;
  tickColor_ = c;
  Repaint();
}

void TziRKnob::SetPosition(int v) {
  if (v == position_) return;
  if (InState(csLoading)) {
    // Min and Max are read after Position: the stored value is kept as it stands.
    position_ = v;
    return;
  }
  // The limits are those of this moment, so raise Max before setting a Position above the old one.
  // OnChange receives the clamped value: with 0..100, setting 113 reports 100.
  int p = v;
  if (v < min_) p = min_;
  if (v > max_) p = max_;
  position_ = p;
  Repaint();
  if (OnChange) OnChange(this, position_);
}

void TziRKnob::SetMarkStyle(TMarkStyle v) {
  if (v == markStyle_) return;
  markStyle_ = v;
  Repaint();
}

void TziRKnob::SetKnobGraphic(TKnobGraphic v) {
  if (v == knobGraphic_) return;
  knobGraphic_ = v;
  // With kgNone the control keeps its size and knobImage_ its old picture, which Compose then
  // leaves undrawn.
  if (const char* name = ImageName(v)) {
    knobImage_.LoadFromResourceName(name);
    SetBounds(Left(), Top(), knobImage_.Width(), knobImage_.Height());
    if (!InState(csLoading) && !InState(csUpdating)) RecreateWnd();
  }
  Repaint();
}

void TziRKnob::SetMax(int v) {
  if (v == max_) return;
  max_ = v;
  Repaint();
}

void TziRKnob::ApplySchemeRule(TColor schemeColour) {
  SetDoubleBuffered(true);
  // Color() is the knob's own background. The constructor makes it silver, so the scheme colour is
  // taken only by a knob since set to clBtnFace.
  if (Color() == clBtnFace) SetColor(schemeColour);
}

void TziRKnob::Loaded() {
  TCustomControl::Loaded();
  // SetPosition does not repaint while loading, so the loaded state is brought to the screen here.
  Invalidate();
}

// ---- painting

void TziRKnob::Paint() {
  TBitmap bitmap;
  Compose(bitmap);
  Canvas().CopyRect(ClientRect(), bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void TziRKnob::Compose(TBitmap& bitmap) {
  if (InState(csDesigning)) {
    // The shorter side grows to match the longer, 80 by 60 becoming 80 by 80. This must precede
    // SetSize, which takes the final measurements.
    if (Width() > Height())
      SetHeight(Width());
    else
      SetWidth(Height());
  }
  bitmap.SetSize(Width(), Height());
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = color_;
  canvas.FillRect(TRect{0, 0, Width(), Height()});
  int fw = Width() - 4, fh = Height() - 4;
  if (knobGraphic_ != kgNone) {
    canvas.Draw(0, 0, knobImage_);
  } else {
    // At odd positions the drawn face is one pixel taller, so it changes shape slightly as the
    // value steps. DrawMark gets the same fh.
    if (rotationEffect_ && position_ % 2 != 0) ++fh;
    DrawFace(canvas, fw, fh);
  }
  // KnobAngle divides by Max - Min, so equal limits must not reach it. A negative position shows
  // no mark.
  if (position_ >= 0 && max_ != min_) DrawMark(canvas, fw, fh);
}

// Three filled shapes overlap, each hiding most of the one before: what stays visible is a light
// edge at the top left and a shadow edge at the bottom right. The RoundRect has corners as large
// as its box and so comes out as an ellipse.
void TziRKnob::DrawFace(TCanvas& canvas, int fw, int fh) {
  canvas.Brush.Color = faceColor_;
  canvas.Pen.Width = 2;
  canvas.Pen.Color = cl3DLight;
  canvas.Ellipse(1, 1, fw - 1, fh - 1);
  canvas.Pen.Color = clBtnShadow;
  canvas.Ellipse(3, 3, fw + 2, fh + 2);
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBtnFace;
  canvas.RoundRect(2, 2, fw, fh, fw, fh);
  canvas.Pen.Width = 3;  // a circle mark drawn on this face keeps this width
  canvas.Pen.Color = tickColor_;
}

double KnobAngle(double position, int min, int max) {
  // Widened to 64 bits because lo + hi and hi - lo can overflow an int. With 0..100, position 75
  // gives 5 * (75 - 50) / 100 = 1.25 radians.
  const auto lo = static_cast<std::int64_t>(min), hi = static_cast<std::int64_t>(max);
  return 5.0 * (position - static_cast<double>(lo + hi) / 2) / static_cast<double>(hi - lo);
}

int KnobPosition(double angle, int min, int max) {
  const auto lo = static_cast<std::int64_t>(min), hi = static_cast<std::int64_t>(max);
  // The result is not clamped: with 0..100 an angle of 1.25 gives 75, but pi gives 113, which
  // SetPosition brings back to 100.
  return Round(static_cast<double>(hi - lo) * angle / 5 + static_cast<double>(lo + hi) / 2);
}

void TziRKnob::DrawMark(TCanvas& canvas, int fw, int fh) {
  const int cx = fw / 2, cy = fh / 2;
  const double angle = KnobAngle(position_, min_, max_);
  const double s = std::sin(angle), c = std::cos(angle);
  // The point on the mark's ray that lies fw div k (and fh div k) plus inset in from the rim.
  auto onRay = [&](int k, int inset) {
    // Sine goes to x and minus cosine to y because angle 0 points up and y grows downwards. With
    // fw = fh = 56, angle 0, k = 6 and inset 2, the point is (28, 28 - (28 - 9 - 2)) = (28, 11).
    return TPoint{Round(cx + (cx - fw / k - inset) * s), Round(cy - (cy - fh / k - inset) * c)};
  };
  if (markStyle_ == msGraphic) {
    TPoint p = onRay(6, 2);
    canvas.Draw(p.X - 5, p.Y - 5, dimpleImage_);
    return;
  }
  TPoint p = onRay(6, 0);
  ++p.X;
  canvas.Brush.Color = tickColor_;
  canvas.Pen.Color = tickColor_;
  if (markStyle_ == msLine) {
    // The larger divisor puts this end nearer the rim: at fh = 56 and angle 0 the line runs from y
    // = 9 to y = 1.
    TPoint q = onRay(32, 0);
    canvas.Pen.Width = 2;
    canvas.MoveTo(p.X, p.Y);
    canvas.LineTo(q.X + 1, q.Y);
  } else {
    canvas.Ellipse(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3);
  }
}

// ---- turning

void TziRKnob::PositionFromPoint(int x, int y) {
  const int cx = Width() / 2, cy = Height() / 2;
  const std::int64_t dx = std::int64_t{cx} - x, dy = std::int64_t{cy} - y;
  double d = std::nearbyint(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  if (d == 0) d = 0.0001;
  // d is a length of at least |x - cx| rounded to an integer: the sines stay within -1..1.
  double angle;
  if (y < cy) {
    angle = std::asin((x - cx) / d);
  } else {
    // asin covers only the upper half turn, so points level with or below the centre are mirrored
    // and shifted by pi. For a point 10 right and 10 below, d is 14, a is -0.80 and the angle
    // 2.35, which on 0..100 is position 97.
    double a = std::asin((cx - x) / d);
    angle = x > cx ? a + std::numbers::pi : a - std::numbers::pi;
  }
  // With Max = Min every angle names the same value: the position is left as it is.
  if (max_ != min_) SetPosition(KnobPosition(angle, min_, max_));
  Repaint();
}

void TziRKnob::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // The flag is tested only at the press; MouseMove looks at dragging_ alone. Any button starts a
  // drag, and the knob jumps to the pressed point at once.
  if (!allowUserDrag_) return;
  dragging_ = true;
  PositionFromPoint(x, y);
  Repaint();
}

void TziRKnob::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (dragging_) PositionFromPoint(x, y);
}

void TziRKnob::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  dragging_ = false;
}

// ---- published properties

const TEnumNames& ziRKnob::EnumNamesOf(TMarkStyle) {
  // Built on the first call and shared afterwards. The unnamed parameter only selects the overload
  // by its type.
  static const TEnumNames names{
      {{ziRKnob::msLine, "msLine"}, {ziRKnob::msCircle, "msCircle"}, {ziRKnob::msGraphic, "msGraphic"}}};
  return names;
}

const TEnumNames& ziRKnob::EnumNamesOf(TKnobGraphic) {
  static const TEnumNames names{{{ziRKnob::kgNone, "kgNone"},
                                 {ziRKnob::kgSmall, "kgSmall"},
                                 {ziRKnob::kgMedium, "kgMedium"},
                                 {ziRKnob::kgLarge, "kgLarge"}}};
  return names;
}

const TMetaClass& TziRKnob::StaticMetaClass() {
  // Color here is the knob's own colour, since the class hides the inherited accessor. The
  // defaults for AllowUserDrag and ParentColor match what the constructor sets, so change them
  // together.
  static const TMetaClass meta =
      TMetaClass("TziRKnob", &TCustomControl::StaticMetaClass())
          .Property("Align", &TziRKnob::Align, &TziRKnob::SetAlign)
          .Property("AllowUserDrag", &TziRKnob::AllowUserDrag, &TziRKnob::SetAllowUserDrag)
          .Property("Color", &TziRKnob::Color, &TziRKnob::SetColor)
          .Property("FaceColor", &TziRKnob::FaceColor, &TziRKnob::SetFaceColor)
          .Property("TickColor", &TziRKnob::TickColor, &TziRKnob::SetTickColor)
          .Property("Position", &TziRKnob::Position, &TziRKnob::SetPosition)
          .Property("RotationEffect", &TziRKnob::RotationEffect, &TziRKnob::SetRotationEffect)
          .Property("Enabled", &TziRKnob::Enabled, &TziRKnob::SetEnabled)
          .Property("MarkStyle", &TziRKnob::MarkStyle, &TziRKnob::SetMarkStyle)
          .Property("KnobGraphic", &TziRKnob::KnobGraphic, &TziRKnob::SetKnobGraphic)
          .Property("Max", &TziRKnob::Max, &TziRKnob::SetMax)
          .Property("Min", &TziRKnob::Min, &TziRKnob::SetMin)
          .Property("ParentColor", &TziRKnob::ParentColor, &TziRKnob::SetParentColor)
          .Property("ParentShowHint", &TziRKnob::ParentShowHint, &TziRKnob::SetParentShowHint)
          .Property("ShowHint", &TziRKnob::ShowHint, &TziRKnob::SetShowHint)
          .Property("Visible", &TziRKnob::Visible, &TziRKnob::SetVisible)
          .Default("Align", "alNone")
          .Default("AllowUserDrag", "True")
          .Default("Enabled", "True")
          .Default("ParentColor", "True")
          .Default("ParentShowHint", "True")
          .Default("Visible", "True");
  return meta;
}
