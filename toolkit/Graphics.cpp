#include "toolkit/Graphics.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// ---- TFont

int TFont::Size() const { return Height < 0 ? MulDiv(-Height, 72, 96) : MulDiv(Height, 72, 96); }
void TFont::SetSize(int points) { Height = -MulDiv(points, 96, 72); }

QFont TFont::ToQFont() const {
  QFont f;
  // The classic bitmap face is not on every machine: the default sans face stands in.
  if (Name != "MS Sans Serif" && !Name.empty())
    f.setFamily(QString::fromStdString(Name));
  else
    f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(std::max(1, std::abs(Height)));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  return f;
}

// ---- TCanvas

namespace {

// The sixteen binary raster operations of the pen modes, on 24-bit pixels.
QRgb Combine(TPenMode mode, QRgb pen, QRgb dest) {
  QRgb v = 0;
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
  return 0xFF000000u | (v & 0xFFFFFFu);
}

// The same operations as Qt composition modes, for painting on a widget.
QPainter::CompositionMode CompositionOf(TPenMode mode) {
  switch (mode) {
    case pmBlack:
      return QPainter::RasterOp_ClearDestination;
    case pmWhite:
      return QPainter::RasterOp_SetDestination;
    case pmNot:
      return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
      return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
      return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
      return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
      return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
      return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
      return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
      return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
      return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// Fills n pixels with one value: a few one by one, then by doubling copies, which the C
// library does many bytes at a time.
void FillPixels(QRgb* p, int n, QRgb value) {
  const int first = std::min(n, 32);
  std::fill(p, p + first, value);
  for (int done = first; done < n;) {
    const int chunk = std::min(done, n - done);
    std::memcpy(p + done, p, sizeof(QRgb) * chunk);
    done += chunk;
  }
}

TRect Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return {left, top, right, bottom};
}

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
  double t = (y + 0.5 - cy) / b;
  if (y < box.Top || y >= box.Bottom || t * t > 1) return {};
  double half = a * std::sqrt(1 - t * t);
  return {static_cast<int>(std::ceil(cx - half - 0.5)), static_cast<int>(std::floor(cx + half - 0.5)) + 1};
}

// Row y of a box with corners rounded by ellipses cornerWidth by cornerHeight.
ColumnSpan RoundBoxRow(const TRect& box, int cornerWidth, int cornerHeight, int y) {
  if (y < box.Top || y >= box.Bottom) return {};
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
  return {s.X0, box.Right - (s.X0 - box.Left)};
}

}  // namespace

void TCanvas::SetDevice(QPaintDevice* device) {
  Release();
  device_ = device;
}

void TCanvas::Release() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

void TCanvas::Changing() {
  // The transparent form of the bitmap is made again when it is next needed.
  if (bitmap_ && !bitmap_->masked_.isNull()) bitmap_->masked_ = QImage();
}

QPainter& TCanvas::Painter() {
  Changing();
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (device_) painter_->begin(device_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return *painter_;
}

QImage* TCanvas::Image() const {
  if (device_ && device_->devType() == QInternal::Image) return static_cast<QImage*>(device_);
  return nullptr;
}

// Straight into the pixels of an image (the raster engine paints there too, so an open
// painter and these writes see each other); through the painter on any other device.
class TCanvas::SpanWriter {
 public:
  SpanWriter(TCanvas& canvas, TColor colour, TPenMode mode) : mode_(mode), colour_(ToQColor(colour)) {
    canvas.Changing();
    if (QImage* image = canvas.Image()) {
      width_ = image->width();
      height_ = image->height();
      bits_ = height_ > 0 ? image->bits() : nullptr;
      stride_ = image->bytesPerLine();
    } else {
      painter_ = &canvas.Painter();
    }
  }

  void operator()(int y, int x0, int x1) const {
    if (x1 <= x0 || mode_ == pmNop) return;
    if (painter_) {
      painter_->setCompositionMode(CompositionOf(mode_));
      painter_->fillRect(QRect(x0, y, x1 - x0, 1), colour_);
      painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
      return;
    }
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x1 <= x0) return;
    auto* line = reinterpret_cast<QRgb*>(bits_ + y * stride_);
    const QRgb pen = colour_.rgb();
    if (mode_ == pmCopy) {
      FillPixels(line + x0, x1 - x0, pen);
      return;
    }
    for (int x = x0; x < x1; ++x) line[x] = Combine(mode_, pen, line[x]);
  }

 private:
  TPenMode mode_;
  QColor colour_;
  QPainter* painter_ = nullptr;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  int width_ = 0, height_ = 0;
};

TCanvas::SpanWriter TCanvas::Spans(TColor colour, TPenMode mode) { return SpanWriter(*this, colour, mode); }

int TCanvas::FirstRow() const { return Image() ? 0 : INT32_MIN; }
int TCanvas::EndRow() const { return Image() ? Image()->height() : INT32_MAX; }

