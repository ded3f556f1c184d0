// The window under wine: QuarnelGui's form over the Win32 peers, driven through its real
// windows. The designed window with its menu bar and status bar, the fields' validation
// colours as the screen shows them, Find Directories over C:\ folders with a blank, an
// "&" and a non-ASCII letter, a harvest with the shipped tallow.exe (its summary, the
// completion message answered through the dialog hook, the status bar), Stop Harvest by
// Escape, the menu's settings, the window's place and fields kept in the registry across
// a restart, and the error box of a handler that fails. tests/windows/window_harvest_wixl.sh
// builds the installer of the harvest's fragments with wixl.
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "harvest/RunStatus.h"
#include "harvest/Summary.h"
#include "tests/app/WindowsWindowTest.h"
#include "toolkit/Timer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::ControlOf;
using window_test::SettingsKey;
using window_test::SpinUntil;
using window_test::WindowOf;
using window_test::WindowTest;

const std::regex RunningPattern("Folder ([0-9]+) of ([0-9]+): (.+), ([0-9,]+) lines?, 0:([0-9]{2})");

std::string FolderName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// A project folder "Wix Project" with Product.wxs and the source Src: "Two Words" (a nested
// folder), "R&D" and "Données". With QUARNEL_WINDOW_PROJECT set (the wixl script sets it),
// the project is that folder and stays for the script.
class WindowsWindowTest : public WindowTest {
 protected:
  WindowsWindowTest() {
    const char* kept = std::getenv("QUARNEL_WINDOW_PROJECT");
    project = kept && *kept ? std::string(kept) : base / "Wix Project";
    projectFile = project + "\\Product.wxs";
    source = project + "\\Src";
    fs::create_directories(platform::NativePath(source + "\\Two Words\\bin"));
    fs::create_directories(platform::NativePath(source + "\\R&D"));
    fs::create_directories(platform::NativePath(source + "\\Données"));
    WriteFile(source + "\\Two Words\\readme.txt", "r");
    WriteFile(source + "\\Two Words\\bin\\tool one.exe", "t");
    WriteFile(source + "\\R&D\\notes & plans.txt", "n");
    WriteFile(source + "\\Données\\été.txt", "e");
    WriteFile(projectFile, "");
    for (const char* name : {"Two Words", "R&D", "Données"}) folders.insert(source + "\\" + name);
    answer = [this](const TDialogInfo& info) {
      if (info.Kind != TMsgDlgType::mtConfirmation) statusAtMessage = window->StatusBar1->SimpleText();
      return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk;
    };
  }
  TQuarnelForm& StartOnProject() {
    TQuarnelForm& w = Start();
    Type(w.EditWXSPathFile, projectFile);
    Type(w.EditRipBasePath, source);
    return w;
  }
  // Clicks "Quarnel Tallow": the run goes on within the click, and watcher looks at the
  // window every 20 ms of it.
  void Harvest(const std::function<void()>& watcher = {}) {
    dialogs.clear();
    TTimer watch;
    watch.SetInterval(20);
    watch.OnTimer = [&](TObject*) {
      if (watcher) watcher();
    };
    Click(window->ButtonTallow);
  }
  std::string Fragment(const std::string& name) const { return project + "\\fragment_" + name + ".wxs"; }

  TempFolder base;
  std::string project, projectFile, source;
  std::set<std::string> folders;
  std::string statusAtMessage;
};

