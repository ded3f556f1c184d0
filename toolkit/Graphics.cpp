/*
 * Draws lines, shapes, text and bitmaps in software, straight into the pixels of a target view.
 * Lines and shapes are broken into horizontal spans, which SpanWriter clips to the target and
 * combines with the pixels there; Blit copies pixels itself, and the backend draws the glyphs.
 * Rectangles and spans are half open: the right and bottom edges lie just outside. A TBitmap keeps
 * its pixels in a vector, and Adopt points its canvas at the new buffer whenever that is replaced.
 */
#include "toolkit/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "toolkit/GraphicsBackend.h"

// ---- TCanvas

namespace {

// The sixteen binary raster operations of the pen modes, on 24-bit pixels.
TPixel Combine(TPenMode mode, TPixel pen, TPixel dest) {
  TPixel v = 0;
  switch (mode) {
    case pmBlack:
      v = 0;
      break;
    case pmWhite:
      v = ~0u;
      break;
    case pmNop:
      v = dest;
      break;
    case pmNot:
      v = ~dest;
      break;
    case pmCopy:
      v = pen;
      break;
    case pmNotCopy:
      v = ~pen;
      break;
    case pmMergePenNot:
      v = pen | ~dest;
      break;
    case pmMaskPenNot:
      v = pen & ~dest;
      break;
    case pmMergeNotPen:
      v = ~pen | dest;
      break;
    case pmMaskNotPen:
      v = ~pen & dest;
      break;
    case pmMerge:
      v = pen | dest;
      break;
    case pmNotMerge:
      v = ~(pen | dest);
      break;
    case pmMask:
      v = pen & dest;
      break;
    case pmNotMask:
      v = ~(pen & dest);
      break;
    case pmXor:
      v = pen ^ dest;
      break;
    case pmNotXor:
      v = ~(pen ^ dest);
      break;
  }
  // The complementing modes also flip the top byte, so it is set back to FF: pmNot on FF00FF00
  // gives 00FF00FF, stored as FFFF00FF.
  return 0xFF000000u | (v & 0xFFFFFFu);
}

// Fills n pixels with one value: a few one by one, then by doubling copies, which the C
// library does many bytes at a time.
void FillPixels(TPixel* p, int n, TPixel value) {
  const int first = std::min(n, 32);
  std::fill(p, p + first, value);
  for (int done = first; done < n;) {
    // A chunk is never longer than the part already filled, so source and destination don't
    // overlap, as memcpy demands. For 100 pixels the filled count goes 32, 64, 100.
    const int chunk = std::min(done, n - done);
    std::memcpy(p + done, p, sizeof(TPixel) * chunk);
    done += chunk;
  }
}

// Lets callers give the corners in any order: 10, 0, 4, 8 becomes {4, 0, 10, 8}.
TRect Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return {left, top, right, bottom};
}

