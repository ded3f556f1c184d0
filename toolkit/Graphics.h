#pragma once
// Canvas, pens, brushes, fonts and off-screen bitmaps with the platform's drawing rules:
// lines leave out their end point; filled and framed rectangles leave out the right
// column and the bottom row; ellipses fill the box without its right column and bottom row.
// Shapes are rasterised here, row by row, so that their pixels are the same on every
// machine; every pen mode is the platform's raster operation. A canvas draws on a
// 32-bit pixel buffer; only text and the reading of image files go to the window
// system's backend (toolkit/qt, toolkit/win32).
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/GraphicsTypes.h"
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

class TBitmap;

// Draws on a pixel buffer: a bitmap's own, or a control's off-screen picture while it
// paints. Drawing outside the buffer is clipped away.
class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(TPixelView target) : target_(target) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  void SetTarget(TPixelView target) { target_ = target; }
  const TPixelView& Target() const { return target_; }
  // Drawing is done when a call returns: nothing to end before the pixels are read.
  void Release() {}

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

  // The buffer's pixels; reading gives clNone outside it.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

 private:
  enum class Shape { Box, Ellipse, RoundBox };
  // Paints columns [x0, x1) of rows in one colour, combined with what is there by mode.
  class SpanWriter;
  SpanWriter Spans(TColor colour, TPenMode mode);
  void PlotLine(int x0, int y0, int x1, int y1);
  void PlotWideLine(int x0, int y0, int x1, int y1);
  void FillShape(Shape shape, TRect box, int cornerWidth, int cornerHeight);
  // Copies src (clipped to the source) to dest, scaled to the nearest pixel when the
  // sizes differ; key: the colour left out, or clNone.
  void Blit(const TRect& dest, const TBitmap& source, const TRect& src, TColor key);

  friend class TBitmap;
  TPixelView target_;
  TBitmap* bitmap_ = nullptr;  // the bitmap this canvas belongs to, if any
  TPoint penPos_;
};

// An off-screen 24-bit image (32 bits a pixel) with its own canvas.
class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps the pixels that stay inside; new pixels are white.
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  void SetSize(int w, int h);

  bool Transparent = false;
  // The colour left out when drawn transparently: the bottom-left pixel.
  TColor TransparentColor() const;

  TCanvas& Canvas() { return canvas_; }
  // Loads a bitmap resource of the program by its name; throws std::runtime_error if none.
  void LoadFromResourceName(const std::string& name);
  bool LoadFromFile(const std::string& path);

  // The pixels as they stand, top row first.
  TPixelView Pixels() const { return {const_cast<TPixel*>(pixels_.data()), width_, height_, width_}; }
  TColor PixelAt(int x, int y) const { return ColorOfPixel(pixels_[std::size_t(y) * width_ + x]); }
  bool Empty() const { return width_ == 0 || height_ == 0; }

 private:
  void Adopt(std::vector<TPixel> pixels, int w, int h);
  std::vector<TPixel> pixels_;
  int width_ = 0, height_ = 0;
  TCanvas canvas_;
  friend class TCanvas;
};
