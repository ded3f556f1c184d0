#include "toolkit/Graphics.h"

#include <QFontMetrics>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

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
  if (Name != "MS Sans Serif" && !Name.empty()) f.setFamily(QString::fromStdString(Name));
  else f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(std::max(1, std::abs(Height)));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  return f;
}

// ---- TCanvas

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

QPainter& TCanvas::Painter() {
  if (!painter_) {
    if (bitmap_) bitmap_->masked_ = QImage();  // the image is about to change
    painter_ = std::make_unique<QPainter>();
    if (device_) painter_->begin(device_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return *painter_;
}

QImage* TCanvas::Image() const {
  if (device_ && device_->devType() == QInternal::Image) return static_cast<QImage*>(device_);
  return nullptr;
}

void TCanvas::ApplyPen(QPainter& p) const {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (Pen.Mode) {
    case pmXor: mode = QPainter::RasterOp_SourceXorDestination; break;
    case pmNotXor: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case pmNot: mode = QPainter::RasterOp_NotDestination; break;
    case pmMerge: mode = QPainter::RasterOp_SourceOrDestination; break;
    case pmMask: mode = QPainter::RasterOp_SourceAndDestination; break;
    case pmNotCopy: mode = QPainter::RasterOp_NotSource; break;
    default: break;
  }
  p.setCompositionMode(mode);
}

void TCanvas::PlotLine(int x0, int y0, int x1, int y1) {
  // Bresenham from (x0, y0) towards (x1, y1), leaving out the end point.
  QPainter& p = Painter();
  ApplyPen(p);
  if (Pen.Style == psClear) return;
  if (Pen.Width > 1) {
    QPen pen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(x0, y0, x1, y1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return;
  }
  p.setPen(QPen(ToQColor(Pen.Color), 1));
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, step = 0;
  // Dotted and dashed styles: a simple on/off pattern along the line.
  auto drawn = [&](int n) {
    switch (Pen.Style) {
      case psDot: return n % 2 == 0;
      case psDash: return n % 9 < 6;
      case psDashDot: return n % 12 < 6 || n % 12 == 9;
      case psDashDotDot: return n % 15 < 6 || n % 15 == 9 || n % 15 == 12;
      default: return true;
    }
  };
  QVarLengthArray<QPoint, 256> points;
  while (x0 != x1 || y0 != y1) {
    if (drawn(step++)) points.append(QPoint(x0, y0));
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  if (!points.isEmpty()) p.drawPoints(points.data(), points.size());
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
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
  if (r.Right <= r.Left || r.Bottom <= r.Top || Brush.Style == bsClear) return;
  Painter().fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQColor(Brush.Color));
}

void TCanvas::FrameRect(const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  QColor c = ToQColor(Brush.Color);
  QPainter& p = Painter();
  p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  FillRect({left, top, right, bottom});
  if (Pen.Style == psClear || right - left < 1 || bottom - top < 1) return;
  // The frame lies inside the box: its right and bottom lines at right - 1 and bottom - 1.
  TPoint frame[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
  TPoint saved = penPos_;
  Polyline(frame, 5);
  if (right - left == 1 || bottom - top == 1) PlotLine(left, top, left + 1, top);  // a box one pixel across
  penPos_ = saved;
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right == left || bottom == top) return;
  QPainter& p = Painter();
  ApplyPen(p);
  p.setBrush(Brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Brush.Color)));
  if (Pen.Style == psClear) {
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(left, top, right - left, bottom - top));
  } else {
    p.setPen(QPen(ToQColor(Pen.Color), std::max(1, Pen.Width)));
    p.drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  QPainter& p = Painter();
  ApplyPen(p);
  p.setBrush(Brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Brush.Color)));
  if (Pen.Style == psClear) p.setPen(Qt::NoPen);
  else p.setPen(QPen(ToQColor(Pen.Color), std::max(1, Pen.Width)));
  p.drawRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), cornerWidth / 2.0,
                    cornerHeight / 2.0);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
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
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  QVarLengthArray<QPoint, 1024> points;
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) points.append(QPoint(x, y));
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    if (r.Bottom - 1 != r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 != r.Left) dot(r.Right - 1, y);
  }
  QPainter& p = Painter();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(QColor(255, 255, 255), 1));
  p.drawPoints(points.data(), points.size());
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

TColor TCanvas::Pixel(int x, int y) {
  QImage* img = Image();
  if (!img) return clNone;
  Release();
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return clNone;
  return FromQColor(QColor(img->pixel(x, y)));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  QImage* img = Image();
  if (!img) {
    Painter().fillRect(QRect(x, y, 1, 1), ToQColor(c));
    return;
  }
  Release();
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return;
  img->setPixel(x, y, ToQColor(c).rgb());
}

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
  if (!LoadFromFile(":/bitmaps/" + name + ".bmp"))
    throw std::runtime_error("Resource " + name + " not found");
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
