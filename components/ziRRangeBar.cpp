#include "components/ziRRangeBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/Forms.h"

namespace {

// Pixel offsets are kept well inside int, so that adding margins and half widths to them
// cannot overflow; a thumb that far out is off the bitmap either way.
constexpr double kPixelLimit = 1 << 30;

int TruncPixel(double v) { return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit)); }

// Rounds to the nearest integer, halves to the even neighbour.
long long RoundEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

TRect Intersect(const TRect& r, const TRect& bounds) {
  return {std::max(r.Left, bounds.Left), std::max(r.Top, bounds.Top), std::min(r.Right, bounds.Right),
          std::min(r.Bottom, bounds.Bottom)};
}

// Fills r, cut to the canvas' w x h, so that a thumb standing far beyond the track costs
// nothing to draw.
void Fill(TCanvas& canvas, const TRect& r, TColor colour, int w, int h) {
  canvas.Brush.Color = colour;
  canvas.FillRect(Intersect(r, {0, 0, w, h}));
}

void Line(TCanvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

}  // namespace

TziRRangeBar::TziRRangeBar(TComponent* owner) : TCustomControl(owner) {
  SetDoubleBuffered(true);
  SetControlStyle(ControlStyle() | csOpaque);
  SetBounds(Left(), Top(), 160, 30);
  thumbs_[A].Color = RGB(192, 220, 192);  // clMoneyGreen
  thumbs_[A].Position = 0;
  thumbs_[B].Color = clBtnFace;
  thumbs_[B].Position = 10;
  UpdateMargins();
}

// ---- properties

void TziRRangeBar::SetColorField(TColor& field, TColor c) {
  if (c == field) return;
  field = c;
  Invalidate();
}

void TziRRangeBar::SetFlag(bool& field, bool v) {
  if (v == field) return;
  field = v;
  Invalidate();
}

void TziRRangeBar::SetMax(int v) {
  if (v == max_ || v <= min_) return;
  max_ = v;
  Invalidate();
}

void TziRRangeBar::SetMin(int v) {
  if (v == min_ || v >= max_) return;
  min_ = v;
  Invalidate();
}

void TziRRangeBar::SetThumbWidth(int v) {
  if (v == thumbWidth_ || v < 2) return;
  thumbWidth_ = v;
  UpdateMargins();
  Invalidate();
}

void TziRRangeBar::UpdateMargins() {
  const int h = Half();
  margins_ = {h + 1, h + 1, h + 3, h + 1};
}

void TziRRangeBar::SetLayoutStyle(TLayoutStyle v) {
  if (v == layoutStyle_) return;
  layoutStyle_ = v;
  if (!InState(csLoading) && !InState(csUpdating)) {
    SetBounds(Left(), Top(), Height(), Width());
    RecreateWnd();
  }
  Refresh();
}

void TziRRangeBar::SetTickMarksStyle(TTickmarksStyle v) {
  if (v == tickMarksStyle_) return;
  tickMarksStyle_ = v;
  Invalidate();
}

void TziRRangeBar::SetNonCrossMin(int v) {
  if (v == nonCrossMin_) return;
  nonCrossMin_ = static_cast<int>(std::clamp<long long>(v, 0, Span()));
  Invalidate();
}

void TziRRangeBar::SetFrequency(int v) {
  if (v == frequency_) return;
  frequency_ = std::max(v, 0);
  Invalidate();
}