TEST_F(WindowsWindowTest, StartsAsDesignedWithItsMenuBarAndStatusBar) {
  TQuarnelForm& w = Start();
  HWND form = Form();
  wchar_t title[128] = {};
  ::GetWindowTextW(form, title, 128);
  EXPECT_STREQ(title, L"Quarnel for WiX");
  EXPECT_EQ(w.BoundsRect(), Rect(131, 101, 131 + 593, 101 + 599));
  // The bounds hold the menu bar and the client area, under the frame.
  RECT client;
  ::GetClientRect(form, &client);
  POINT origin{0, 0};
  ::ClientToScreen(form, &origin);
  const int menuBar = w.Height() - client.bottom;
  EXPECT_GT(menuBar, 10);
  EXPECT_EQ(origin.x, 131);
  EXPECT_EQ(origin.y - menuBar, 101);
  EXPECT_EQ(client.right, 593);

  HMENU bar = ::GetMenu(form);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(::GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "&File");
  EXPECT_EQ(MenuText(bar, 1), "&Help");
  // The File menu shows the menu's items, separators as lines, in their order.
  HMENU file = ::GetSubMenu(bar, 0);
  std::vector<std::string> items, designed;
  for (int i = 0; i < ::GetMenuItemCount(file); ++i) items.push_back(MenuText(file, i));
  for (int i = 0; i < w.File1->Count(); ++i)
    designed.push_back(w.File1->Items(i)->IsLine() ? "" : w.File1->Items(i)->Caption());
  EXPECT_EQ(items, designed);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front(), "Use &Whole Folder Names");
  EXPECT_EQ(items[items.size() - 2], "S&top Harvest");
  EXPECT_EQ(items.back(), "E&xit");
  wchar_t stop[64] = {};
  ::GetMenuStringW(file, static_cast<UINT>(items.size() - 2), stop, 64, MF_BYPOSITION);
  EXPECT_STREQ(stop, L"S&top Harvest\tEsc");
  EXPECT_TRUE(MenuState({"&File", "S&top Harvest"}) & MF_GRAYED);
  EXPECT_TRUE(MenuState({"&File", ""}) & MF_SEPARATOR);
  HMENU help = ::GetSubMenu(bar, 1);
  EXPECT_EQ(MenuText(help, 0), "Get started \"Read Me\"");
  EXPECT_EQ(MenuText(help, 2), "&About");

  // The status bar is comctl32's, along the bottom of the client area.
  wchar_t cls[64] = {};
  HWND status = ControlOf(w.StatusBar1);
  ::GetClassNameW(status, cls, 64);
  EXPECT_STREQ(cls, STATUSCLASSNAMEW);
  RECT sr;
  ::GetWindowRect(status, &sr);
  EXPECT_EQ(sr.bottom, origin.y + client.bottom);
  EXPECT_EQ(w.StatusBar1->SimpleText(), "");
  // The fields are EDIT controls with the designed texts.
  ::GetClassNameW(ControlOf(w.EditWXSPathFile), cls, 64);
  EXPECT_STREQ(cls, L"Edit");
  EXPECT_EQ(tk::win32::WindowText(ControlOf(w.EditFreqPrepend)), "fragment_");
}

// Tab through the dialog keys of the message loop: the progress memo, then the holder's
// panels with their controls in their tab order, and round again.
TEST_F(WindowsWindowTest, TabVisitsTheProgressMemoThenTheHolderPanelsInTheirOrder) {
  TQuarnelForm& w = Start();
  const std::vector<TControl*> order = {w.MemoTallow,      w.EditWXSPathFile, w.EditRipBasePath,
                                        w.EditFreqPrepend, w.Edit1,           w.ButtonLoadBasePathsToFragment,
                                        w.DirPath,         w.ButtonTallow,    w.EditTallow,
                                        w.UICheckBox,      w.MemoTallow};
  // The window starts with the first stop focused.
  EXPECT_EQ(::GetFocus(), ControlOf(order.front()));
  ::SetFocus(ControlOf(order.front()));
  for (std::size_t i = 1; i < order.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), ControlOf(order[i]))
        << "after " << order[i - 1]->Name() << " expected " << order[i]->Name();
  }
  EXPECT_EQ(w.MemoTallow->Lines().Count(), 0);  // no tab went into the memo
}

// The splitter dragged with the mouse (its window captures the mouse while the drag draws
// its outline on the form): the holder panel follows, never below its least height.
TEST_F(WindowsWindowTest, DraggingTheSplitterResizesTheHolderNeverBelowItsMinimum) {
  TQuarnelForm& w = Start();
  HWND splitter = WindowOf(w.Splitter1);
  auto drag = [&](int dy) {
    ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 4));
    EXPECT_EQ(::GetCapture(), splitter);
    ::SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 4 + dy));
    ::SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(20, 4 + dy));
    EXPECT_EQ(::GetCapture(), nullptr);
  };
  drag(40);
  EXPECT_EQ(w.PanelHolder->Height(), 473);
  EXPECT_EQ(w.Splitter1->Top(), w.PanelHolder->Top() + 473);
  EXPECT_EQ(w.PanelProgress->Top(), w.Splitter1->Top() + 8);
  RECT r;
  ::GetWindowRect(splitter, &r);
  POINT top{0, 0};
  ::ClientToScreen(Form(), &top);
  EXPECT_EQ(r.top - top.y, w.Splitter1->Top() - (w.Height() - w.ClientHeight()));  // the window moved too
  drag(-300);
  EXPECT_EQ(w.PanelHolder->Height(), 370);
  EXPECT_EQ(w.PanelTopSettings->Height(), 209);
  EXPECT_EQ(w.PanelTallowList->Height(), 370 - 209);
}

