/*
 * Converts colours, fonts and pixel buffers between the toolkit and Qt, and builds text measuring,
 * text drawing and image loading on those conversions. Ownership of pixels is the point to watch:
 * QtImageView and PixelsOfImage share the memory they are given, so DrawTextLine paints straight
 * into its target, while QtImage and the loaders copy.
 */
#include "toolkit/qt/QtGraphics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "toolkit/GraphicsBackend.h"

QColor ToQColor(TColor c) {
  // System colours must be resolved first, because the channels are read from the low three bytes.
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QFont QtFont(const TFont& font) {
  QFont f;
  // The classic bitmap face is not on every machine: the default sans face stands in.
  if (font.Name != "MS Sans Serif" && !font.Name.empty())
    f.setFamily(QString::fromStdString(font.Name));
  else
    f.setStyleHint(QFont::SansSerif);
  // The sign of Height is dropped, so -11 and 11 both give 11 pixels. Zero is raised to 1, as Qt
  // rejects pixel sizes of zero or less.
  f.setPixelSize(std::max(1, std::abs(font.Height)));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  return f;
}

QImage QtImageView(const TPixelView& pixels) {
  if (pixels.Empty()) return QImage(0, 0, QImage::Format_RGB32);
  // Stride counts pixels, whereas Qt expects bytes per line.
  return QImage(reinterpret_cast<uchar*>(pixels.Bits), pixels.Width, pixels.Height,
                qsizetype(pixels.Stride) * qsizetype(sizeof(TPixel)), QImage::Format_RGB32);
}

QImage QtImage(const TBitmap& bitmap) { return QtImageView(bitmap.Pixels()).copy(); }

TPixelView PixelsOfImage(QImage& image) {
  if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
  return {reinterpret_cast<TPixel*>(image.bits()), image.width(), image.height(),
          static_cast<int>(image.bytesPerLine() / qsizetype(sizeof(TPixel)))};
}

namespace tk::backend {

TTextExtent MeasureText(const TFont& font, const std::string& text) {
  QFontMetrics fm(QtFont(font));
  return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

void DrawTextLine(const TPixelView& target, int x, int y, const TFont& font, TColor colour, const std::string& text) {
  QImage image = QtImageView(target);
  // Declared after the image, the painter is destroyed before it, as Qt requires.
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont f = QtFont(font);
  p.setFont(f);
  p.setPen(ToQColor(colour));
  // Here y is the top of the line, but drawText wants the baseline: y 10 with an ascent of 12
  // draws at 22.
  p.drawText(x, y + QFontMetrics(f).ascent(), QString::fromStdString(text));
}

namespace {
bool Loaded(const QImage& read, TLoadedImage& out) {
  // A file or resource that cannot be read gives a null image; out is then left untouched.
  if (read.isNull()) return false;
  const QImage image = read.convertToFormat(QImage::Format_RGB32);
  out.Width = image.width();
  out.Height = image.height();
  out.Pixels.resize(std::size_t(out.Width) * out.Height);
  for (int y = 0; y < out.Height; ++y) {
    const auto* line = reinterpret_cast<const TPixel*>(image.constScanLine(y));
    // Copying row by row packs the pixels at exactly Width per row, whatever the image's own line
    // length.
    std::copy_n(line, out.Width, out.Pixels.data() + std::size_t(y) * out.Width);
  }
  return true;
}
}  // namespace

bool LoadImageFile(const std::string& path, TLoadedImage& out) {
  return Loaded(QImage(QString::fromStdString(path)), out);
}

// The bitmaps are compiled in as Qt resources under ":/bitmaps/".
bool LoadImageResource(const std::string& name, TLoadedImage& out) {
  return Loaded(QImage(QString::fromStdString(":/bitmaps/" + name + ".bmp")), out);
}

}  // namespace tk::backend
