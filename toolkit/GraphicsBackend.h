#pragma once
// What the canvas asks of the window system: text in a font, and the pixels of image
// files and of the program's bitmap resources. Each backend (toolkit/qt, toolkit/win32)
// implements these; the toolkit's portable part calls them only from Graphics.cpp.
#include <string>
#include <vector>

#include "toolkit/GraphicsTypes.h"

namespace tk::backend {

struct TTextExtent {
  int Width = 0, Height = 0;
};

// The box a line of text takes in a font: its advance and the font's line height.
TTextExtent MeasureText(const TFont& font, const std::string& text);
// Draws a line of text (UTF-8) with the top-left of its box at (x, y), clipped to the
// target; pixels outside the glyphs stay as they are.
void DrawTextLine(const TPixelView& target, int x, int y, const TFont& font, TColor colour, const std::string& text);

struct TLoadedImage {
  std::vector<TPixel> Pixels;  // top row first
  int Width = 0, Height = 0;
};
// A BMP (or another format the system reads) from a file; false when it cannot be read.
bool LoadImageFile(const std::string& path, TLoadedImage& out);
// A bitmap resource of the program by its name ("KNOB2"); false when there is none.
bool LoadImageResource(const std::string& name, TLoadedImage& out);

}  // namespace tk::backend
