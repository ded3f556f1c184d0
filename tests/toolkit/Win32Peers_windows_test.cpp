// The Win32 peers under wine, on a display, driven as the controls drive them: a form with
// children placed in its coordinates (menu bar included), a painted peer whose picture the
// screen shows, a transparent label over it, edits and memos that report the user's text
// and not the program's, check boxes, the status bar, the close query and size limits.
#include <gtest/gtest.h>

#include "toolkit/win32/Windows.h"

#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/SpinUntil.h"
#include "toolkit/Graphics.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/NativePeer.h"
#include "toolkit/win32/Win32Peers.h"
#include "toolkit/win32/Win32Window.h"

namespace {

using namespace tk;

using testing_support::SpinUntil;

// What a peer reported.
struct Recorder : TPeerEvents {
  std::vector<std::string> Texts;
  int Clicks = 0, Paints = 0, UserInputs = 0, CloseQueries = 0, Downs = 0, Ups = 0;
  bool MayClose = true;
  TRect LastBounds;
  TShiftState LastUpShift = 0;
  std::function<void(const TPixelView&)> OnPaint;

  void PeerMouseDown(TMouseButton, TShiftState, int, int) override { ++Downs; }
  void PeerMouseMove(TShiftState, int, int) override {}
  void PeerMouseUp(TMouseButton, TShiftState shift, int, int) override {
    ++Ups;
    LastUpShift = shift;
  }
  void PeerDoubleClick(TMouseButton, TShiftState, int, int) override {}
  void PeerFocusChanged(bool) override {}
  void PeerBoundsChanged(const TRect& bounds) override { LastBounds = bounds; }
  void PeerPaint(const TPixelView& picture) override {
    ++Paints;
    if (OnPaint) OnPaint(picture);
  }
  void PeerTextChanged(const std::string& text) override { Texts.push_back(text); }
  void PeerUserInput() override { ++UserInputs; }
  void PeerClicked() override { ++Clicks; }
  bool PeerCloseQuery() override {
    ++CloseQueries;
    return MayClose;
  }
};

class Win32PeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int argc = 0;
    backend::InitApplication(argc, nullptr);
    form = backend::CreateFormPeer(formEvents);
    form->SetText("Quarnel ä");
    form->SetBounds({100, 80, 500, 380});
    form->Show();
    ASSERT_TRUE(SpinUntil([&] { return form->Showing(); }));
  }
  void TearDown() override {
    form.reset();
    backend::DoneApplication();
    ProcessPendingMessages();
  }
  // A painted peer on the form, shown at bounds, that fills its picture with teal.
  std::unique_ptr<TControlPeer> TealPeer(Recorder& events, const TRect& bounds) {
    events.OnPaint = [](const TPixelView& view) {
      TCanvas canvas(view);
      canvas.Brush.Color = clTeal;
      canvas.FillRect({0, 0, view.Width, view.Height});
    };
    auto painted = backend::CreatePaintedPeer(events);
    painted->SetParent(form.get());
    painted->SetBounds(bounds);
    painted->SetVisible(true);
    return painted;
  }
  Recorder formEvents;
  std::unique_ptr<TFormPeer> form;
};

TEST_F(Win32PeersTest, AFormsBoundsAreItsClientAreaAndItsCloseAsksFirst) {
  EXPECT_EQ(form->Bounds(), (TRect{100, 80, 500, 380}));
  EXPECT_EQ(form->MenuBarHeight(), 0);
  form->SetSizeLimits(300, 200, 0, 0);
  form->SetBounds({100, 80, 200, 150});  // smaller than the limits
  const TRect limited = form->Bounds();
  EXPECT_EQ(limited.Width(), 300);
  EXPECT_EQ(limited.Height(), 200);

  formEvents.MayClose = false;
  form->RequestClose();
  ASSERT_TRUE(SpinUntil([&] { return formEvents.CloseQueries == 1; }));
  EXPECT_TRUE(form->Showing());
  formEvents.MayClose = true;
  form->RequestClose();
  ASSERT_TRUE(SpinUntil([&] { return formEvents.CloseQueries == 2; }));
  EXPECT_FALSE(form->Showing());
}

