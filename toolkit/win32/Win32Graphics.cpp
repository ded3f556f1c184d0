// The Win32 backend of the canvas: text by GDI, drawn into a DIB section that holds the
// covered part of the target's pixels, and bitmaps read by the system (BITMAP resources
// of the program, BMP files). UTF-16 at every call.
#include "toolkit/win32/Windows.h"

#include <algorithm>
#include <cstring>

#include "platform/windows/Text.h"
#include "toolkit/GraphicsBackend.h"
#include "toolkit/win32/Win32Window.h"

namespace tk::backend {

namespace {

using platform::windows::Wide;

// One memory DC for measuring and drawing text on the thread that paints, with the font
// last asked for selected into it.
class TextDc {
 public:
  TextDc() : dc_(::CreateCompatibleDC(nullptr)) {}
  ~TextDc() {
    if (font_) {
      ::SelectObject(dc_, stockFont_);
      ::DeleteObject(font_);
    }
    ::DeleteDC(dc_);
  }
  TextDc(const TextDc&) = delete;
  TextDc& operator=(const TextDc&) = delete;

  HDC With(const TFont& font) {
    if (!font_ || !(font == selected_)) {
      HFONT made = win32::NewFont(font);
      HGDIOBJ old = ::SelectObject(dc_, made);
      if (font_)
        ::DeleteObject(font_);
      else
        stockFont_ = old;
      font_ = made;
      selected_ = font;
    }
    return dc_;
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ stockFont_ = nullptr;
  TFont selected_;
};

TextDc& Dc() {
  thread_local TextDc dc;
  return dc;
}

bool FromBitmap(HBITMAP bitmap, TLoadedImage& out) {
  if (!bitmap) return false;
  BITMAP info{};
  bool read = false;
  if (::GetObjectW(bitmap, sizeof info, &info) == sizeof info && info.bmWidth > 0 && info.bmHeight != 0) {
    const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    BITMAPINFO bi = win32::TopDownBitmapInfo(w, h);
    out.Pixels.assign(std::size_t(w) * h, 0);
    HDC screen = ::GetDC(nullptr);
    read = ::GetDIBits(screen, bitmap, 0, h, out.Pixels.data(), &bi, DIB_RGB_COLORS) == h;
    ::ReleaseDC(nullptr, screen);
    for (TPixel& p : out.Pixels) p |= 0xFF000000u;
    out.Width = w;
    out.Height = h;
  }
  ::DeleteObject(bitmap);
  return read;
}

}  // namespace

TTextExtent MeasureText(const TFont& font, const std::string& text) {
  HDC dc = Dc().With(font);
  const std::wstring w = Wide(text);
  SIZE size{};
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  if (!w.empty()) ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
  return {static_cast<int>(size.cx), static_cast<int>(tm.tmHeight)};
}

void DrawTextLine(const TPixelView& target, int x, int y, const TFont& font, TColor colour, const std::string& text) {
  const std::wstring w = Wide(text);
  if (w.empty() || target.Empty()) return;
  HDC dc = Dc().With(font);
  SIZE size{};
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
  // Slanted and overhanging glyphs may reach past the advance: a margin of a character.
  const int margin = tm.tmMaxCharWidth;
  const int left = std::max(0, x - margin), top = std::max(0, y);
  const int right = std::min(target.Width, x + static_cast<int>(size.cx) + margin);
  const int bottom = std::min(target.Height, y + static_cast<int>(tm.tmHeight));
  if (right <= left || bottom <= top) return;
  const int bw = right - left, bh = bottom - top;

  BITMAPINFO bi = win32::TopDownBitmapInfo(bw, bh);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) return;
  auto* pixels = static_cast<TPixel*>(bits);
  for (int row = 0; row < bh; ++row)
    std::memcpy(pixels + std::size_t(row) * bw, target.Row(top + row) + left, sizeof(TPixel) * bw);
  HGDIOBJ old = ::SelectObject(dc, dib);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, static_cast<COLORREF>(colour & 0xFFFFFF));  // both 0x00BBGGRR
  ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  ::ExtTextOutW(dc, x - left, y - top, 0, nullptr, w.c_str(), static_cast<UINT>(w.size()), nullptr);
  ::GdiFlush();
  for (int row = 0; row < bh; ++row) {
    const TPixel* in = pixels + std::size_t(row) * bw;
    TPixel* out = target.Row(top + row) + left;
    for (int col = 0; col < bw; ++col) out[col] = in[col] | 0xFF000000u;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(dib);
}

bool LoadImageFile(const std::string& path, TLoadedImage& out) {
  return FromBitmap(static_cast<HBITMAP>(::LoadImageW(nullptr, Wide(path).c_str(), IMAGE_BITMAP, 0, 0,
                                                      LR_LOADFROMFILE | LR_CREATEDIBSECTION)),
                    out);
}

// The bitmaps are BITMAP resources of the program, by name.
bool LoadImageResource(const std::string& name, TLoadedImage& out) {
  return FromBitmap(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), Wide(name).c_str(), IMAGE_BITMAP, 0,
                                                      0, LR_CREATEDIBSECTION)),
                    out);
}

}  // namespace tk::backend
