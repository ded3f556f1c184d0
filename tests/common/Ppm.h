#pragma once
// Pixels kept in files between the builds' tests: binary PPMs of 0x00BBGGRR colours, top
// row first (the plain build writes what Qt drew, the Windows build reads it).
#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/Types.h"

namespace testing_support {

inline bool WritePpm(const std::string& path, int w, int h, const std::vector<TColor>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (TColor c : pixels) {
    const unsigned char rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

inline bool ReadPpm(const std::string& path, int& w, int& h, std::vector<TColor>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  int max = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && std::fgetc(f) == '\n' && w > 0 && h > 0;
  if (ok) {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    pixels.resize(std::size_t(w) * h);
    for (std::size_t i = 0; ok && i < pixels.size(); ++i) pixels[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  std::fclose(f);
  return ok;
}

}  // namespace testing_support
