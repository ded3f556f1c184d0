// Harvest at Full Speed: the window's run through the parallel run of the harvest core. The
// same tree harvested paced, at full speed and by quarnel gives the same fragments (GUIDs
// apart), summary and messages; a stop or a close during the run leaves every file beside
// the project as it was. The paced runs cost their settle and pause, about two seconds a
// folder.
#include <signal.h>
#include <sys/stat.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "harvest/RunStatus.h"
#include "support/CalcWorkUnit.h"
#include "tests/app/WindowTest.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/WixSupport.h"
#include "toolkit/qt/QtPeer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Guids;
using testing_support::Gone;
using testing_support::Lines;
using testing_support::MaskGuids;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;

// A project folder Wix with Product.wxs, and the source Wix/Src: Foo (nested folders, "&"
// and blanks in names), "Program Files" and Bar.
class FullSpeedTest : public WindowTest {
 protected:
  FullSpeedTest() : project(base / "Wix"), projectFile(project + "/Product.wxs"), source(project + "/Src") {
    fs::create_directories(source + "/Foo/sub dir/deeper");
    fs::create_directories(source + "/Program Files/Tool");
    fs::create_directories(source + "/Bar");
    WriteFile(source + "/Foo/a.txt", "a");
    WriteFile(source + "/Foo/b&c.txt", "bc");
    WriteFile(source + "/Foo/sub dir/x y.txt", "xy");
    WriteFile(source + "/Foo/sub dir/deeper/z.dll", "z");
    WriteFile(source + "/Program Files/Tool/tool.exe", "t");
    WriteFile(source + "/Bar/readme.txt", "r");
    WriteFile(projectFile, "<Wix/>");
    answer = [](const TDialogInfo& info) { return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk; };
  }

  TQuarnelForm& StartOnProject() {
    TQuarnelForm& w = Start();
    Type(w.EditWXSPathFile, projectFile);
    Type(w.EditRipBasePath, source);
    Click(w.ButtonLoadBasePathsToFragment);
    EXPECT_EQ(w.DirPath->Lines().Count(), 3);
    return w;
  }
  void SetFullSpeed(bool on) {
    if (window->FullSpeed1->Checked() != on) ChooseMenu({"&File", "Harvest at &Full Speed"});
    ASSERT_EQ(window->FullSpeed1->Checked(), on);
  }
  // Clicks "Quarnel Tallow" and waits for the run's end: the buttons usable again (at
  // full speed the run goes on after the click).
  void Harvest() {
    dialogs.clear();
    Click(window->ButtonTallow);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->ButtonTallow->Enabled() && window->ButtonLoadBasePathsToFragment->Enabled(); }, 60000));
  }

  // The files beside the project, by name, with their bytes (GUIDs masked when asked).
  std::map<std::string, std::string> Beside(bool masked = false) const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(project))
      if (!entry.is_directory()) {
        const std::string bytes = ReadFile(entry.path().string());
        files[entry.path().filename().string()] = masked ? MaskGuids(bytes) : bytes;
      }
    return files;
  }
  void RemoveFragments() const {
    for (const auto& [name, bytes] : Beside())
      if (name.starts_with("wix_")) fs::remove(project + "/" + name);
  }

  // What a run left: the files beside the project (GUIDs masked), the memo, the messages.
  struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<std::string> memo;
    std::vector<std::pair<TMsgDlgType, std::string>> messages;
  };
  Outcome Taken() const {
    Outcome outcome{Beside(true), window->MemoTallow->Lines().ToVector(), {}};
    for (const TDialogInfo& d : dialogs) outcome.messages.emplace_back(d.Kind, d.Message);
    return outcome;
  }

  TempFolder base;
  const std::string project, projectFile, source;
};

// With the default command, and with one written without quotes (so that "Program Files"
// fails and keeps its older fragment): the paced run and the full-speed run leave the same
// files, the same summary and the same messages; with the default command quarnel gives the
// same fragments and summary too.
TEST_F(FullSpeedTest, PacedFullSpeedAndQuarnelGiveTheSameFragmentsAndSummary) {
  for (const bool quoted : {true, false}) {
    SCOPED_TRACE(quoted ? "the default command" : "the folder unquoted");
    TQuarnelForm& w = StartOnProject();
    Type(w.EditFreqPrepend, "wix_");
    Click(w.UICheckBox);
    ChooseMenu({"&File", "Write Component &Groups"});
    if (!quoted) Type(w.EditTallow, "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]");
    WriteFile(project + "/wix_Program Files.wxs", "older fragment\r\n");

    SetFullSpeed(false);
    Harvest();
    const Outcome paced = Taken();
    ASSERT_EQ(paced.messages.size(), 2u);
    EXPECT_EQ(paced.messages[1].first, quoted ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning)
        << paced.messages[1].second;
    EXPECT_EQ(paced.files.size(), 4u);  // the project and three fragments
    RemoveFragments();
    WriteFile(project + "/wix_Program Files.wxs", "older fragment\r\n");

    SetFullSpeed(true);
    Harvest();
    const Outcome full = Taken();
    EXPECT_EQ(full.files, paced.files);
    EXPECT_EQ(full.memo, paced.memo);
    EXPECT_EQ(full.messages, paced.messages);
    EXPECT_EQ(ReadFile(project + "/wix_Program Files.wxs") == "older fragment\r\n", !quoted);
    EXPECT_TRUE(std::regex_match(w.StatusBar1->SimpleText(),
                                 std::regex(quoted ? "Done with 5 components in 0:[0-9]{2}"
                                                   : "Done with 4 components in 0:[0-9]{2}; 1 folder not harvested")))
        << w.StatusBar1->SimpleText();
    // Every component its own GUID, new at each run.
    std::set<std::string> guids;
    for (const auto& [name, bytes] : Beside())
      for (const std::string& guid : Guids(bytes)) EXPECT_TRUE(guids.insert(guid).second) << guid << " twice";

    if (quoted) {
      RemoveFragments();
      const ProgramResult batch =
          RunCaptured({std::string(QUARNEL_BIN_DIR) + "/quarnel", "--project", projectFile, "--source", source,
                       "--prefix", "wix_", "--include-ui", "--component-group"},
                      base.Path());
      ASSERT_EQ(batch.exitCode, 0) << batch.err;
      EXPECT_EQ(Beside(true), full.files);
      EXPECT_EQ(Lines(batch.out), full.memo);
      EXPECT_EQ(batch.err, ReplaceAll(full.messages[1].second, "\r\n", "\n") + "\n");
    }
    RemoveFragments();
    window.reset();
  }
}