void TCanvas::PlotLine(int x0, int y0, int x1, int y1) {
  if (Pen.Style == psClear) return;
  if (Pen.Width > 1) {
    PlotWideLine(x0, y0, x1, y1);
    return;
  }
  // Dotted and dashed styles: a simple on/off pattern along the line.
  auto drawn = [&](int n) {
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
  while (x0 != x1 || y0 != y1) {
    if (drawn(step++)) span(y0, x0, x0 + 1);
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
  const int top = std::min(y0, y1) - lead, rows = std::abs(y1 - y0) + w;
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
  for (int i = 0; i < rows; ++i) span(top + i, spans[i].X0, spans[i].X1);
}

void TCanvas::LineTo(int x, int y) {
  PlotLine(penPos_.X, penPos_.Y, x, y);
  penPos_ = {x, y};
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (count <= 0) return;
  MoveTo(points[0].X, points[0].Y);
  for (int i = 1; i < count; ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::FillRect(const TRect& r) {
  if (IsEmpty(r) || Brush.Style == bsClear) return;
  if (!Image()) {
    Painter().fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(Brush.Color));
    return;
  }
  const SpanWriter span = Spans(Brush.Color, pmCopy);
  for (int y = std::max(r.Top, FirstRow()), end = std::min(r.Bottom, EndRow()); y < end; ++y) span(y, r.Left, r.Right);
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
  const SpanWriter brush = Spans(Brush.Color, Pen.Mode);
  if (Pen.Style == psClear) {
    if (!fill) return;
    for (int y = std::max(box.Top, FirstRow()), end = std::min(box.Bottom, EndRow()); y < end; ++y) {
      ColumnSpan s = row(box, 0, y);
      brush(y, s.X0, s.X1);
    }
    return;
  }
  const SpanWriter pen = Spans(Pen.Color, Pen.Mode);
  // The outline is the band between the shape grown by half the pen and the shape shrunk
  // by the rest of it; the brush fills what lies inside the band.
  const int w = std::max(1, Pen.Width), grow = (w - 1) / 2, shrink = w - grow;
  const TRect outer = Inflated(box, grow), inner = Inflated(box, -shrink);
  for (int y = std::max(outer.Top, FirstRow()), end = std::min(outer.Bottom, EndRow()); y < end; ++y) {
    ColumnSpan o = row(outer, -grow, y), i = row(inner, shrink, y);
    if (o.Empty()) continue;
    if (i.Empty()) {
      pen(y, o.X0, o.X1);
      continue;
    }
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
  QPainter& p = Painter();
  QFont f = Font.ToQFont();
  QFontMetrics fm(f);
  QString s = QString::fromStdString(text);
  if (Brush.Style != bsClear) p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(Brush.Color));
  p.setFont(f);
  p.setPen(ToQColor(Font.Color));
  p.drawText(x, y + fm.ascent(), s);
  penPos_ = {x + fm.horizontalAdvance(s), y};
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(Font.ToQFont()).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const std::string& /*text*/) const { return QFontMetrics(Font.ToQFont()).height(); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  const QImage& src = bitmap.Image();
  QPainter& p = Painter();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!bitmap.Transparent) {
    p.drawImage(x, y, src);
    return;
  }
  TColor key = bitmap.TransparentColor();
  if (bitmap.masked_.isNull() || bitmap.maskedColour_ != key || bitmap.masked_.size() != src.size()) {
    QImage m = src.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = ToQColor(key).rgb() & 0xFFFFFF;
    for (int row = 0; row < m.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(m.scanLine(row));
      for (int col = 0; col < m.width(); ++col)
        if ((line[col] & 0xFFFFFF) == keyRgb) line[col] = 0;
    }
    bitmap.masked_ = std::move(m);
    bitmap.maskedColour_ = key;
  }
  p.drawImage(x, y, bitmap.masked_);
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& src) {
  QPainter& p = Painter();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), source.Image(),
              QRect(src.Left, src.Top, src.Width(), src.Height()));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  if (IsEmpty(r)) return;
  // Every other pixel of the frame, on the checkerboard of even x + y, inverted.
  const SpanWriter span = Spans(clWhite, pmXor);
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) span(y, x, x + 1);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    if (r.Bottom - 1 != r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 != r.Left) dot(r.Right - 1, y);
  }
}

TColor TCanvas::Pixel(int x, int y) {
  QImage* img = Image();
  if (!img) return clNone;
  Release();
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return clNone;
  return FromQColor(QColor(img->pixel(x, y)));
}

void TCanvas::SetPixel(int x, int y, TColor c) { Spans(c, pmCopy)(y, x, x + 1); }

// ---- TBitmap

TBitmap::TBitmap() : image_(0, 0, QImage::Format_RGB32) {
  canvas_.SetDevice(&image_);
  canvas_.bitmap_ = this;
}

TBitmap::~TBitmap() { canvas_.Release(); }

void TBitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == image_.width() && h == image_.height()) return;
  canvas_.Release();
  QImage resized(w, h, QImage::Format_RGB32);
  resized.fill(Qt::white);
  if (!image_.isNull() && image_.width() > 0 && image_.height() > 0) {
    QPainter p(&resized);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(resized);
  canvas_.SetDevice(&image_);
  masked_ = QImage();
}

TColor TBitmap::TransparentColor() const {
  if (Empty()) return clNone;
  canvas_.Release();
  return FromQColor(QColor(image_.pixel(0, image_.height() - 1)));
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  if (!LoadFromFile(":/bitmaps/" + name + ".bmp")) throw std::runtime_error("Resource " + name + " not found");
}

bool TBitmap::LoadFromFile(const std::string& path) {
  QImage loaded(QString::fromStdString(path));
  if (loaded.isNull()) return false;
  canvas_.Release();
  image_ = loaded.convertToFormat(QImage::Format_RGB32);
  canvas_.SetDevice(&image_);
  masked_ = QImage();
  return true;
}

const QImage& TBitmap::Image() const {
  canvas_.Release();
  return image_;
}

QImage& TBitmap::Image() {
  canvas_.Release();
  masked_ = QImage();
  return image_;
}