// A negative amount shrinks. The result may have its edges crossed, which IsEmpty reports as
// empty.
TRect Inflated(TRect r, int by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

struct ColumnSpan {
  int X0 = 0, X1 = 0;  // columns [X0, X1)
  bool Empty() const { return X1 <= X0; }
};

// The columns of row y whose pixel centres lie inside the ellipse inscribed in the box.
ColumnSpan EllipseRow(const TRect& box, int y) {
  double a = box.Width() / 2.0, b = box.Height() / 2.0;
  double cx = box.Left + a, cy = box.Top + b;
  // The row's centre, measured from the ellipse's centre in units of the vertical radius; beyond 1
  // in either direction the row misses the ellipse.
  double t = (y + 0.5 - cy) / b;
  if (y < box.Top || y >= box.Bottom || t * t > 1) return {};
  double half = a * std::sqrt(1 - t * t);
  // In a 4 by 4 box at the origin, row 0 has t = -0.75 and half = 1.32, which gives columns [1,
  // 3); row 1 gives [0, 4).
  return {static_cast<int>(std::ceil(cx - half - 0.5)), static_cast<int>(std::floor(cx + half - 0.5)) + 1};
}

// Row y of a box with corners rounded by ellipses cornerWidth by cornerHeight.
ColumnSpan RoundBoxRow(const TRect& box, int cornerWidth, int cornerHeight, int y) {
  if (y < box.Top || y >= box.Bottom) return {};
  // Corners larger than the box are cut to its size, which makes the whole shape an ellipse. Sizes
  // of zero or below leave the corners square.
  int cw = std::clamp(cornerWidth, 0, box.Width()), ch = std::clamp(cornerHeight, 0, box.Height());
  if (cw == 0 || ch == 0) return {box.Left, box.Right};
  TRect corner;
  if (y - box.Top < ch / 2.0)
    corner = {box.Left, box.Top, box.Left + cw, box.Top + ch};
  else if (box.Bottom - 1 - y < ch / 2.0)
    corner = {box.Left, box.Bottom - ch, box.Left + cw, box.Bottom};
  else
    return {box.Left, box.Right};
  ColumnSpan s = EllipseRow(corner, y);
  if (s.Empty()) return {};
  // Only the left corner is computed and its inset mirrored on the right. In a 10 by 10 box with 4
  // by 4 corners, row 0 starts at 1 and so ends at 9.
  return {s.X0, box.Right - (s.X0 - box.Left)};
}

}  // namespace

// Straight into the pixels of the target, clipped to it.
class TCanvas::SpanWriter {
 public:
  SpanWriter(const TPixelView& target, TColor colour, TPenMode mode)
      : target_(target), mode_(mode), pen_(PixelOf(ColorToRGB(colour))) {}

  void operator()(int y, int x0, int x1) const {
    // Empty spans are dropped here, so callers may pass on the result of a row that misses the
    // shape without testing it.
    if (x1 <= x0 || mode_ == pmNop || target_.Empty()) return;
    if (y < 0 || y >= target_.Height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, target_.Width);
    if (x1 <= x0) return;
    TPixel* line = target_.Row(y);
    // Copying needs nothing from the old pixels, so it can fill in bulk; the other modes must read
    // each pixel first.
    if (mode_ == pmCopy) {
      FillPixels(line + x0, x1 - x0, pen_);
      return;
    }
    for (int x = x0; x < x1; ++x) line[x] = Combine(mode_, pen_, line[x]);
  }

 private:
  TPixelView target_;
  TPenMode mode_;
  TPixel pen_;
};

// The writer keeps its own copy of the target view, so it is made for one drawing call and not
// kept across a change of target.
TCanvas::SpanWriter TCanvas::Spans(TColor colour, TPenMode mode) { return SpanWriter(target_, colour, mode); }