void TziRRangeBar::WritePosition(ThumbIndex i, long long v) {
  TThumb& thumb = thumbs_[i];
  TThumb& other = thumbs_[1 - i];
  if (v == thumb.Position) return;
  const bool isA = i == A;
  // Where the other thumb has to stand at least (B above A, A below B).
  const long long bound = isA ? v + nonCrossMin_ : v - nonCrossMin_;
  if (!crossOver_ && (isA ? bound > other.Position : bound < other.Position)) {
    if (!push_) return;
    // With B not NonCrossMin above A to begin with, pushing the other thumb would push
    // this one back with the same value, and so on without end: place both at once.
    if (isA ? v < thumb.Position : v > thumb.Position) {
      PlacePair(isA ? v : bound);
      return;
    }
    WritePosition(static_cast<ThumbIndex>(1 - i), bound);
    if (isA ? other.Position >= max_ : other.Position <= min_) return;
  }
  thumb.Position = static_cast<int>(std::clamp<long long>(v, min_, max_));
  Invalidate();
}

// A at the nearest place to a that leaves room for B NonCrossMin above it inside
// [Min, Max], B there; nothing when no such place exists.
void TziRRangeBar::PlacePair(long long a) {
  const long long highest = static_cast<long long>(max_) - nonCrossMin_;
  if (highest < min_) return;
  a = std::clamp<long long>(a, min_, highest);
  if (a == thumbs_[A].Position && a + nonCrossMin_ == thumbs_[B].Position) return;
  thumbs_[A].Position = static_cast<int>(a);
  thumbs_[B].Position = static_cast<int>(a + nonCrossMin_);
  Invalidate();
}

void TziRRangeBar::ClampPosition(ThumbIndex i) {
  const int p = thumbs_[i].Position;
  if (p < min_)
    WritePosition(i, min_);
  else if (p > max_)
    WritePosition(i, max_);
}

void TziRRangeBar::ApplySchemeRule(TColor schemeColour) {
  SetDoubleBuffered(true);
  if (color_ == clBtnFace) SetColor(schemeColour);
}

// ---- pointer

bool TziRRangeBar::HitThumb(ThumbIndex i, int c) const {
  const int p = thumbs_[i].Pixel, h = Half();
  return p - h <= c && c <= p + h;
}

bool TziRRangeBar::HitRange(int c) const {
  const int h = Half();
  return thumbs_[A].Pixel + h <= c && c <= thumbs_[B].Pixel - h;
}

void TziRRangeBar::StartDrag(ThumbIndex i, int c) {
  grabbing_ = true;
  thumbs_[i].PressPoint = c;
  thumbs_[i].PressPosition = thumbs_[i].Position;
}

void TziRRangeBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!readOnly_) {
    const int c = Along(x, y);
    grabbedPart_ = gpRange;
    if (HitThumb(A, c)) {
      StartDrag(A, c);
      grabbedPart_ = gpThumbA;
    } else if (HitThumb(B, c)) {
      StartDrag(B, c);
      grabbedPart_ = gpThumbB;
    } else {
      grabbing_ = false;
      if (push_ && HitRange(c)) {
        StartDrag(A, c);
        StartDrag(B, c);
      }
    }
    if (!grabbing_) Page(c);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

// Moves the thumb beside the press a tenth of the scale away from the other one.
void TziRRangeBar::Page(int c) {
  const long long step = RoundEven(static_cast<double>(Span()) / 10);
  const int pA = thumbs_[A].Pixel, pB = thumbs_[B].Pixel;
  auto move = [&](ThumbIndex i, long long by) {
    WritePosition(i, thumbs_[i].Position + by);
    Changed();
  };
  if (pA < pB) {
    if (c < pA)
      move(A, -step);
    else if (c > pB)
      move(B, step);
  } else if (pB < pA) {
    if (c < pB)
      move(B, -step);
    else if (c > pA)
      move(A, step);
  }
}

// Pixel to value: the press position plus the distance from the press point in values,
// always counted from the press. A track of no extent does not move.
void TziRRangeBar::DragThumb(ThumbIndex i, int c) {
  const TThumb& t = thumbs_[i];
  long long delta = 0;
  if (t.TrackExtent != 0) {
    const long long product = (static_cast<long long>(c) - t.PressPoint) * Span();
    delta = static_cast<long long>(std::trunc(static_cast<double>(product) / t.TrackExtent));
  }
  WritePosition(i, Saturate(t.PressPosition + delta));
}

void TziRRangeBar::MouseMove(TShiftState shift, int x, int y) {
  const int c = Along(x, y);
  if (grabbing_) {
    if (Application) Application->CancelHint();
    switch (grabbedPart_) {
      case gpThumbA:
        DragThumb(A, c);
        ClampPosition(A);
        break;
      case gpThumbB:
        DragThumb(B, c);
        ClampPosition(B);
        break;
      case gpRange:
        DragThumb(A, c);
        DragThumb(B, c);
        ClampPosition(A);
        ClampPosition(B);
        break;
    }
  }
  if (thumbs_[A].Position != thumbs_[A].PressPosition || thumbs_[B].Position != thumbs_[B].PressPosition) Repaint();
  TCustomControl::MouseMove(shift, x, y);
  Changed();
  if (ShowHint()) ChangeHint(c);
  Refresh();
}

// The hint for what lies under the pointer, shown near the bar's top-left corner.
void TziRRangeBar::ChangeHint(int c) {
  const std::string& text = HitThumb(A, c) ? thumbs_[A].Hint : HitThumb(B, c) ? thumbs_[B].Hint : rangeHint_;
  if (text == Hint()) return;
  if (Application) Application->CancelHint();
  SetHint(text);
  if (Application) Application->ActivateHint(this, Point(12, 12));
}

void TziRRangeBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (grabbing_) {
    grabbedPart_ = gpRange;
    grabbing_ = false;
    Invalidate();
  }
  Refresh();
  TCustomControl::MouseUp(button, shift, x, y);
}