// Escape, and closing the window, while the full-speed run waits on a harvester that hangs
// (the others harvested): the harvester and its child end, and every file beside the project is
// as it was, an older fragment of a folder that was harvested included.
TEST_F(FullSpeedTest, StopOrCloseDuringTheRunLeavesEveryFileBesideTheProjectAsItWas) {
  const std::string harvester = base / "harvester.sh", pidFile = base / "hanging.pid";
  WriteFile(harvester, "#!/bin/sh\n'" + std::string(QUARNEL_BIN_DIR) +
                           "/tallow' \"$@\"\n"
                           "case \"$3\" in *Bar)\n  sleep 60 &\n  echo $! > '" +
                           pidFile + ".part'\n  mv '" + pidFile + ".part' '" + pidFile + "'\n  wait;;\nesac\n");
  chmod(harvester.c_str(), 0755);
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closing the window" : "Escape");
    fs::remove(pidFile);
    WriteFile(project + "/fragment_Foo.wxs", "older fragment\r\n");
    const std::map<std::string, std::string> before = Beside();
    TQuarnelForm& w = StartOnProject();
    Type(w.EditTallow, harvester + " -nologo -d \"[each_above_path]\"");
    SetFullSpeed(true);
    QtWidgetOf(&w)->activateWindow();  // the menu's popup had it
    ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidgetOf(&w)));
    std::string statusAtStop;
    static const std::regex sideBySide("[0-3] of 3 folders done, [1-3] under way, [0-9,]+ lines?, 0:[0-9]{2}");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const std::string text = w.StatusBar1->SimpleText();
      if (!fs::exists(pidFile) || !std::regex_match(text, sideBySide)) return;
      watch.stop();
      statusAtStop = text;
      if (close)
        QtWidgetOf(&w)->close();
      else
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QtWidgetOf(&w), Qt::Key_Escape);
    });
    watch.start(20);
    dialogs.clear();
    Click(w.ButtonTallow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !statusAtStop.empty(); }, 60000)) << w.StatusBar1->SimpleText();
    if (close) {
      EXPECT_FALSE(QtWidgetOf(&w)->isVisible());
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.ButtonTallow->Enabled(); }, 10000));
      EXPECT_TRUE(std::regex_match(w.StatusBar1->SimpleText(),
                                   std::regex("Stopped after 0:[0-9]{2}; no fragment file was written")))
          << w.StatusBar1->SimpleText();
      EXPECT_FALSE(w.StopHarvest1->Enabled());
    }
    EXPECT_EQ(dialogs.size(), 1u);  // the confirmation only
    EXPECT_EQ(Beside(), before);
    const pid_t child = std::stoi(ReadFile(pidFile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gone(child); }, 10000)) << "the harvester's child still runs";
    window.reset();
  }
}

// What ends a run with an error ends the full-speed run with the paced run's error box; the
// paced run keeps the fragments it wrote before, the full-speed run writes none.
TEST_F(FullSpeedTest, ErrorsGiveThePacedRunsErrorBoxAndWriteNothing) {
  fs::create_directories(project + "/Other/Bar");
  WriteFile(project + "/Other/Bar/other.txt", "o");
  const struct {
    const char* what;
    std::string commandTemplate;
    std::vector<std::string> folders;
  } cases[] = {
      {"a harvester that cannot start", "no-such-harvester -d \"[each_above_path]\"", {source + "/Foo", source + "/Bar"}},
      {"an empty command", "", {source + "/Foo", source + "/Bar"}},
      {"two folders for one fragment file", std::string(WindowTallowTemplate),
       {source + "/Foo", source + "/Bar", project + "/Other/Bar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<TMsgDlgType, std::string>> errors;
    for (const bool full : {false, true}) {
      TQuarnelForm& w = StartOnProject();
      SetFolders(c.folders);
      Type(w.EditTallow, c.commandTemplate);
      SetFullSpeed(full);
      const std::map<std::string, std::string> before = Beside();
      Harvest();
      ASSERT_EQ(dialogs.size(), 2u);
      errors.emplace_back(dialogs[1].Kind, dialogs[1].Message);
      if (full) {
        EXPECT_EQ(Beside(), before);
        EXPECT_TRUE(std::regex_match(w.StatusBar1->SimpleText(),
                                     std::regex("Ended by an error after 0:[0-9]{2}; no fragment file was written")))
            << w.StatusBar1->SimpleText();
      }
      for (const char* name : {"fragment_Foo.wxs", "fragment_Bar.wxs"}) fs::remove(project + "/" + name);
      window.reset();
    }
    EXPECT_EQ(errors[0].first, TMsgDlgType::mtError);
    EXPECT_EQ(errors[1], errors[0]);
  }
}

}  // namespace
