// The Win32 backend's windows under wine, on a display: a painted window shows the
// picture the shared rasteriser drew, the EDIT, BUTTON and comctl32 controls take and give
// UTF-8 text, menus and accelerators come from menu data, and a form's size limits and
// close answer hold.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/SpinUntil.h"
#include "toolkit/Graphics.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/win32/Win32Window.h"

namespace {

using namespace tk::win32;

using testing_support::SpinUntil;

// A handler made of a function; the messages it leaves go on.
class Handler : public TMessageHandler {
 public:
  // While this is empty HandleMessage answers false. The fixture's form is created and shown in
  // that state, as each test sets its function later.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> On;
  bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    return On && On(window, message, wParam, lParam, result);
  }
};

// A shown form with a handler, destroyed at the end of the test.
class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = CreateFormWindow(&formHandler, "Fenster ä", 40, 40, 400, 300);
    ASSERT_NE(form, nullptr) << "no window: is there a display (DISPLAY) for wine?";
    ::ShowWindow(form, SW_SHOWNORMAL);
    ::UpdateWindow(form);
  }
  // A test may have destroyed the form itself, as the closing test does, so the handle is checked
  // first. Draining the queue keeps this window's messages from reaching the next test.
  void TearDown() override {
    if (::IsWindow(form)) ::DestroyWindow(form);
    ProcessPendingMessages();
  }
  Handler formHandler;
  HWND form = nullptr;
};

// The shapes of a control's picture, drawn by the shared rasteriser.
void DrawScene(TCanvas& canvas) {
  // Both the window's picture and the expected bitmap come from this one scene, so a change here
  // changes both sides of the comparison. The pixel at (45, 25), which the paint test waits for,
  // must stay yellow.
  canvas.Brush.Color = 0x3080C0;
  canvas.Pen.Color = clNavy;
  canvas.Rectangle(2, 2, 40, 30);
  canvas.Brush.Color = clYellow;
  canvas.Ellipse(20, 10, 70, 45);
  canvas.Pen.Color = clRed;
  canvas.MoveTo(0, 47);
  canvas.LineTo(79, 0);
  canvas.DrawFocusRect({5, 35, 60, 48});
}

TEST_F(Win32WindowTest, APaintedWindowShowsThePictureTheRasteriserDrew) {
  constexpr int w = 80, h = 50;
  // Declared outside the handler, so one picture serves every paint, the one after the resize
  // included.
  TDibPicture picture;
  int paints = 0;
  Handler control;
  control.On = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_ERASEBKGND) {
      // Answering 1 says the background is done, so the system does not erase it. The background
      // comes from the clBtnFace handed to PaintWindow instead.
      result = 1;
      return true;
    }
    if (message != WM_PAINT) return false;
    ++paints;
    PaintWindow(window, picture, clBtnFace, [](const TPixelView& view) {
      TCanvas canvas(view);
      DrawScene(canvas);
    });
    result = 0;
    return true;
  };
  HWND child = CreatePaintedWindow(form, &control, 10, 10, w, h);
  ASSERT_NE(child, nullptr);
  ::UpdateWindow(child);
  ASSERT_TRUE(SpinUntil([&] { return paints > 0; }));

  // The reference is drawn in memory over the same clBtnFace, since the scene leaves part of the
  // 80 by 50 area uncovered.
  TBitmap expected;
  expected.SetSize(w, h);
  expected.Canvas().Brush.Color = clBtnFace;
  expected.Canvas().FillRect({0, 0, w, h});
  DrawScene(expected.Canvas());

  int sw = 0, sh = 0;
  std::vector<TPixel> shown;
  // What the screen shows once the paint has reached it.
  ASSERT_TRUE(SpinUntil([&] {
    shown = ShownPixels(child, sw, sh);
    // The ellipse spans 20 to 70 and 10 to 45, so (45, 25) lies near its centre. The red line
    // passes x = 45 at about y = 20 and the focus rectangle starts at y = 35, so neither covers
    // it. Yellow there means that the scene has arrived and not just the background.
    return sw == w && sh == h && shown[std::size_t(25) * w + 45] == (PixelOf(clYellow));
  })) << "the window never showed its picture";
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ColorOfPixel(shown[std::size_t(y) * w + x]) != expected.PixelAt(x, y)) ++differing;
  // No tolerance: each of the 4000 pixels has to match the reference.
  EXPECT_EQ(differing, 0);

  // A repaint after a resize draws the new size from the start.
  ::SetWindowPos(child, nullptr, 0, 0, w + 30, h + 20, SWP_NOMOVE | SWP_NOZORDER);
  ::InvalidateRect(child, nullptr, FALSE);
  // Read before UpdateWindow, which sends WM_PAINT straight to the handler. Read after it, the
  // count could already include the repaint and the wait would fail.
  const int before = paints;
  ::UpdateWindow(child);
  ASSERT_TRUE(SpinUntil([&] { return paints > before; }));
  shown = ShownPixels(child, sw, sh);
  ASSERT_EQ(sw, w + 30);
  // The last pixel is (109, 69) in the 110 by 70 window, outside the old 80 by 50 picture, so a
  // picture kept at its old size could not supply it.
  EXPECT_EQ(ColorOfPixel(shown[std::size_t(sh - 1) * sw + sw - 1]), ColorToRGB(clBtnFace));
}