void TCanvas::PlotLine(int x0, int y0, int x1, int y1) {
  if (Pen.Style == psClear) return;
  // Wide lines are drawn solid: the dash patterns below apply to one-pixel pens alone.
  if (Pen.Width > 1) {
    PlotWideLine(x0, y0, x1, y1);
    return;
  }
  // Dotted and dashed styles: a simple on/off pattern along the line.
  auto drawn = [&](int n) {
    // n counts the points from the start of the line. psDash draws 6 and skips 3; psDashDot adds a
    // single point at position 9 of each 12.
    switch (Pen.Style) {
      case psDot:
        return n % 2 == 0;
      case psDash:
        return n % 9 < 6;
      case psDashDot:
        return n % 12 < 6 || n % 12 == 9;
      case psDashDotDot:
        return n % 15 < 6 || n % 15 == 9 || n % 15 == 12;
      default:
        return true;
    }
  };
  // Bresenham from (x0, y0) towards (x1, y1), leaving out the end point.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, step = 0;
  const SpanWriter span = Spans(Pen.Color, Pen.Mode);
  // Leaving out the end point keeps joined lines from painting the joint twice, which in XOR would
  // erase it. A line from a point to itself draws nothing.
  while (x0 != x1 || y0 != y1) {
    if (drawn(step++)) span(y0, x0, x0 + 1);
    // From (0, 0) to (3, 1), err starts at 2 and the points drawn are (0, 0), (1, 0) and (2, 1).
    // Both tests use the same e2, so one step can move diagonally.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void TCanvas::PlotWideLine(int x0, int y0, int x1, int y1) {
  // A round pen of Pen.Width pixels stamped at every point of the one-pixel line (the end
  // point left out); the stamps' union is convex, so each row is one span painted once.
  const int w = Pen.Width, lead = w / 2;
  // Enough rows for a stamp at either end: width 3 from y 5 to 7 gives top 4 and 5 rows, 4 to 8.
  const int top = std::min(y0, y1) - lead, rows = std::abs(y1 - y0) + w;
  // Inverted limits let the first stamp set both ends by min and max. Rows that no stamp reaches,
  // such as the last one near the omitted end point, stay empty and are dropped by the span
  // writer.
  std::vector<ColumnSpan> spans(rows, ColumnSpan{INT32_MAX, INT32_MIN});
  auto stamp = [&](int x, int y) {
    TRect pen{x - lead, y - lead, x - lead + w, y - lead + w};
    for (int row = pen.Top; row < pen.Bottom; ++row) {
      ColumnSpan s = EllipseRow(pen, row);
      if (s.Empty()) continue;
      ColumnSpan& into = spans[row - top];
      into.X0 = std::min(into.X0, s.X0);
      into.X1 = std::max(into.X1, s.X1);
    }
  };
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    stamp(x0, y0);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  const SpanWriter span = Spans(Pen.Color, Pen.Mode);
  // With one span per row, overlapping stamps cannot cancel each other in XOR.
  for (int i = 0; i < rows; ++i) span(top + i, spans[i].X0, spans[i].X1);
}

void TCanvas::LineTo(int x, int y) {
  PlotLine(penPos_.X, penPos_.Y, x, y);
  // The pen position moves even when the pen is clear and nothing was drawn.
  penPos_ = {x, y};
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (count <= 0) return;
  MoveTo(points[0].X, points[0].Y);
  // The last point stays unpainted, as in LineTo, and a single point only moves the pen.
  for (int i = 1; i < count; ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::FillRect(const TRect& r) {
  if (IsEmpty(r) || Brush.Style == bsClear) return;
  const SpanWriter span = Spans(Brush.Color, pmCopy);
  // The rows are clipped here, so that a rectangle far larger than the target costs no idle
  // passes; the span writer clips the columns.
  for (int y = std::max(r.Top, 0), end = std::min(r.Bottom, target_.Height); y < end; ++y) span(y, r.Left, r.Right);
}

void TCanvas::FrameRect(const TRect& r) {
  if (IsEmpty(r) || Brush.Style == bsClear) return;
  const SpanWriter span = Spans(Brush.Color, pmCopy);
  span(r.Top, r.Left, r.Right);
  if (r.Bottom - 1 > r.Top) span(r.Bottom - 1, r.Left, r.Right);
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    span(y, r.Left, r.Left + 1);
    if (r.Right - 1 > r.Left) span(y, r.Right - 1, r.Right);
  }
}

void TCanvas::FillShape(Shape shape, TRect box, int cornerWidth, int cornerHeight) {
  if (IsEmpty(box)) return;
  // shrink tells how far b was moved inwards from the original box, negative for outwards. Corners
  // lose twice that, once per side, so that the outline keeps an even width round them.
  auto row = [&](const TRect& b, int shrink, int y) {
    switch (shape) {
      case Shape::Box:
        return y >= b.Top && y < b.Bottom ? ColumnSpan{b.Left, b.Right} : ColumnSpan{};
      case Shape::Ellipse:
        return IsEmpty(b) ? ColumnSpan{} : EllipseRow(b, y);
      case Shape::RoundBox:
        return IsEmpty(b) ? ColumnSpan{} : RoundBoxRow(b, cornerWidth - 2 * shrink, cornerHeight - 2 * shrink, y);
    }
    return ColumnSpan{};
  };
  const bool fill = Brush.Style != bsClear;
  // The interior follows the pen's mode too, unlike FillRect, which copies.
  const SpanWriter brush = Spans(Brush.Color, Pen.Mode);
  if (Pen.Style == psClear) {
    if (!fill) return;
    for (int y = std::max(box.Top, 0), end = std::min(box.Bottom, target_.Height); y < end; ++y) {
      ColumnSpan s = row(box, 0, y);
      brush(y, s.X0, s.X1);
    }
    return;
  }
  const SpanWriter pen = Spans(Pen.Color, Pen.Mode);
  // The outline is the band between the shape grown by half the pen and the shape shrunk
  // by the rest of it; the brush fills what lies inside the band.
  const int w = std::max(1, Pen.Width), grow = (w - 1) / 2, shrink = w - grow;
  // With pen width 3, grow is 1 and shrink is 2: a box {0, 0, 10, 10} gives outer {-1, -1, 11, 11}
  // and inner {2, 2, 8, 8}. With width 1 the outline lies wholly inside the box.
  const TRect outer = Inflated(box, grow), inner = Inflated(box, -shrink);
  for (int y = std::max(outer.Top, 0), end = std::min(outer.Bottom, target_.Height); y < end; ++y) {
    ColumnSpan o = row(outer, -grow, y), i = row(inner, shrink, y);
    if (o.Empty()) continue;
    // Rows above and below the inner shape, or a shape too small to have one, are outline from end
    // to end.
    if (i.Empty()) {
      pen(y, o.X0, o.X1);
      continue;
    }
    // The three spans meet without overlapping, so no pixel is combined twice.
    pen(y, o.X0, i.X0);
    if (fill) brush(y, i.X0, i.X1);
    pen(y, i.X1, o.X1);
  }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  FillShape(Shape::Box, Normalized(left, top, right, bottom), 0, 0);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  FillShape(Shape::Ellipse, Normalized(left, top, right, bottom), 0, 0);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  FillShape(Shape::RoundBox, Normalized(left, top, right, bottom), cornerWidth, cornerHeight);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const tk::backend::TTextExtent box = tk::backend::MeasureText(Font, text);
  if (Brush.Style != bsClear) {
    const SpanWriter span = Spans(Brush.Color, pmCopy);
    for (int row = y; row < y + box.Height; ++row) span(row, x, x + box.Width);
  }
  // The glyphs go on after the background, which would otherwise cover them.
  if (!target_.Empty()) tk::backend::DrawTextLine(target_, x, y, Font, ColorToRGB(Font.Color), text);
  // The pen moves to the right end of the text, even when there is no target to draw on.
  penPos_ = {x + box.Width, y};
}

int TCanvas::TextWidth(const std::string& text) const { return tk::backend::MeasureText(Font, text).Width; }

int TCanvas::TextHeight(const std::string& text) const { return tk::backend::MeasureText(Font, text).Height; }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  Blit({x, y, x + w, y + h}, bitmap, {0, 0, w, h}, bitmap.Transparent ? bitmap.TransparentColor() : clNone);
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& src) { Blit(dest, source, src, clNone); }

void TCanvas::Blit(const TRect& dest, const TBitmap& source, const TRect& src, TColor key) {
  // Rectangles with crossed edges count as empty, so nothing is mirrored, and sourceOf never
  // divides by zero.
  if (IsEmpty(dest) || IsEmpty(src) || source.Empty() || target_.Empty()) return;
  const TPixelView from = source.Pixels();
  const bool keyed = key != clNone;
  const TPixel keyPixel = keyed ? PixelOf(key) : 0;
  const bool sameSize = dest.Width() == src.Width() && dest.Height() == src.Height();
  // The source pixel under the centre of a destination pixel.
  auto sourceOf = [](int d, int destStart, int destSize, int srcStart, int srcSize) {
    // Shrinking 4 pixels to 2 takes source pixels 1 and 3; stretching 2 to 4 takes 0, 0, 1, 1.
    return srcStart + static_cast<int>(std::floor((d - destStart + 0.5) * srcSize / destSize));
  };
  for (int y = std::max(dest.Top, 0), yEnd = std::min(dest.Bottom, target_.Height); y < yEnd; ++y) {
    const int sy = sameSize ? src.Top + (y - dest.Top) : sourceOf(y, dest.Top, dest.Height(), src.Top, src.Height());
    // Where src reaches beyond the bitmap, the destination keeps its pixels.
    if (sy < 0 || sy >= from.Height) continue;
    const TPixel* in = from.Row(sy);
    TPixel* out = target_.Row(y);
    for (int x = std::max(dest.Left, 0), xEnd = std::min(dest.Right, target_.Width); x < xEnd; ++x) {
      const int sx =
          sameSize ? src.Left + (x - dest.Left) : sourceOf(x, dest.Left, dest.Width(), src.Left, src.Width());
      if (sx < 0 || sx >= from.Width) continue;
      // Sets the top byte as Combine does, whatever the source held there.
      const TPixel p = in[sx] | 0xFF000000u;
      if (keyed && p == keyPixel) continue;
      out[x] = p;
    }
  }
}

void TCanvas::DrawFocusRect(const TRect& r) {
  if (IsEmpty(r)) return;
  // Every other pixel of the frame, on the checkerboard of even x + y, inverted.
  const SpanWriter span = Spans(clWhite, pmXor);
  // The parity comes from canvas coordinates, not from the rectangle's corner, so the same
  // rectangle hits the same pixels again and vanishes.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) span(y, x, x + 1);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    // In a rectangle one row high both edges are the same row, and a second XOR would erase the
    // first.
    if (r.Bottom - 1 != r.Top) dot(x, r.Bottom - 1);
  }
  // Starts below the top row and stops above the bottom one, so the corners are inverted once.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 != r.Left) dot(r.Right - 1, y);
  }
}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= target_.Width || y >= target_.Height) return clNone;
  return ColorOfPixel(target_.Row(y)[x]);
}

