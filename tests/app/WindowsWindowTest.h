#pragma once
// The main window under wine, as a Windows user drives it: its settings under the test
// program's own key in the (wine) registry, removed before and after; the dialogs answered
// through the toolkit's hook; keys, characters and clicks sent to the real windows (the
// EDIT and BUTTON controls, the HMENU of the menu bar) that the Win32 peers show.
#include <gtest/gtest.h>

#include "toolkit/win32/Windows.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main.h"
#include "platform/CurrentFolder.h"
#include "platform/windows/Text.h"
#include "tests/common/SpinUntil.h"
#include "tests/common/TempFolder.h"
#include "toolkit/Dialogs.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/win32/Win32Peers.h"
#include "toolkit/win32/Win32Window.h"

namespace window_test {

// Spins the message loop until done() holds, for 20 s at the most; whether it held.
inline bool SpinUntil(const std::function<bool()>& done) {
  return testing_support::SpinUntil(done, std::chrono::seconds(20));
}

// The registry key of the window's settings: the test program's base name and the form's.
inline std::wstring SettingsKey() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.rfind(L'.'));
  return L"SOFTWARE\\Zirvane\\" + name;
}

inline HWND WindowOf(TControl* control) { return tk::win32::PeerWindow(control->Peer()); }
inline HWND ControlOf(TControl* control) { return tk::win32::PeerControl(control->Peer()); }

class WindowTest : public testing::Test {
 protected:
  WindowTest() : startFolder_(platform::CurrentFolder()) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey().c_str());
    SetDialogHook([this](const TDialogInfo& info) {
      dialogs.push_back(info);
      return answer ? answer(info) : mrOk;
    });
  }
  ~WindowTest() override {
    window.reset();
    SetDialogHook(nullptr);
    platform::SetCurrentFolder(startFolder_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey().c_str());
  }

  // Creates the window (FormCreate runs) and shows it.
  TQuarnelForm& Start() {
    window = std::make_unique<TQuarnelForm>();
    window->ShowForm();
    EXPECT_TRUE(SpinUntil([&] { return ::IsWindowVisible(Form()) != FALSE; }));
    ::SetForegroundWindow(Form());
    ProcessPendingMessages();
    return *window;
  }
  // Closes the window through File > Exit and destroys it.
  void Exit() {
    ChooseMenu({"&File", "E&xit"});
    EXPECT_TRUE(SpinUntil([&] { return !::IsWindowVisible(Form()); }));
    window.reset();
  }
  void Restart() {
    Exit();
    Start();
  }
  HWND Form() const { return WindowOf(window.get()); }

  // The text of a menu entry as the menu bar shows it, up to its shortcut.
  static std::string MenuText(HMENU menu, int position) {
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    std::wstring w = text;
    return platform::windows::Utf8(w.substr(0, w.find(L'\t')));
  }
  // The submenu or item of the form's menu bar reached through the captions.
  bool FindMenu(const std::vector<std::string>& captions, HMENU& menu, int& position) const {
    menu = ::GetMenu(Form());
    for (std::size_t level = 0; level < captions.size(); ++level) {
      position = -1;
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        if (MenuText(menu, i) == captions[level]) position = i;
      if (position < 0) return false;
      if (level + 1 < captions.size()) menu = ::GetSubMenu(menu, position);
      if (!menu) return false;
    }
    return true;
  }
  // Chooses an item through the menu bar's entries, as a click on it does: its command
  // goes to the window (nothing when it is disabled).
  void ChooseMenu(const std::vector<std::string>& captions) {
    HMENU menu = nullptr;
    int position = -1;
    ASSERT_TRUE(FindMenu(captions, menu, position)) << captions.back();
    if (::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return;
    ::SendMessageW(Form(), WM_COMMAND, MAKEWPARAM(::GetMenuItemID(menu, position), 0), 0);
  }
  UINT MenuState(const std::vector<std::string>& captions) const {
    HMENU menu = nullptr;
    int position = -1;
    if (!FindMenu(captions, menu, position)) return ~0u;
    return ::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  }

  // Types a text into a field over what it held (select all, then the characters).
  static void Type(TControl* field, const std::string& text) {
    HWND edit = ControlOf(field);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    if (text.empty()) ::SendMessageW(edit, WM_CLEAR, 0, 0);
    for (wchar_t c : platform::windows::Wide(text)) ::SendMessageW(edit, WM_CHAR, c == L'\n' ? L'\r' : c, 1);
  }
  // Types the folders into the folder list, one a line, in place of what it held.
  void SetFolders(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += folder + "\n";
    Type(window->DirPath, text);
  }
  // A click on a button, or a check box.
  static void Click(TControl* button) { ::SendMessageW(ControlOf(button), BM_CLICK, 0, 0); }
  // A key pressed where the keyboard focus is, through the message loop (accelerators
  // and the dialog keys included).
  void PressKey(WPARAM key) {
    HWND focus = ::GetFocus();
    ::PostMessageW(focus ? focus : Form(), WM_KEYDOWN, key, 1);
    ::PostMessageW(focus ? focus : Form(), WM_KEYUP, key, 0xC0000001);
    ProcessPendingMessages();
  }
  // The colour the screen shows inside a field, right of its text.
  static TColor ShownColour(TControl* field) {
    HWND edit = ControlOf(field);
    ::RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT r;
    ::GetClientRect(edit, &r);
    HDC dc = ::GetDC(edit);
    const COLORREF c = ::GetPixel(dc, r.right - 3, r.bottom / 2);
    ::ReleaseDC(edit, dc);
    return static_cast<TColor>(c);
  }

  std::unique_ptr<TQuarnelForm> window;
  std::vector<TDialogInfo> dialogs;
  std::function<int(const TDialogInfo&)> answer;

 private:
  std::string startFolder_;
};

}  // namespace window_test