TEST_F(Win32PeersTest, APaintedPeerShowsThePictureItsControlPainted) {
  Recorder events;
  events.OnPaint = [](const TPixelView& view) {
    TCanvas canvas(view);
    canvas.Brush.Color = clRed;
    canvas.FillRect({10, 10, 30, 20});
  };
  auto painted = backend::CreatePaintedPeer(events);
  painted->SetParent(form.get());
  painted->SetColor(clYellow);
  painted->SetBounds({20, 30, 100, 70});
  painted->SetVisible(true);
  ASSERT_TRUE(SpinUntil([&] { return events.Paints > 0; }));
  EXPECT_TRUE(painted->Showing());
  // The screen shows the erased background and the control's picture on it.
  const TPoint origin = painted->ClientToScreen({0, 0});
  const TPoint formOrigin = form->ClientToScreen({0, 0});
  EXPECT_EQ(origin.X - formOrigin.X, 20);
  EXPECT_EQ(origin.Y - formOrigin.Y, 30);
  HDC screen = ::GetDC(nullptr);
  bool shown = SpinUntil([&] {
    return ::GetPixel(screen, origin.X + 15, origin.Y + 15) == 0x0000FF &&
           ::GetPixel(screen, origin.X + 50, origin.Y + 5) == 0x00FFFF;
  });
  ::ReleaseDC(nullptr, screen);
  EXPECT_TRUE(shown);

  // A click reaches the peer's control with the buttons still down after each event.
  HWND window = ::WindowFromPoint(POINT{origin.X + 5, origin.Y + 5});
  ASSERT_NE(window, nullptr);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(events.Downs, 1);
  EXPECT_EQ(events.Ups, 1);
  EXPECT_EQ(events.LastUpShift & ssLeft, 0u);
  painted->SetParent(nullptr);
  EXPECT_FALSE(painted->Showing());
}

TEST_F(Win32PeersTest, EditsReportTheUsersTextNotTheProgramsOwn) {
  Recorder events;
  auto edit = backend::CreateEditPeer(events);
  edit->SetParent(form.get());
  edit->SetBounds({10, 10, 200, 34});
  edit->SetVisible(true);
  edit->SetText("C:\\Program Files");
  EXPECT_TRUE(events.Texts.empty());
  EXPECT_EQ(edit->Text(), "C:\\Program Files");
  edit->SetFocus();
  EXPECT_TRUE(edit->Focused());
  // The text shows from its start, the caret before it; typed at the end:
  ::SendMessageW(::GetFocus(), EM_SETSEL, 16, 16);
  ::SendMessageW(::GetFocus(), WM_CHAR, L'ä', 1);
  ASSERT_EQ(events.Texts.size(), 1u);
  EXPECT_EQ(events.Texts[0], "C:\\Program Filesä");

  Recorder memoEvents;
  auto memo = backend::CreateMemoPeer(memoEvents);
  memo->SetParent(form.get());
  memo->SetBounds({10, 40, 300, 200});
  memo->SetScrollBars(false, true);
  memo->SetVisible(true);
  memo->Append("C:\\A b\nC:\\R&D\n");
  memo->Append("C:\\Données\n");
  EXPECT_TRUE(memoEvents.Texts.empty());
  ASSERT_EQ(memo->LineCount(), 4);  // the empty last line counts here
  EXPECT_EQ(memo->Line(1), "C:\\R&D");
  EXPECT_EQ(memo->Line(2), "C:\\Données");
  // Positions count a line break as one: 7 is the start of the second line.
  memo->SetSelStart(7);
  EXPECT_EQ(memo->SelStart(), 7);
  memo->SetSelStart(9);
  EXPECT_EQ(memo->SelStart(), 9);
  memo->SetSelStart(1000);  // clamped to the end
  EXPECT_EQ(memo->SelStart(), 7 + 7 + 11);
  memo->SetFocus();
  ::SendMessageW(::GetFocus(), WM_CHAR, L'x', 1);
  EXPECT_GE(memoEvents.UserInputs, 1);
  ASSERT_EQ(memoEvents.Texts.size(), 1u);
  EXPECT_EQ(memoEvents.Texts[0], "C:\\A b\nC:\\R&D\nC:\\Données\nx");
  // Scroll bars remade the control; its text stays.
  memo->SetScrollBars(true, true);
  EXPECT_EQ(memo->Line(3), "x");
  memo->Clear();
  EXPECT_EQ(memo->LineCount(), 1);
  EXPECT_EQ(memoEvents.Texts.size(), 1u);
}

