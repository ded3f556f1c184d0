// Writes the knob's bitmap resources: KNOB1 (40 x 40), KNOB2 (60 x 60), KNOB3 (100 x 100)
// and DIMPLE (14 x 14), uncompressed 24-bit BMPs of shaded circular faces on magenta.
//
//   make_bitmaps <output folder>
//
// Each pixel is sampled 4 x 4 times. A pixel belongs to the face when at least half of its
// samples do, and then takes the mean of those samples only, so the outline never blends
// with the magenta that is left out when the image is drawn. The light comes from the upper
// left; faces use greys between 24 and 250, never pure black, white or magenta.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double R = 0, G = 0, B = 0;
};

Rgb operator*(Rgb c, double k) { return {c.R * k, c.G * k, c.B * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }

struct Vec {
  double X, Y, Z;
};

Vec Normalised(Vec v) {
  double len = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  return {v.X / len, v.Y / len, v.Z / len};
}

double Dot(Vec a, Vec b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// Screen coordinates: x to the right, y down, z towards the viewer.
const Vec kLight = Normalised({-0.55, -0.7, 1.0});
const Vec kViewer = {0, 0, 1};
const Rgb kMetal = {236, 237, 242};  // a cool light grey
const Rgb kMagenta = {255, 0, 255};

// Diffuse light plus a highlight (Blinn-Phong) for a surface normal.
double Lit(Vec normal, double ambient, double diffuse, double specular, double shininess) {
  Vec half = Normalised({kLight.X + kViewer.X, kLight.Y + kViewer.Y, kLight.Z + kViewer.Z});
  double d = std::max(0.0, Dot(normal, kLight));
  double s = std::pow(std::max(0.0, Dot(normal, half)), shininess);
  return ambient + diffuse * d + specular * s;
}

// A normal tilted away from the centre by the given angle, along the radius (dx, dy)/r.
Vec Tilted(double dx, double dy, double r, double angle) {
  if (r <= 0) return {0, 0, 1};
  return {dx / r * std::sin(angle), dy / r * std::sin(angle), std::cos(angle)};
}

// The colour of one sample point of a face, or nothing outside it.
using Shader = std::function<std::optional<Rgb>(double x, double y)>;

struct Image {
  int Size = 0;
  std::vector<Rgb> Pixels;  // rows from the top
};

Image Render(int size, const Shader& shade) {
  constexpr int kSamples = 4;
  Image image{size, std::vector<Rgb>(static_cast<std::size_t>(size) * size)};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Rgb sum;
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          if (auto c = shade(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples)) {
            sum = sum + *c;
            ++inside;
          }
      image.Pixels[static_cast<std::size_t>(py) * size + px] =
          inside * 2 >= kSamples * kSamples ? sum * (1.0 / inside) : kMagenta;
    }
  return image;
}

std::uint8_t Channel(double v, bool face) {
  double lo = face ? 24 : 0, hi = face ? 250 : 255;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, lo, hi)));
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An uncompressed 24-bit BMP (BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes).
bool WriteBmp(const std::string& path, const Image& image) {
  const std::uint32_t n = static_cast<std::uint32_t>(image.Size);
  const std::uint32_t row = (n * 3 + 3) / 4 * 4, dataSize = row * n, headers = 14 + 40;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLE(out, headers + dataSize, 4);
  PutLE(out, 0, 4);  // reserved
  PutLE(out, headers, 4);
  PutLE(out, 40, 4);  // header size
  PutLE(out, n, 4);
  PutLE(out, n, 4);
  PutLE(out, 1, 2);   // planes
  PutLE(out, 24, 2);  // bits per pixel
  PutLE(out, 0, 4);   // BI_RGB
  PutLE(out, dataSize, 4);
  PutLE(out, 2835, 4);  // 72 dots per inch
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (std::uint32_t y = n; y-- > 0;) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const Rgb& c = image.Pixels[y * n + x];
      bool face = c.R != kMagenta.R || c.G != kMagenta.G || c.B != kMagenta.B;
      out.push_back(Channel(c.B, face));
      out.push_back(Channel(c.G, face));
      out.push_back(Channel(c.R, face));
    }
    for (std::uint32_t pad = n * 3; pad < row; ++pad) out.push_back(0);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// A turned-metal knob seen from above: a knurled skirt sloping down to the outline, a
// rounded shoulder, and a flat top whose brushed grain catches the light in two opposite
// bright sectors.
Shader KnobFace(int size) {
  const double centre = size / 2.0, outer = size / 2.0 - 1.0;
  const int ridges = size >= 60 ? 48 : 0;  // too fine to show on the small knob
  return [=](double x, double y) -> std::optional<Rgb> {
    double dx = x - centre, dy = y - centre, r = std::hypot(dx, dy), t = r / outer;
    if (t > 1) return std::nullopt;
    double phi = std::atan2(dy, dx), lightPhi = std::atan2(kLight.Y, kLight.X);
    double level;
    if (t > 0.84) {
      double slope = 0.95;
      if (ridges > 0) slope += 0.22 * std::cos(ridges * phi);
      level = Lit(Tilted(dx, dy, r, slope), 0.26, 0.55, 0.25, 18);
      if (t > 0.965) level *= 0.62;  // the dark outline against the background
    } else if (t > 0.76) {
      double u = (t - 0.76) / 0.08;  // across the shoulder, 0 at the top's edge
      level = Lit(Tilted(dx, dy, r, 0.15 + 0.6 * u), 0.3, 0.62, 0.35, 24);
      if (u > 0.85) level *= 0.8;  // the groove where the skirt begins
    } else {
      double grain = 0.012 * std::sin(r * 2.9) + 0.008 * std::sin(r * 7.3);
      level = 0.8 + 0.11 * std::cos(2 * (phi - lightPhi)) + grain - 0.06 * (dy / outer);
    }
    return kMetal * level;
  };
}

// A round cup pressed into the top: its wall is in shadow on the side towards the light
// and lit on the far side, where its lip catches the light.
Shader DimpleFace(int size) {
  const double centre = size / 2.0, outer = size / 2.0 - 0.9;
  return [=](double x, double y) -> std::optional<Rgb> {
    double dx = x - centre, dy = y - centre, r = std::hypot(dx, dy), t = r / outer;
    if (t > 1) return std::nullopt;
    // The cup slopes towards its centre: the normal leans inwards.
    double level = Lit(Tilted(-dx, -dy, r, 0.9 * t), 0.22, 0.5, 0.15, 10) * 0.9;
    if (t > 0.8) {
      double away = -Dot(Normalised({dx, dy, 1e-9}), Normalised({kLight.X, kLight.Y, 0}));
      level += 0.14 * away;  // the far lip shines, the near one falls into shadow
    }
    return kMetal * level;
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bitmaps <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct Output {
    const char* Name;
    int Size;
    Shader (*Face)(int);
  };
  const Output outputs[] = {
      {"KNOB1", 40, KnobFace}, {"KNOB2", 60, KnobFace}, {"KNOB3", 100, KnobFace}, {"DIMPLE", 14, DimpleFace}};
  for (const Output& o : outputs) {
    std::string path = folder + "/" + o.Name + ".bmp";
    if (!WriteBmp(path, Render(o.Size, o.Face(o.Size)))) {
      std::fprintf(stderr, "make_bitmaps: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
