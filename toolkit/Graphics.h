#pragma once
// Canvas, pens, brushes, fonts and off-screen bitmaps with the platform's drawing rules:
// lines leave out their end point; filled and framed rectangles leave out the right
// column and the bottom row; ellipses fill the box without its right column and bottom row.
// Shapes are rasterised here, row by row, so that their pixels are the same on every
// machine; on an image every pen mode is the platform's raster operation.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "toolkit/Types.h"

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyleFlag : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels; positive: cell height
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  int Size() const;  // points at 96 dots per inch
  void SetSize(int points);
  QFont ToQFont() const;
  friend bool operator==(const TFont&, const TFont&) = default;
};

class TBitmap;

// Draws on a Qt paint device (an off-screen image or a widget during its paint).
// A painter is opened on first use and closed by Release(), or when the canvas goes.
class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(QPaintDevice* device) : device_(device) {}
  ~TCanvas() { Release(); }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  void SetDevice(QPaintDevice* device);
  QPaintDevice* Device() const { return device_; }
  void Release();  // ends the open painter, so that the device can be read or resized

  TPoint PenPos() const { return penPos_; }
  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  void LineTo(int x, int y);
  void Polyline(const TPoint* points, int count);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Filled shapes: the brush fills the inside, the pen draws the outline, both in the
  // pen's mode. A pen wider than one pixel is centred on the one-pixel outline.
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  // Draws the bitmap with its top-left corner at (x, y); a transparent bitmap leaves out
  // the pixels of its transparent colour.
  void Draw(int x, int y, const TBitmap& bitmap);
  // Copies a block of another canvas' image (source-copy).
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& src);
  // The dotted focus rectangle, drawn by inverting every other pixel of its frame:
  // drawing the same rectangle twice leaves the surface as it was.
  void DrawFocusRect(const TRect& r);

  // Pixels of an image device; reading gives clNone outside the image or on a widget.
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor c);

 private:
  enum class Shape { Box, Ellipse, RoundBox };
  QPainter& Painter();
  QImage* Image() const;
  void Changing();
  // Paints columns [x0, x1) of rows in one colour, combined with what is there by mode.
  class SpanWriter;
  SpanWriter Spans(TColor colour, TPenMode mode);
  // The rows worth visiting: those of an image, or all on another device.
  int FirstRow() const;
  int EndRow() const;
  void PlotLine(int x0, int y0, int x1, int y1);
  void PlotWideLine(int x0, int y0, int x1, int y1);
  void FillShape(Shape shape, TRect box, int cornerWidth, int cornerHeight);

  friend class TBitmap;
  QPaintDevice* device_ = nullptr;
  TBitmap* bitmap_ = nullptr;  // the bitmap this canvas belongs to, if any
  std::unique_ptr<QPainter> painter_;
  TPoint penPos_;
};

// An off-screen 24-bit image with its own canvas.
class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // Resizing keeps the pixels that stay inside; new pixels are white.
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  void SetSize(int w, int h);

  bool Transparent = false;
  // The colour left out when drawn transparently: the bottom-left pixel.
  TColor TransparentColor() const;

  TCanvas& Canvas() { return canvas_; }
  // Loads a named bitmap resource (":/bitmaps/NAME.bmp"); throws std::runtime_error if none.
  void LoadFromResourceName(const std::string& name);
  bool LoadFromFile(const std::string& path);

  // The pixels as they stand (closes the canvas' painter first).
  const QImage& Image() const;
  QImage& Image();
  bool Empty() const { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }

 private:
  QImage image_;
  mutable TCanvas canvas_;
  mutable QImage masked_;  // the transparent form, made on first transparent draw
  mutable TColor maskedColour_ = clNone;
  friend class TCanvas;
};

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
