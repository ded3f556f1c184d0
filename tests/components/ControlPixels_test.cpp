// The three controls as the Qt backend's windows show them, written beside the plain
// build's programs for the Windows build to compare with (ControlPixels_windows_test.cpp).
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "tests/components/ControlScenes.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

using namespace control_scenes;

TEST(ControlPixelsTest, WrittenForTheWindowsBuildToCompare) {
  for (const Scene& scene : Scenes()) {
    TForm form;
    form.SetBounds(200, 200, scene.Width + 16, scene.Height + 16);
    TCustomControl* control = scene.Make(&form);
    form.ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(&form)));
    const QImage image = QtWidgetOf(control)->grab().toImage();
    ASSERT_EQ(image.width(), scene.Width) << scene.Name;
    ASSERT_EQ(image.height(), scene.Height) << scene.Name;
    std::vector<TColor> pixels;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) pixels.push_back(FromQColor(QColor(image.pixel(x, y))));
    // A picture of the control, not of an empty window.
    EXPECT_GE(std::set<TColor>(pixels.begin(), pixels.end()).size(), 3u) << scene.Name;
    ASSERT_TRUE(
        WritePpm(std::string(QUARNEL_BIN_DIR) + "/" + ReferenceName(scene.Name), scene.Width, scene.Height, pixels));
  }
}

}  // namespace
