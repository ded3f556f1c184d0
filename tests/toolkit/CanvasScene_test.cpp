// One scene on the canvas, drawn by each graphics backend: shapes in several pen modes,
// the knob's bitmaps from the program's resources drawn transparently and stretched, and
// a line of text. The plain build writes its pixels beside its programs; the Windows build,
// run under wine after it, compares its own pixels with them: equal outside the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/Ppm.h"
#include "toolkit/Graphics.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
// Text goes here only: the systems' fonts differ, so these pixels are not compared.
constexpr TRect kTextArea{60, 96, kWidth, kHeight};

void PaintScene(TBitmap& bitmap) {
  bitmap.SetSize(kWidth, kHeight);
  TCanvas& c = bitmap.Canvas();
  c.Brush.Color = clBtnFace;
  c.FillRect(Rect(0, 0, kWidth, kHeight));
  c.Pen.Color = clNavy;
  c.Pen.Width = 3;
  c.Brush.Color = clYellow;
  c.Ellipse(5, 5, 60, 45);
  c.Pen.Width = 1;
  c.Pen.Mode = pmXor;
  c.Pen.Color = clWhite;
  c.Brush.Color = clFuchsia;
  c.Rectangle(30, 20, 90, 70);
  c.Pen.Mode = pmCopy;
  c.Pen.Style = psDot;
  c.Pen.Color = clMaroon;
  c.MoveTo(0, kHeight - 1);
  c.LineTo(kWidth - 1, 50);
  c.Pen.Style = psSolid;
  c.Brush.Color = clTeal;
  c.RoundRect(95, 5, 155, 50, 20, 14);
  c.DrawFocusRect(Rect(100, 55, 150, 90));
  TBitmap knob, dimple;
  knob.LoadFromResourceName("KNOB2");
  knob.Transparent = true;
  dimple.LoadFromResourceName("DIMPLE");
  dimple.Transparent = true;
  c.Draw(4, 50, knob);
  c.Draw(30, 70, dimple);
  c.CopyRect(Rect(70, 60, 95, 95), knob, Rect(0, 0, knob.Width(), knob.Height()));
  c.Font.Color = clBlack;
  c.Brush.Style = bsClear;
  c.TextOut(kTextArea.Left + 4, kTextArea.Top + 2, "Quarnel & Tallow");
}

bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

using testing_support::ReadPpm;

// A binary PPM of the pixels.
bool WritePpm(const std::string& path, const TBitmap& bitmap) {
  std::vector<TColor> pixels;
  pixels.reserve(std::size_t(bitmap.Width()) * bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(bitmap.PixelAt(x, y));
  return testing_support::WritePpm(path, bitmap.Width(), bitmap.Height(), pixels);
}

TEST(CanvasSceneTest, TextStaysInItsAreaAndTheBitmapsShowOnTheBackground) {
  TBitmap scene;
  PaintScene(scene);
  int text = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (scene.PixelAt(x, y) != ColorToRGB(clBtnFace) && Inside(kTextArea, x, y)) ++text;
  EXPECT_GT(text, 20);
  // Magenta, the bitmaps' transparent colour, is left out where they are drawn.
  EXPECT_EQ(scene.PixelAt(4, 50), ColorToRGB(clBtnFace));
  EXPECT_NE(scene.PixelAt(4 + 30, 50 + 30), ColorToRGB(clBtnFace));
  // The stretched copy keeps it: its corner is the bitmap's own corner pixel.
  EXPECT_EQ(scene.PixelAt(70, 94), RGB(255, 0, 255));
}

#ifdef _WIN32
// The plain build's scene, in the folder of its programs (QUARNEL_HOST_BIN), read through
// wine's drive Z:, which is the root of the machine's files.
TEST(CanvasSceneTest, SameAsTheQtBackendsOutsideTheText) {
  const std::string reference = std::string("Z:") + QUARNEL_HOST_BIN + "/canvas_scene_qt.ppm";
  int w = 0, h = 0;
  std::vector<TColor> expected;
  ASSERT_TRUE(ReadPpm(reference, w, h, expected)) << reference << " is missing: run the plain build's tests first";
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  TBitmap scene;
  PaintScene(scene);
  ASSERT_TRUE(WritePpm(std::string(QUARNEL_BIN_DIR) + "/canvas_scene_win32.ppm", scene));
  int differing = 0, compared = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (Inside(kTextArea, x, y)) continue;
      ++compared;
      if (scene.PixelAt(x, y) != expected[std::size_t(y) * w + x] && differing++ < 10)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << scene.PixelAt(x, y) << " here, "
                      << expected[std::size_t(y) * w + x] << " on Qt";
    }
  EXPECT_EQ(differing, 0) << "of " << compared;
}
#else
TEST(CanvasSceneTest, WrittenForTheWindowsBuildToCompare) {
  TBitmap scene;
  PaintScene(scene);
  const std::string path = std::string(QUARNEL_BIN_DIR) + "/canvas_scene_qt.ppm";
  ASSERT_TRUE(WritePpm(path, scene));
  int w = 0, h = 0;
  std::vector<TColor> back;
  ASSERT_TRUE(ReadPpm(path, w, h, back));
  EXPECT_EQ(back[std::size_t(60) * w + 10], scene.PixelAt(10, 60));
}
#endif

}  // namespace