// Points outside the target are ignored through the span writer's clipping.
void TCanvas::SetPixel(int x, int y, TColor c) { Spans(c, pmCopy)(y, x, x + 1); }

// ---- TBitmap

TBitmap::TBitmap() { canvas_.bitmap_ = this; }

TBitmap::~TBitmap() = default;

// pixels must hold w * h values, row after row from the top.
void TBitmap::Adopt(std::vector<TPixel> pixels, int w, int h) {
  pixels_ = std::move(pixels);
  width_ = w;
  height_ = h;
  // Last, because the view is taken from the fields just set; the canvas's old view refers to the
  // replaced buffer.
  canvas_.SetTarget(Pixels());
}

void TBitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  // An unchanged size keeps the picture and the buffer.
  if (w == width_ && h == height_) return;
  // The new area starts white. The product is taken in size_t, so it does not overflow int.
  std::vector<TPixel> resized(std::size_t(w) * h, PixelOf(clWhite));
  const int keepW = std::min(w, width_), keepH = std::min(h, height_);
  // Rows are copied one at a time because their length changes: going from 4 by 3 to 6 by 2 keeps
  // a 4 by 2 part, with columns 4 and 5 white.
  for (int y = 0; y < keepH; ++y)
    std::copy_n(pixels_.data() + std::size_t(y) * width_, keepW, resized.data() + std::size_t(y) * w);
  Adopt(std::move(resized), w, h);
}

TColor TBitmap::TransparentColor() const {
  if (Empty()) return clNone;
  // The bottom left pixel sets the key colour, read afresh at each call, so drawing over it
  // changes what Draw leaves out.
  return PixelAt(0, height_ - 1);
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  tk::backend::TLoadedImage image;
  // A missing resource throws, while LoadFromFile returns false. Either way Adopt is not reached
  // and the old picture stays.
  if (!tk::backend::LoadImageResource(name, image)) throw std::runtime_error("Resource " + name + " not found");
  Adopt(std::move(image.Pixels), image.Width, image.Height);
}

bool TBitmap::LoadFromFile(const std::string& path) {
  tk::backend::TLoadedImage image;
  if (!tk::backend::LoadImageFile(path, image)) return false;
  Adopt(std::move(image.Pixels), image.Width, image.Height);
  return true;
}
