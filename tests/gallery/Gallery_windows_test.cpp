// ControlGallery's window under wine: its three pages behind the tab control, each shown by
// a click on its tab, and on the knob page a value typed into a knob's box (an EDIT with an
// up-down control) turning that knob, and a knob dragged with the mouse showing in its box.
#include <gtest/gtest.h>

#include "toolkit/win32/Windows.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "gallery/GalleryPage.h"
#include "platform/windows/Text.h"
#include "tests/gallery/ControlsOn.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/win32/Win32Peers.h"
#include "toolkit/win32/Win32Window.h"

namespace {

using gallery_test::ControlsOn;

class GalleryWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    form = CreateGalleryWindow();
    form->ShowForm();
    ProcessPendingMessages();
    std::vector<TPageControl*> found = ControlsOn<TPageControl>(form);
    ASSERT_EQ(found.size(), 1u);
    tabs = found[0];
    tabControl = tk::win32::PeerControl(tabs->Peer());
  }
  void TearDown() override { delete form; }

  // A click on the tab: the tab control selects it and tells its parent.
  void ClickTab(int index) {
    ::SendMessageW(tabControl, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR header{tabControl, static_cast<UINT_PTR>(::GetDlgCtrlID(tabControl)), static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageW(::GetParent(tabControl), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    ProcessPendingMessages();
  }
  std::string TabText(int index) const {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(tabControl, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return platform::windows::Utf8(text);
  }

  TForm* form = nullptr;
  TPageControl* tabs = nullptr;
  HWND tabControl = nullptr;
};

TEST_F(GalleryWindowsTest, ThreePagesEachShownByAClickOnItsTab) {
  ASSERT_EQ(::SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(TabText(0), "Gradient panel");
  EXPECT_EQ(TabText(1), "Knob");
  EXPECT_EQ(TabText(2), "Range bar");
  ASSERT_EQ(tabs->PageCount(), 3);
  for (int shown : {2, 1, 0}) {
    ClickTab(shown);
    EXPECT_EQ(tabs->ActivePageIndex(), shown);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->Pages(i)->Showing(), i == shown) << "page " << i << ", tab " << shown;
  }
}

TEST_F(GalleryWindowsTest, AKnobsBoxTurnsItsKnobAndShowsADrag) {
  ClickTab(1);
  TTabSheet* page = tabs->Pages(1);
  std::vector<TziRKnob*> knobs = ControlsOn<TziRKnob>(page);
  std::vector<TSpinEdit*> boxes = ControlsOn<TSpinEdit>(page);
  ASSERT_FALSE(knobs.empty());
  TziRKnob* knob = knobs[0];
  TSpinEdit* box = nullptr;
  for (TSpinEdit* b : boxes)
    if (b->Name() == "Position of " + knob->Name()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(knob->Showing());

  HWND edit = tk::win32::PeerControl(box->Peer());
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"60")) ::SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(knob->Position(), 60);

  // A press and a drag over the knob's window, as the mouse gives them.
  HWND face = tk::win32::PeerWindow(knob->Peer());
  const int w = knob->Width(), h = knob->Height();
  ::SendMessageW(face, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w - 2, h / 2));
  ::SendMessageW(face, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, h / 2));
  ::SendMessageW(face, WM_LBUTTONUP, 0, MAKELPARAM(2, h / 2));
  EXPECT_NE(knob->Position(), 60);
  EXPECT_EQ(box->Value(), knob->Position());
  EXPECT_EQ(tk::win32::WindowText(edit), std::to_string(knob->Position()));
}

}  // namespace