// Files dropped from the desktop, as the shell hands them over (DROPFILES, UTF-16), go in
// at the caret one a line; pasted text goes in too. Both tell the control first.
TEST_F(Win32PeersTest, AMemoTakesDroppedFilesAndPastedText) {
  Recorder events;
  auto memo = backend::CreateMemoPeer(events);
  memo->SetParent(form.get());
  memo->SetBounds({10, 10, 300, 200});
  memo->SetVisible(true);
  HWND edit = win32::PeerControl(memo.get());
  ASSERT_NE(edit, nullptr);

  const std::wstring files = std::wstring(L"C:\\Program Files\\R&D") + L'\0' + L"C:\\Données" + L'\0' + L'\0';
  HGLOBAL drop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + files.size() * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(::GlobalLock(drop));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), files.data(), files.size() * sizeof(wchar_t));
  ::GlobalUnlock(drop);
  ::SendMessageW(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(events.UserInputs, 1);
  ASSERT_EQ(memo->LineCount(), 3);
  EXPECT_EQ(memo->Line(0), "C:\\Program Files\\R&D");
  EXPECT_EQ(memo->Line(1), "C:\\Données");
  ASSERT_FALSE(events.Texts.empty());
  EXPECT_EQ(events.Texts.back(), "C:\\Program Files\\R&D\nC:\\Données\n");

  ASSERT_TRUE(::OpenClipboard(edit));
  ::EmptyClipboard();
  const std::wstring pasted = L"C:\\Temp\\ä";
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::memcpy(::GlobalLock(text), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
  ::GlobalUnlock(text);
  ::SetClipboardData(CF_UNICODETEXT, text);
  ::CloseClipboard();
  ::SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(events.UserInputs, 2);
  EXPECT_EQ(memo->Line(2), "C:\\Temp\\ä");
  EXPECT_EQ(events.Texts.back(), "C:\\Program Files\\R&D\nC:\\Données\nC:\\Temp\\ä");
}

// The drag outline's surface over a form and its children: the dotted rectangle inverts
// every other pixel of its frame, a second one restores them, and what was drawn goes with
// the surface.
TEST_F(Win32PeersTest, TheDrawingSurfaceOverAFormInvertsAndRestores) {
  Recorder events;
  auto painted = TealPeer(events, {20, 20, 220, 120});
  ::UpdateWindow(win32::PeerWindow(painted.get()));
  ASSERT_GT(events.Paints, 0);
  {
    auto surface = backend::CreateSurfacePeer(form.get());
    const TRect bounds = surface->Bounds();
    EXPECT_EQ(bounds.Width(), 400);
    EXPECT_EQ(bounds.Height(), 300);
    EXPECT_EQ(surface->Pixel(50, 50), ColorToRGB(clTeal));  // over the child
    surface->DrawFocusRect({40, 40, 140, 60});
    EXPECT_NE(surface->Pixel(40, 40), surface->OriginalPixel(40, 40));
    EXPECT_EQ(surface->Pixel(40, 40), ColorToRGB(clTeal) ^ 0xFFFFFF);
    EXPECT_EQ(surface->OriginalPixel(40, 40), ColorToRGB(clTeal));
    EXPECT_EQ(surface->Pixel(50, 50), ColorToRGB(clTeal));  // inside the frame: as it was
    // The screen shows the outline.
    int w = 0, h = 0;
    std::vector<TPixel> shown = win32::ShownPixels(win32::PeerWindow(painted.get()), w, h);
    EXPECT_EQ(ColorOfPixel(shown[std::size_t(20) * w + 20]), ColorToRGB(clTeal) ^ 0xFFFFFF);
    surface->DrawFocusRect({40, 40, 140, 60});
    EXPECT_EQ(surface->Pixel(40, 40), ColorToRGB(clTeal));
    surface->DrawFocusRect({60, 60, 120, 90});
  }
  ProcessPendingMessages();
  int w = 0, h = 0;
  std::vector<TPixel> shown = win32::ShownPixels(win32::PeerWindow(painted.get()), w, h);
  EXPECT_EQ(ColorOfPixel(shown[std::size_t(40) * w + 40]), ColorToRGB(clTeal));  // gone with the surface
}

TEST_F(Win32PeersTest, CheckBoxesReportEveryChangeAndTheStatusBarShowsItsText) {
  Recorder events;
  auto box = backend::CreateCheckBoxPeer(events);
  box->SetParent(form.get());
  box->SetBounds({10, 10, 200, 30});
  box->SetText("&Use tallow");
  box->SetVisible(true);
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(events.Clicks, 1);
  box->SetChecked(true);  // no change, no report
  EXPECT_EQ(events.Clicks, 1);

  Recorder barEvents;
  auto bar = backend::CreateStatusBarPeer(barEvents);
  bar->SetParent(form.get());
  bar->SetBounds({0, 277, 400, 300});
  bar->SetVisible(true);
  bar->SetSimpleText("Harvesting 1 of 2: C:\\R&D");
  EXPECT_EQ(bar->SimpleText(), "Harvesting 1 of 2: C:\\R&D");
}

TEST_F(Win32PeersTest, ALabelExtentAndATransparentLabelOverAPaintedParent) {
  Recorder panelEvents;
  auto panel = TealPeer(panelEvents, {0, 0, 200, 100});
  Recorder labelEvents;
  auto label = backend::CreateLabelPeer(labelEvents);
  label->SetParent(panel.get());
  label->SetTransparent(true);
  label->SetText("&Directories");
  const TPoint extent = label->TextExtent("&Directories");
  EXPECT_GT(extent.X, 20);
  EXPECT_GT(extent.Y, 5);
  EXPECT_LT(extent.X, label->TextExtent("&Directories and more").X);
  label->SetBounds({10, 10, 10 + extent.X, 10 + extent.Y});
  label->SetVisible(true);
  ASSERT_TRUE(SpinUntil([&] { return panelEvents.Paints > 0; }));
  const TPoint corner = label->ClientToScreen({extent.X - 1, 0});
  HDC screen = ::GetDC(nullptr);
  // The panel's colour shows through around the glyphs.
  const bool through = SpinUntil([&] { return ::GetPixel(screen, corner.X, corner.Y) == 0x808000; });
  ::ReleaseDC(nullptr, screen);
  EXPECT_TRUE(through);
}

}  // namespace