TEST_F(Win32WindowTest, AMemoAppendsManyLinesAndKeepsItsCaretWhereSet) {
  HWND memo = CreateEdit(form, TEditKind::Memo, 10, false, true);
  ::MoveWindow(memo, 0, 0, 300, 200, TRUE);
  std::string text;
  // The lines come to 48890 characters, more than the 32767 an EDIT control accepts from typing by
  // default. Text cut off at that limit would fail the line count and the comparison below.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  AppendEditText(memo, text);
  AppendEditText(memo, "C:\\Temp\\Ordner ä & ü\n");
  // A text that ends in a line break has an empty last line for the control.
  EXPECT_EQ(EditLineCount(memo), 5002);
  EXPECT_EQ(EditLine(memo, 0), "line 0");
  EXPECT_EQ(EditLine(memo, 4999), "line 4999");
  EXPECT_EQ(EditLine(memo, 5000), "C:\\Temp\\Ordner ä & ü");
  EXPECT_EQ(EditLine(memo, 5001), "");
  // The control breaks lines with "\r\n", but the text comes back with the "\n" it was given.
  EXPECT_EQ(EditText(memo), text + "C:\\Temp\\Ordner ä & ü\n");
  // The caret counts "\r\n" as two.
  SetEditSelStart(memo, 8);
  EXPECT_EQ(EditSelStart(memo), 8);
  SetEditText(memo, "a\nb");
  EXPECT_EQ(EditLineCount(memo), 2);
  EXPECT_EQ(EditText(memo), "a\nb");
}

TEST_F(Win32WindowTest, TypingIntoAnEditChangesItAndTellsTheParent) {
  int changes = 0;
  formHandler.On = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    // A control reports to its parent through WM_COMMAND, with its id in the low word and the
    // notification in the high word. Returning false below leaves the message to its usual
    // handling.
    if (message == WM_COMMAND && LOWORD(wParam) == 11 && HIWORD(wParam) == EN_CHANGE) ++changes;
    return false;
  };
  HWND edit = CreateEdit(form, TEditKind::SingleLine, 11);
  ::MoveWindow(edit, 0, 0, 200, 24, TRUE);
  ::SetFocus(edit);
  // SendMessageW returns only after the edit has handled the character and told the parent, so the
  // count can be checked without pumping messages. Five characters make five changes.
  for (wchar_t c : std::wstring(L"C:\\ä&")) ::SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(EditText(edit), "C:\\ä&");
  EXPECT_EQ(changes, 5);
  SetReadOnly(edit, true);
  ::SendMessageW(edit, WM_CHAR, L'x', 1);
  EXPECT_EQ(EditText(edit), "C:\\ä&");
  // The field's colour is the parent's answer to WM_CTLCOLOREDIT.
  HDC dc = ::GetDC(edit);
  // The answer to WM_CTLCOLOREDIT has two parts: the brush returned fills the field, and the
  // background colour set in the DC goes behind the glyphs. Both have to be yellow or the text
  // would stand on a differently coloured strip.
  const auto brush = reinterpret_cast<HBRUSH>(FieldColours(dc, clYellow, clWindowText));
  LOGBRUSH lb{};
  ::GetObjectW(brush, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(clYellow));
  EXPECT_EQ(::GetBkColor(dc), static_cast<COLORREF>(clYellow));
  ::ReleaseDC(edit, dc);
}