void TziRRangeBar::Changed() {
  if (OnChange) OnChange(this);
}

// ---- painting

void TziRRangeBar::Paint() {
  TBitmap bitmap;
  PaintTo(bitmap);
  Canvas().Draw(0, 0, bitmap);
}

void TziRRangeBar::PaintTo(TBitmap& bitmap) {
  const int w = ClientWidth(), h = ClientHeight();
  const TMargins& m = margins_;
  bitmap.SetSize(w, h);
  TCanvas& canvas = bitmap.Canvas();
  Fill(canvas, {0, 0, w, h}, color_, w, h);
  ComputePixels();
  Fill(canvas, {m.Left, m.Top, w - m.Right, h - m.Bottom}, gaugeColor_, w, h);
  PaintRange(canvas, w, h);
  PaintTicks(canvas, w, h);
  PaintFrame(canvas, w, h);
  PaintThumb(canvas, thumbs_[A], w, h);
  PaintThumb(canvas, thumbs_[B], w, h);
}

// Value to pixel: each thumb's centre from its position, the quotient taken first.
void TziRRangeBar::ComputePixels() {
  const int start = Horizontal() ? margins_.Left : margins_.Top;
  const int extent =
      Horizontal() ? ClientWidth() - margins_.Left - margins_.Right : ClientHeight() - margins_.Top - margins_.Bottom;
  const double span = static_cast<double>(Span());
  for (TThumb& t : thumbs_) {
    t.TrackExtent = extent;
    t.Pixel = start + TruncPixel((static_cast<double>(t.Position) - min_) / span * extent);
  }
}

// The selected range; a crossed pair shows as the two outer pieces of the track.
void TziRRangeBar::PaintRange(TCanvas& canvas, int w, int h) {
  const int posA = thumbs_[A].Position, posB = thumbs_[B].Position;
  if (posA == posB) return;
  const TMargins& m = margins_;
  const int pA = thumbs_[A].Pixel, pB = thumbs_[B].Pixel, half = Half();
  auto fill = [&](TRect r) { Fill(canvas, r, rangeColor_, w, h); };
  if (Horizontal()) {
    if (posA < posB) {
      fill({pA - half, m.Top + 1, pB + half, h - m.Bottom});
    } else {
      fill({pA - half, m.Top + 1, w - m.Left, h - m.Bottom});
      fill({m.Left, m.Top + 1, pB + half, h - m.Bottom});
    }
  } else if (posA < posB) {
    fill({m.Left, pA - half, w - m.Left, pB + half});
  } else {
    fill({m.Left, m.Top, w - m.Left, pB + half});
    fill({m.Left, pA - half, w - m.Left, h - m.Bottom});
  }
}

