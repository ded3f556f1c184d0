#pragma once
// A drawing surface over what a window, or the whole screen, shows: the place where a
// control draws a drag outline in XOR (the platform takes it with GetDC and gives it back
// with ReleaseDC). A window's surface lies over its children. What is drawn shows at once
// and goes away with the surface. The backend's surface peer holds the picture.
#include <memory>

#include "toolkit/Graphics.h"
#include "toolkit/NativePeer.h"

class TControl;

class TDrawingSurface {
 public:
  // The client area of a window (its client coordinates), or with nullptr the whole
  // screen (screen coordinates).
  explicit TDrawingSurface(TControl* window);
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
  bool screen_ = false;
  std::unique_ptr<tk::TSurfacePeer> peer_;
};
