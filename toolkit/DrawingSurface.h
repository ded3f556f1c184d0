#pragma once
// A drawing surface over what a window, or the whole screen, shows: the place where a
// control draws a drag outline in XOR (the platform takes it with GetDC and gives it back
// with ReleaseDC). A window's surface lies over its children. What is drawn shows at once
// and goes away with the surface.
//
// Qt lets no one paint on a window outside its paint cycle, so the surface is an overlay:
// a child widget over the window's client area, or a frameless window over the screen,
// showing a picture taken when the surface was made, with the drawing on top.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "toolkit/Graphics.h"

class TDrawingSurface {
 public:
  // The client area of a window (its client coordinates), or with nullptr the whole
  // screen (screen coordinates).
  explicit TDrawingSurface(QWidget* window);
  ~TDrawingSurface();
  TDrawingSurface(const TDrawingSurface&) = delete;
  TDrawingSurface& operator=(const TDrawingSurface&) = delete;

  // The dotted focus rectangle in XOR: drawing the same rectangle twice erases it.
  void DrawFocusRect(const TRect& r);

  bool IsScreen() const { return screen_; }
  // The area the surface covers, in its own coordinates.
  TRect Bounds() const;
  // What the surface shows at a point now, and what it showed when it was taken;
  // clNone outside the surface.
  TColor Pixel(int x, int y) const;
  TColor OriginalPixel(int x, int y) const;

 private:
  class Overlay;
  static QImage PictureOfScreen(const QRect& area);

  QPointer<QWidget> window_;
  bool screen_ = false;
  TPoint origin_;  // surface coordinates of the pictures' top-left pixel
  QImage original_, shown_;
  TCanvas canvas_;
  QPointer<QWidget> overlay_;
};
