// The three controls as the Win32 backend's windows show them under wine, pixel by pixel
// the same as the Qt backend's (written by the plain build beside its programs, read through
// wine's drive Z:), outside the areas of the system's text. The Windows pictures are
// written beside this build's programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/components/ControlScenes.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/win32/Win32Peers.h"
#include "toolkit/win32/Win32Window.h"

namespace {

using namespace control_scenes;

TEST(ControlPixelsTest, SameAsTheQtBackendsOutsideTheText) {
  for (const Scene& scene : Scenes()) {
    const std::string reference = std::string("Z:") + QUARNEL_HOST_BIN + "/" + ReferenceName(scene.Name);
    int w = 0, h = 0;
    std::vector<TColor> expected;
    ASSERT_TRUE(ReadPpm(reference, w, h, expected)) << reference << " is missing: run the plain build's tests first";
    ASSERT_EQ(w, scene.Width) << scene.Name;
    ASSERT_EQ(h, scene.Height) << scene.Name;

    TForm form;
    form.SetBounds(200, 200, scene.Width + 16, scene.Height + 16);
    TCustomControl* control = scene.Make(&form);
    form.ShowForm();
    HWND window = tk::win32::PeerWindow(control->Peer());
    ASSERT_NE(window, nullptr);
    ::UpdateWindow(window);
    ProcessPendingMessages();
    ASSERT_GT(control->PaintCount(), 0) << scene.Name;
    int sw = 0, sh = 0;
    const std::vector<TPixel> shown = tk::win32::ShownPixels(window, sw, sh);
    ASSERT_EQ(sw, scene.Width) << scene.Name;
    ASSERT_EQ(sh, scene.Height) << scene.Name;

    std::vector<TColor> own;
    int differing = 0, compared = 0;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        const TColor here = ColorOfPixel(shown[std::size_t(y) * sw + x]);
        own.push_back(here);
        if (Inside(scene.Text, x, y)) continue;
        ++compared;
        const TColor there = expected[std::size_t(y) * w + x];
        if (here != there && differing++ < 5)
          ADD_FAILURE() << scene.Name << " pixel " << x << ", " << y << ": " << std::hex << here << " here, " << there
                        << " on Qt";
      }
    EXPECT_EQ(differing, 0) << scene.Name << ": of " << compared;
    EXPECT_TRUE(WritePpm(std::string(QUARNEL_BIN_DIR) + "/control_" + scene.Name + "_win32.ppm", sw, sh, own));
  }
}

}  // namespace
