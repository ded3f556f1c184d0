#pragma once
// The pixels and fonts that the canvas and the window system's backends share.
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/Types.h"

enum TFontStyleFlag : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels; positive: cell height
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  int Size() const { return MulDiv(Height < 0 ? -Height : Height, 72, 96); }  // points at 96 dots per inch
  void SetSize(int points) { Height = -MulDiv(points, 96, 72); }
  friend bool operator==(const TFont&, const TFont&) = default;
};

// One pixel: 0xFFRRGGBB in a 32-bit word, so bytes B, G, R, 0xFF in memory on the
// machines we build for: the layout of a top-down 32-bit DIB section and of Qt's RGB32
// image, so that either shows a buffer without converting it.
using TPixel = std::uint32_t;
constexpr TPixel PixelOf(TColor rgb) {
  return 0xFF000000u | (TPixel(GetRValue(rgb)) << 16) | (TPixel(GetGValue(rgb)) << 8) | GetBValue(rgb);
}
constexpr TColor ColorOfPixel(TPixel p) {
  return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

// Rows of pixels that belong to someone else: Stride pixels from one row to the next.
struct TPixelView {
  TPixel* Bits = nullptr;
  int Width = 0, Height = 0, Stride = 0;
  bool Empty() const { return !Bits || Width <= 0 || Height <= 0; }
  TPixel* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Stride; }
};