// Tick marks at the multiples of Frequency strictly between Min and Max. Ticks that round
// to the same pixel draw the same line, so each run of them is drawn once: a dense scale
// costs no more than the track has pixels.
void TziRRangeBar::PaintTicks(TCanvas& canvas, int w, int h) {
  if (tickMarksStyle_ == tmNone || frequency_ == 0) return;
  const TMargins& m = margins_;
  const int length = Horizontal() ? w - m.Left - m.Right : h - m.Top - m.Bottom;
  const double scale = length / static_cast<double>(Span());
  const long long f = frequency_;
  auto offset = [&](long long k) { return RoundEven(scale * static_cast<double>(f * k - min_)); };
  const long long last = CeilDiv(max_, f) - 1;
  canvas.Pen.Color = ticksColor_;
  for (long long k = FloorDiv(min_, f) + 1; k <= last;) {
    // |d| stays below the track length: the values lie strictly inside the scale.
    const int d = static_cast<int>(offset(k));
    if (Horizontal()) {
      const int x = m.Left + d;
      if (tickMarksStyle_ == tmOutside)
        Line(canvas, x, h - 3, x, h);
      else
        Line(canvas, x, m.Top + 2, x, h - m.Bottom - 2);
    } else {
      const int y = m.Top + d;
      if (tickMarksStyle_ == tmOutside)
        Line(canvas, 0, y, 3, y);
      else
        Line(canvas, m.Left + 3, y, w - m.Right - 1, y);
    }
    // Offsets only grow (or only shrink) with k: gallop past the run of d, then halve.
    long long lo = k, step = 1;
    while (lo + step <= last && offset(lo + step) == d) {
      lo += step;
      step *= 2;
    }
    long long hi = std::min(lo + step, last + 1);
    while (hi - lo > 1) {
      const long long mid = lo + (hi - lo) / 2;
      if (offset(mid) == d)
        lo = mid;
      else
        hi = mid;
    }
    k = hi;
  }
}

void TziRRangeBar::PaintFrame(TCanvas& canvas, int w, int h) {
  const TMargins& m = margins_;
  canvas.Pen.Color = clGray;
  canvas.MoveTo(m.Left, h - m.Bottom);
  canvas.LineTo(m.Left, m.Top);
  canvas.LineTo(w - m.Right, m.Top);
  canvas.Pen.Color = clWhite;
  canvas.MoveTo(w - m.Right + 1, m.Top - 1);
  canvas.LineTo(w - m.Right + 1, h - m.Bottom + 1);
  canvas.LineTo(m.Right, h - m.Bottom + 1);
}

void TziRRangeBar::PaintThumb(TCanvas& canvas, const TThumb& thumb, int w, int h) {
  const int p = thumb.Pixel, half = Half();
  const TRect r = Horizontal() ? TRect{p - half, 1, p + half, h - 1} : TRect{1, p - half, w - 1, p + half};
  const TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 2};
  Fill(canvas, r, clGray, w, h);
  Fill(canvas, inner, thumb.Color, w, h);
  canvas.Pen.Color = clWhite;
  canvas.MoveTo(inner.Left, inner.Bottom);
  canvas.LineTo(inner.Left, inner.Top);
  canvas.LineTo(inner.Right, inner.Top);
}

// ---- published properties

const TEnumNames& ziRRangeBar::EnumNamesOf(TLayoutStyle) {
  static const TEnumNames names{{{ziRRangeBar::etVertical, "etVertical"}, {ziRRangeBar::etHorizontal, "etHorizontal"}}};
  return names;
}