struct ValidationCase {
  const char* Field;
  std::string Text;  // "$" stands for the project folder
  TColor Colour;
};

TEST_F(WindowsWindowTest, FieldColoursFollowTheTypingOnScreen) {
  TQuarnelForm& w = Start();
  fs::create_directories(platform::NativePath(project + "\\Folder.wxs"));
  // The designed defaults name nothing here.
  EXPECT_EQ(ShownColour(w.EditWXSPathFile), ColorToRGB(InvalidOrange));
  EXPECT_EQ(ShownColour(w.EditRipBasePath), ColorToRGB(InvalidYellow));
  const ValidationCase cases[] = {
      {"project", "$\\Product.wxs", ValidColour},
      {"project", "$\\Folder.wxs", InvalidOrange},
      {"project", "$\\Missing.wxs", InvalidOrange},
      {"project", "", InvalidOrange},
      {"source", "$\\Src", ValidColour},
      {"source", "$\\Src\\R&D", ValidColour},
      {"source", "$\\Product.wxs", InvalidYellow},
      {"source", "$\\Src\\Données", ValidColour},
      {"prefix", "fragment_", ValidColour},
      {"prefix", "frag ment", InvalidOrange},
      {"prefix", "fr\xC3\xA9g", InvalidOrange},
      {"prefix", "AZaz09_", ValidColour},
  };
  for (const ValidationCase& c : cases) {
    std::string text = c.Text;
    if (text.starts_with("$")) text = project + text.substr(1);
    TEdit* field = std::string(c.Field) == "project"  ? w.EditWXSPathFile
                   : std::string(c.Field) == "source" ? w.EditRipBasePath
                                                      : w.EditFreqPrepend;
    Type(field, text);
    EXPECT_EQ(field->Text(), text);
    EXPECT_EQ(field->Color(), c.Colour) << c.Field << " \"" << text << '"';
    EXPECT_EQ(ShownColour(field), ColorToRGB(c.Colour)) << c.Field << " \"" << text << '"';
  }
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(WindowsWindowTest, FindDirectoriesListsTheDriveFoldersWithTheirNames) {
  TQuarnelForm& w = StartOnProject();
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> listed = w.DirPath->Lines().ToVector();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), folders);
  ASSERT_EQ(listed.size(), 3u);
  for (const std::string& folder : listed) EXPECT_EQ(folder.rfind("C:\\", 0), 0u) << folder;
  // The memo's EDIT shows them, one a line, with the caret at the start.
  HWND memo = ControlOf(w.DirPath);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tk::win32::EditLine(memo, i), listed[static_cast<std::size_t>(i)]);
  EXPECT_EQ(w.DirPath->SelStart(), 0);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(WindowsWindowTest, HarvestWithTheShippedTallowGivesFragmentsSummaryAndCompletion) {
  TQuarnelForm& w = StartOnProject();
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> listed = w.DirPath->Lines().ToVector();
  ASSERT_EQ(listed.size(), 3u);
  std::vector<std::string> seen;
  bool stopEnabledInRun = false;
  Harvest([&] {
    stopEnabledInRun = stopEnabledInRun || !(MenuState({"&File", "S&top Harvest"}) & MF_GRAYED);
    const std::string text = w.StatusBar1->SimpleText();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  });
  ASSERT_EQ(dialogs.size(), 2u) << (dialogs.empty() ? "" : dialogs.back().Message);
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(dialogs[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation);
  EXPECT_TRUE(stopEnabledInRun);
  EXPECT_TRUE(MenuState({"&File", "S&top Harvest"}) & MF_GRAYED);

  std::vector<std::string> refs;
  std::size_t components = 0;
  for (const std::string& folder : listed) {
    const std::string file = ReadFile(Fragment(FolderName(folder)));
    static const std::regex componentId("<Component Id=\"([^\"]+)\"");
    for (std::sregex_iterator it(file.begin(), file.end(), componentId), end; it != end; ++it, ++components)
      refs.push_back("      <ComponentRef Id=\"" + (*it)[1].str() + "\" />");
    EXPECT_EQ(file.find(":\\"), std::string::npos) << "an absolute source in " << folder;
  }
  EXPECT_EQ(components, 4u);
  EXPECT_EQ(*ComponentRefs, refs);
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(components));

  // The summary in the memo, as the EDIT shows it: the references, then the commands.
  const std::vector<std::string> memo = w.MemoTallow->Lines().ToVector();
  ASSERT_GT(memo.size(), refs.size() + 2);
  EXPECT_EQ(memo[0], "<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(memo[i + 1], refs[i]);
  EXPECT_EQ(memo[refs.size() + 1], "-->");
  EXPECT_NE(std::find(memo.begin(), memo.end(), "cd " + project + "\\"), memo.end());
  EXPECT_EQ(tk::win32::EditLine(ControlOf(w.MemoTallow), 1), refs[0]);

  // The status bar named each folder under way, then how the run ended.
  int folderNumber = 0;
  for (const std::string& text : seen) {
    std::smatch m;
    if (!std::regex_match(text, m, RunningPattern)) continue;
    EXPECT_GE(std::stoi(m[1]), folderNumber) << text;
    folderNumber = std::stoi(m[1]);
    EXPECT_EQ(m[2].str(), "3");
    EXPECT_EQ(m[3].str(), FolderName(listed.at(static_cast<std::size_t>(folderNumber - 1)))) << text;
  }
  EXPECT_EQ(folderNumber, 3);
  const std::string done = w.StatusBar1->SimpleText();
  EXPECT_TRUE(std::regex_match(done, std::regex("Done with 4 components in 0:[0-9]{2}"))) << done;
  EXPECT_EQ(statusAtMessage, done);
  EXPECT_EQ(tk::win32::StatusText(ControlOf(w.StatusBar1)), done);

  // For the installer that tests/windows/window_harvest_wixl.sh builds: the summary's
  // references and the fragment files.
  std::string kept;
  for (const std::string& ref : refs) kept += ref + "\n";
  WriteFile(project + "\\refs.txt", kept);
  std::string fragments;
  for (const std::string& folder : listed) fragments += "fragment_" + FolderName(folder) + ".wxs\n";
  WriteFile(project + "\\fragments.txt", fragments);
}

TEST_F(WindowsWindowTest, EscapeStopsTheRunAndDoesNothingWithoutOne) {
  TQuarnelForm& w = StartOnProject();
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> listed = w.DirPath->Lines().ToVector();
  ASSERT_EQ(listed.size(), 3u);
  ::SetFocus(ControlOf(w.EditTallow));
  PressKey(VK_ESCAPE);  // no run: nothing
  EXPECT_EQ(w.StatusBar1->SimpleText(), "");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(::IsWindowVisible(Form()));

  bool pressed = false;
  Harvest([&] {
    std::smatch m;
    const std::string text = w.StatusBar1->SimpleText();
    if (!pressed && std::regex_match(text, m, RunningPattern) && m[1] == "2") {
      pressed = true;
      ::SetFocus(ControlOf(w.MemoTallow));
      PressKey(VK_ESCAPE);
    }
  });
  ASSERT_TRUE(pressed);
  EXPECT_EQ(dialogs.size(), 1u) << dialogs.back().Message;  // the confirmation; no completion
  EXPECT_TRUE(fs::exists(platform::NativePath(Fragment(FolderName(listed[0])))));
  EXPECT_FALSE(fs::exists(platform::NativePath(Fragment(FolderName(listed[2])))));
  EXPECT_EQ(w.MemoTallow->Lines()[0], StoppedComment(2, 3, listed[1]));
  EXPECT_EQ(w.StatusBar1->SimpleText().rfind("Stopped at folder 2 of 3: " + FolderName(listed[1]) + ", after 0:", 0),
            0u)
      << w.StatusBar1->SimpleText();
  EXPECT_TRUE(w.ButtonTallow->Enabled());
  EXPECT_TRUE(::IsWindowEnabled(ControlOf(w.ButtonTallow)));
  EXPECT_TRUE(MenuState({"&File", "S&top Harvest"}) & MF_GRAYED);
}

// File > Stop Harvest during the first folder: the run ends there, nothing is written.
TEST_F(WindowsWindowTest, StopHarvestFromTheMenuEndsTheRunAtItsFolder) {
  TQuarnelForm& w = StartOnProject();
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> listed = w.DirPath->Lines().ToVector();
  ASSERT_EQ(listed.size(), 3u);
  bool chosen = false;
  Harvest([&] {
    if (!chosen && std::regex_match(w.StatusBar1->SimpleText(), RunningPattern)) {
      chosen = true;
      ChooseMenu({"&File", "S&top Harvest"});
    }
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(dialogs.size(), 1u);
  for (const std::string& folder : listed)
    EXPECT_FALSE(fs::exists(platform::NativePath(Fragment(FolderName(folder))))) << folder;
  EXPECT_EQ(w.MemoTallow->Lines()[0], StoppedComment(1, 3, listed[0]));
  EXPECT_EQ(w.StatusBar1->SimpleText().rfind("Stopped at folder 1 of 3: " + FolderName(listed[0]) + ", after 0:", 0),
            0u)
      << w.StatusBar1->SimpleText();
  EXPECT_TRUE(MenuState({"&File", "S&top Harvest"}) & MF_GRAYED);
}

// Settings through the menu, fields typed, the window moved and resized: all back after
// Exit and a new start, from the registry.
TEST_F(WindowsWindowTest, PlacementFieldsAndMenuSettingsAreKeptInTheRegistry) {
  TQuarnelForm& w = StartOnProject();
  Type(w.EditFreqPrepend, "Setup_");
  Click(w.UICheckBox);
  EXPECT_TRUE(w.UICheckBox->Checked());
  ChooseMenu({"&File", "Use &Whole Folder Names"});
  ChooseMenu({"&File", "Harvest at &Full Speed"});
  EXPECT_TRUE(w.WholeFolderNames1->Checked());
  EXPECT_TRUE(MenuState({"&File", "Use &Whole Folder Names"}) & MF_CHECKED);
  EXPECT_TRUE(MenuState({"&File", "Harvest at &Full Speed"}) & MF_CHECKED);
  EXPECT_FALSE(MenuState({"&File", "&Keep Component GUIDs"}) & MF_CHECKED);
  // The user moves and resizes the window by its frame.
  RECT r;
  ::GetWindowRect(Form(), &r);
  ::SetWindowPos(Form(), nullptr, r.left + 50, r.top + 30, r.right - r.left + 40, r.bottom - r.top + 20,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(SpinUntil([&] { return w.Left() == 131 + 50 && w.Width() == 593 + 40; }));
  const TRect placed = w.BoundsRect();

  Restart();
  TQuarnelForm& again = *window;
  EXPECT_EQ(again.BoundsRect(), placed);
  EXPECT_EQ(again.EditWXSPathFile->Text(), projectFile);
  EXPECT_EQ(again.EditRipBasePath->Text(), source);
  EXPECT_EQ(again.EditFreqPrepend->Text(), "Setup_");
  EXPECT_TRUE(again.UICheckBox->Checked());
  EXPECT_TRUE(tk::win32::Checked(ControlOf(again.UICheckBox)));
  EXPECT_TRUE(MenuState({"&File", "Use &Whole Folder Names"}) & MF_CHECKED);
  EXPECT_TRUE(MenuState({"&File", "Harvest at &Full Speed"}) & MF_CHECKED);
  EXPECT_FALSE(MenuState({"&File", "&Keep Component GUIDs"}) & MF_CHECKED);
  // In the registry under the program's key.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (SettingsKey() + L"\\QuarnelForm").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
}

TEST_F(WindowsWindowTest, AHandlersErrorEndsInTheErrorBox) {
  TQuarnelForm& w = Start();
  w.About1->OnClick = [](TObject*) { throw std::runtime_error("The about box failed: C:\\R&D"); };
  ChooseMenu({"&Help", "&About"});
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtError);
  EXPECT_NE(dialogs[0].Message.find("The about box failed: C:\\R&D"), std::string::npos) << dialogs[0].Message;
  EXPECT_TRUE(::IsWindowVisible(Form()));  // the window goes on
  Exit();
}

// The window programs beside the tests: GUI-subsystem programs that need no DLL but the
// system's, with the version block and the manifest (common controls 6, long paths).
TEST(WindowsWindowPrograms, AreWindowProgramsWithTheVersionBlockAndTheManifest) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
  const std::set<std::string> system = {"ADVAPI32.DLL", "COMCTL32.DLL", "GDI32.DLL",   "KERNEL32.DLL", "MSVCRT.DLL",
                                        "OLE32.DLL",    "SHELL32.DLL",  "USER32.DLL",  "VERSION.DLL",  "OLEAUT32.DLL",
                                        "UUID.DLL",     "COMDLG32.DLL", "WINSPOOL.DRV"};
  for (const wchar_t* program : {L"QuarnelGui.exe", L"ControlGallery.exe"}) {
    const std::string name = platform::windows::Utf8(program);
    const HMODULE module = ::LoadLibraryExW((folder + program).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr) << name;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << name;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u) << name;
    for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name; ++entry) {
      std::string dll = reinterpret_cast<const char*>(base + entry->Name);
      for (char& c : dll) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_TRUE(system.count(dll)) << name << " needs " << dll;
    }
    const HRSRC version = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    EXPECT_NE(version, nullptr) << name << " has no version block";
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr) << name << " has no application manifest";
    const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(module, found))),
                               ::SizeofResource(module, found));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    ::FreeLibrary(module);
  }
}

}  // namespace