TEST_F(Win32WindowTest, ButtonsStatusBarHintsFontsAndCapture) {
  int clicks = 0;
  formHandler.On = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    if (message == WM_COMMAND && LOWORD(wParam) == 12 && HIWORD(wParam) == BN_CLICKED) ++clicks;
    return false;
  };
  HWND box = CreateButton(form, TButtonKind::CheckBox, 12, "&Use tallow ä");
  ::MoveWindow(box, 0, 0, 150, 20, TRUE);
  EXPECT_EQ(WindowText(box), "&Use tallow ä");
  EXPECT_FALSE(Checked(box));
  ::SendMessageW(box, BM_CLICK, 0, 0);
  // The handler only counts, so the box has changed its own mark on the click.
  EXPECT_TRUE(Checked(box));
  EXPECT_EQ(clicks, 1);
  SetChecked(box, false);
  EXPECT_FALSE(Checked(box));

  HWND bar = CreateStatusBar(form, 13);
  ASSERT_NE(bar, nullptr);
  SetStatusText(bar, "Harvesting 2 of 3: C:\\Ordner ä");
  EXPECT_EQ(StatusText(bar), "Harvesting 2 of 3: C:\\Ordner ä");
  // It keeps the place the toolkit gives it.
  ::MoveWindow(bar, 0, 200, 350, 22, TRUE);
  // By default a comctl32 status bar lays itself along its parent's bottom edge and picks its own
  // height. Getting back exactly 350 by 22 shows that MoveWindow's size held.
  RECT barRect;
  ::GetClientRect(bar, &barRect);
  EXPECT_EQ(barRect.right, 350);
  EXPECT_EQ(barRect.bottom, 22);

  THints hints;
  // Hints are kept by window: a second Set for the same box replaces the text and leaves the count
  // at 1, and the last one removes the entry.
  hints.Set(box, "Harvest with tallow ä");
  EXPECT_EQ(hints.Count(), 1);
  EXPECT_EQ(hints.Hint(box), "Harvest with tallow ä");
  hints.Set(box, "another");
  EXPECT_EQ(hints.Count(), 1);
  EXPECT_EQ(hints.Hint(box), "another");
  hints.Set(box, "");
  EXPECT_EQ(hints.Count(), 0);

  TFont font;
  font.Name = "Tahoma";
  // A negative height in a LOGFONT is the character height without internal leading, so the sign
  // has to reach lfHeight unchanged.
  font.Height = -13;
  font.Style = fsBold | fsItalic;
  HFONT handle = FontHandle(font);
  // Equal fonts share one handle, so a caller must not delete it: other controls may still be
  // using it.
  EXPECT_EQ(FontHandle(font), handle);  // made once
  LOGFONTW lf{};
  ASSERT_EQ(::GetObjectW(handle, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfItalic);
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
  SetFont(box, font);
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)), handle);

  ::SetCapture(box);
  EXPECT_EQ(::GetCapture(), box);
  ::ReleaseCapture();
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(Win32Menu, ShortCutTextsBecomeAccelerators) {
  struct Case {
    const char* Keys;
    bool Valid;
    BYTE Virt;
    // With FVIRTKEY this is a virtual key code, which for a letter equals its upper-case ASCII
    // code. FCONTROL, FSHIFT and FALT count only together with FVIRTKEY.
    WORD Key;
  } cases[] = {
      {"Esc", true, FVIRTKEY, VK_ESCAPE},
      {"Ctrl+S", true, FVIRTKEY | FCONTROL, 'S'},
      {"Ctrl+Shift+F12", true, FVIRTKEY | FCONTROL | FSHIFT, VK_F12},
      {"Alt+Del", true, FVIRTKEY | FALT, VK_DELETE},
      {"F1", true, FVIRTKEY, VK_F1},
      {"Ctrl++", false, 0, 0},
      {"Hyper+A", false, 0, 0},
      {"F25", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    ACCEL accel;
    EXPECT_EQ(ParseShortCut(c.Keys, accel), c.Valid) << c.Keys;
    // For a refused text only the return value is checked, as accel starts out uninitialised.
    // "Ctrl++" names no key after its last plus, and the function keys end at F24.
    if (!c.Valid) continue;
    EXPECT_EQ(accel.fVirt, c.Virt) << c.Keys;
    EXPECT_EQ(accel.key, c.Key) << c.Keys;
  }
}

// Separators and the heads of submenus keep id 0, as neither sends a command.
TMenuEntry Entry(const char* caption, const char* shortCut = "", bool enabled = true, bool checked = false,
                 UINT id = 0) {
  TMenuEntry e;
  e.Caption = caption;
  e.ShortCut = shortCut;
  e.Enabled = enabled;
  e.Checked = checked;
  e.Id = id;
  return e;
}

std::vector<TMenuEntry> QuarnelMenu() {
  TMenuEntry file = Entry("&File");
  // The four entries cover a checked item, a separator, a grayed item with a shortcut and a plain
  // one. The tests below rely on their positions and ids.
  file.Items = {Entry("Use &Whole Folder Names", "", true, true, 101), Entry("-"),
                Entry("&Stop Harvest", "Esc", false, false, 102), Entry("E&xit", "", true, false, 103)};
  TMenuEntry help = Entry("&Help");
  help.Items = {Entry("&Read Me", "F1", true, false, 104), Entry("&About", "", true, false, 105)};
  return {file, help};
}

// The message is built by hand and never queued. TranslateAcceleratorW needs only its fields and
// reads Ctrl, Shift and Alt from the keyboard state.
MSG KeyDown(HWND window, WPARAM key) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  msg.lParam = 1;
  return msg;
}