const TEnumNames& ziRRangeBar::EnumNamesOf(TTickmarksStyle) {
  static const TEnumNames names{
      {{ziRRangeBar::tmNone, "tmNone"}, {ziRRangeBar::tmInside, "tmInside"}, {ziRRangeBar::tmOutside, "tmOutside"}}};
  return names;
}

const TMetaClass& TziRRangeBar::StaticMetaClass() {
  static const TMetaClass meta =
      TMetaClass("TziRRangeBar", &TCustomControl::StaticMetaClass())
          .Property("Max", &TziRRangeBar::Max, &TziRRangeBar::SetMax)
          .Property("Min", &TziRRangeBar::Min, &TziRRangeBar::SetMin)
          .Property("ThumbAColor", &TziRRangeBar::ThumbAColor, &TziRRangeBar::SetThumbAColor)
          .Property("ThumbBColor", &TziRRangeBar::ThumbBColor, &TziRRangeBar::SetThumbBColor)
          .Property("ThumbWidth", &TziRRangeBar::ThumbWidth, &TziRRangeBar::SetThumbWidth)
          .Property("TicksColor", &TziRRangeBar::TicksColor, &TziRRangeBar::SetTicksColor)
          .Property("Color", &TziRRangeBar::Color, &TziRRangeBar::SetColor)
          .Property("GaugeColor", &TziRRangeBar::GaugeColor, &TziRRangeBar::SetGaugeColor)
          .Property("RangeColor", &TziRRangeBar::RangeColor, &TziRRangeBar::SetRangeColor)
          .Property("ThumbAPosition", &TziRRangeBar::ThumbAPosition, &TziRRangeBar::SetThumbAPosition)
          .Property("ThumbBPosition", &TziRRangeBar::ThumbBPosition, &TziRRangeBar::SetThumbBPosition)
          .Property("ThumbAHint", &TziRRangeBar::ThumbAHint, &TziRRangeBar::SetThumbAHint)
          .Property("ThumbBHint", &TziRRangeBar::ThumbBHint, &TziRRangeBar::SetThumbBHint)
          .Property("RangeHint", &TziRRangeBar::RangeHint, &TziRRangeBar::SetRangeHint)
          .Property("LayoutStyle", &TziRRangeBar::LayoutStyle, &TziRRangeBar::SetLayoutStyle)
          .Property("TickMarksStyle", &TziRRangeBar::TickMarksStyle, &TziRRangeBar::SetTickMarksStyle)
          .Property("CrossOver", &TziRRangeBar::CrossOver, &TziRRangeBar::SetCrossOver)
          .Property("Push", &TziRRangeBar::Push, &TziRRangeBar::SetPush)
          .Property("ReadOnly", &TziRRangeBar::ReadOnly, &TziRRangeBar::SetReadOnly)
          .Property("NonCrossMin", &TziRRangeBar::NonCrossMin, &TziRRangeBar::SetNonCrossMin)
          .Property("Frequency", &TziRRangeBar::Frequency, &TziRRangeBar::SetFrequency)
          .Property("Align", &TziRRangeBar::Align, &TziRRangeBar::SetAlign)
          .Property("Anchors", &TziRRangeBar::Anchors, &TziRRangeBar::SetAnchors)
          .Property("Enabled", &TziRRangeBar::Enabled, &TziRRangeBar::SetEnabled)
          .Property("ShowHint", &TziRRangeBar::ShowHint, &TziRRangeBar::SetShowHint)
          .Property("Hint", &TziRRangeBar::Hint, &TziRRangeBar::SetHint)
          .Default("Align", "alNone")
          .Default("Anchors", "[akLeft, akTop]")
          .Default("Enabled", "True")
          .Default("ShowHint", "False")
          .Default("Hint", "''");
  return meta;
}