// Looked up by position, since separators and submenu heads have no id of their own to ask for.
// The zeroed buffer gives an empty string if the call fails.
std::wstring MenuString(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  ::GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

TEST_F(Win32WindowTest, AMenuBarFromMenuDataWithAccessKeysAndAccelerators) {
  const std::vector<TMenuEntry> entries = QuarnelMenu();
  HMENU bar = BuildMenu(entries, true);
  // From here the menu belongs to the form and is destroyed with it, so the test does not free it.
  ASSERT_TRUE(::SetMenu(form, bar));
  ASSERT_EQ(::GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuString(bar, 0), L"&File");
  HMENU file = ::GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(::GetMenuItemCount(file), 4);
  EXPECT_EQ(::GetMenuState(file, 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(::GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  // The shortcut follows a tab, which makes the system set it in a column of its own.
  EXPECT_EQ(MenuString(file, 2), L"&Stop Harvest\tEsc");
  EXPECT_EQ(::GetMenuState(file, 2, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(::GetMenuItemID(file, 3), 103u);

  // Escape, through the accelerators, chooses Stop Harvest; F1 Read Me.
  std::vector<WORD> commands;
  formHandler.On = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    // A high word of 1 marks a command from an accelerator; one chosen from the menu has 0.
    if (message == WM_COMMAND && HIWORD(wParam) == 1) commands.push_back(LOWORD(wParam));
    return false;
  };
  HACCEL accelerators = BuildAccelerators(entries);
  ASSERT_NE(accelerators, nullptr);
  for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_F1), WPARAM('Q')}) {
    MSG msg = KeyDown(form, key);
    // A 0 is noted when no accelerator matched. Escape matches but its item is grayed, so it adds
    // neither a command nor a 0; F1 adds 104 and Q adds 0, which gives {104, 0}.
    if (!::TranslateAcceleratorW(form, accelerators, &msg)) commands.push_back(0);
  }
  ::DestroyAcceleratorTable(accelerators);
  // A grayed item's accelerator sends nothing, as the system gives it.
  EXPECT_EQ(commands, (std::vector<WORD>{104, 0}));
  ::EnableMenuItem(file, 102, MF_BYCOMMAND | MF_ENABLED);
  // The entries still call Stop Harvest disabled, yet Escape now sends 102. The table therefore
  // holds disabled entries too, and the state of the menu on the form decides.
  accelerators = BuildAccelerators(entries);
  commands.clear();
  MSG msg = KeyDown(form, VK_ESCAPE);
  ::TranslateAcceleratorW(form, accelerators, &msg);
  ::DestroyAcceleratorTable(accelerators);
  EXPECT_EQ(commands, (std::vector<WORD>{102}));
}

TEST_F(Win32WindowTest, AFormKeepsItsSizeLimitsAndAsksBeforeClosing) {
  bool mayClose = false;
  int asked = 0;
  formHandler.On = [&](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message == WM_GETMINMAXINFO) {
      // The system reads the limits back from the structure behind lParam. A 0 sets no limit: the
      // height of 400 below passes, while a width of 900 is cut to 700.
      ApplySizeLimits(*reinterpret_cast<MINMAXINFO*>(lParam), 300, 220, 700, 0);
      result = 0;
      return true;
    }
    if (message == WM_CLOSE) {
      ++asked;
      // The default handling of WM_CLOSE destroys the window. Claiming the message without doing
      // so is what keeps the form open.
      if (mayClose) ::DestroyWindow(window);
      result = 0;
      return true;
    }
    return false;
  };
  struct Case {
    int W, H, ExpectW, ExpectH;
  } cases[] = {{100, 100, 300, 220}, {500, 400, 500, 400}, {900, 300, 700, 300}};
  for (const Case& c : cases) {
    ::SetWindowPos(form, nullptr, 0, 0, c.W, c.H, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    ::GetWindowRect(form, &r);
    // GetWindowRect measures the whole window with its frame, the same size that SetWindowPos and
    // the limits work on.
    EXPECT_EQ(r.right - r.left, c.ExpectW) << c.W << "x" << c.H;
    EXPECT_EQ(r.bottom - r.top, c.ExpectH) << c.W << "x" << c.H;
  }
  ::SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(form));
  mayClose = true;
  ::SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(form));
  EXPECT_EQ(asked, 2);
}

}  // namespace
