// Where a window harvest stands and how it is stopped: the status line during and after a
// run, and "Stop Harvest" (File menu, Escape) on real trees harvested by the real tallow,
// through a wrapper script that logs each folder and can hang on one, as a harvester on a
// slow drive does. Each harvested folder costs the run's settle and pause, about two seconds.
#include <signal.h>
#include <sys/stat.h>

#include <QAction>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "harvest/HarvestRun.h"
#include "harvest/RunStatus.h"
#include "tests/app/WindowTest.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/WixSupport.h"
#include "toolkit/qt/QtPeer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Gone;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;

// The running status line, with its folder number, name, line count and seconds.
const std::regex RunningPattern("Folder ([0-9]+) of 3: ([A-Za-z ]+), ([0-9,]+) lines?, 0:([0-9]{2})");

std::uint64_t Count(const std::string& grouped) {
  std::string digits;
  for (char c : grouped)
    if (c != ',') digits += c;
  return std::stoull(digits);
}

// A project folder Wix with Product.wxs and the source Wix/Src: Alpha (three files),
// "Common Files" (300 files in ten folders, so its lines take the window a while) and Zeta.
class HarvestProgressTest : public WindowTest {
 protected:
  HarvestProgressTest() : project(base / "Wix"), projectFile(project + "/Product.wxs"), log(base / "harvested.log") {
    fs::create_directories(project + "/Src/Alpha");
    fs::create_directories(project + "/Src/Zeta");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(project + "/Src/Alpha/" + name, name);
    for (int d = 0; d < 10; ++d) {
      fs::create_directories(project + "/Src/Common Files/dir" + std::to_string(d));
      for (int f = 0; f < 30; ++f)
        WriteFile(project + "/Src/Common Files/dir" + std::to_string(d) + "/file" + std::to_string(f) + ".dll", "x");
    }
    WriteFile(project + "/Src/Zeta/z.txt", "z");
    WriteFile(projectFile, "");
    for (const char* name : {"Alpha", "Common Files", "Zeta"}) folders.push_back(project + "/Src/" + name);
    answer = [this](const TDialogInfo& info) {
      if (info.Kind != TMsgDlgType::mtConfirmation) statusAtMessage = window->StatusBar1->SimpleText();
      return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk;
    };
  }

  // The window on the project, listing the three folders, harvesting through the wrapper.
  TQuarnelForm& StartOnTree(bool hangOnCommonFiles) {
    TQuarnelForm& w = Start();
    QtWidgetOf(&w)->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(QtWidgetOf(&w)));
    Type(w.EditWXSPathFile, projectFile);
    Type(w.EditRipBasePath, project + "/Src");
    SetFolders(folders);
    Type(w.EditTallow, Wrapper(hangOnCommonFiles) + " -nologo -d \"[each_above_path]\"");
    return w;
  }
  // Runs tallow with the arguments and logs the folder; on "Common Files", when asked, then
  // hangs with a grandchild, having written both process ids.
  std::string Wrapper(bool hangOnCommonFiles) {
    const std::string path = base / "harvester.sh";
    std::string body =
        "#!/bin/sh\necho \"$3\" >> '" + log + "'\n'" + std::string(QUARNEL_BIN_DIR) + "/tallow' \"$@\"\n";
    if (hangOnCommonFiles)
      body += "case \"$3\" in *'/Common Files')\n  sleep 60 &\n  echo $! > '" + base / "grandchild.pid" +
              "'\n  echo $$ > '" + base / "child.part" + "'\n  mv '" + base / "child.part" + "' '" +
              base / "child.pid" + "'\n  wait;;\nesac\n";
    WriteFile(path, body);
    chmod(path.c_str(), 0755);
    return path;
  }
  // Clicks "Quarnel Tallow"; the run happens within the click, while the watcher looks at
  // the window every 20 ms.
  void Harvest(const std::function<void()>& watcher) {
    dialogs.clear();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, watcher);
    watch.start(20);
    Click(window->ButtonTallow);
    watch.stop();
  }
  void PressEscape() {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QtWidgetOf(window), Qt::Key_Escape);
  }
  std::vector<std::string> Harvested() const {
    return fs::exists(log) ? Lines(ReadFile(log)) : std::vector<std::string>{};
  }
  std::string Fragment(const std::string& name) const { return project + "/fragment_" + name + ".wxs"; }
  // The ComponentRef lines for the components of a fragment file.
  static std::vector<std::string> RefsOf(const std::string& fragmentFile) {
    const std::string text = ReadFile(fragmentFile);
    static const std::regex componentId("<Component Id=\"([^\"]+)\"");
    std::vector<std::string> refs;
    for (std::sregex_iterator it(text.begin(), text.end(), componentId), end; it != end; ++it)
      refs.push_back("      <ComponentRef Id=\"" + (*it)[1].str() + "\" />");
    return refs;
  }

  TempFolder base;
  const std::string project, projectFile, log;
  std::vector<std::string> folders;
  std::string statusAtMessage;
};

TEST_F(HarvestProgressTest, StatusLineShowsTheFolderUnderWayWithItsGrowingLineCountThenHowTheRunEnded) {
  TQuarnelForm& w = StartOnTree(false);
  EXPECT_EQ(w.StatusBar1->SimpleText(), "");  // nothing before the first run
  // At every turn of the event loop, the memo and the status line stand for one folder: the
  // memo holds no line of another folder than the one the status line names.
  QTimer everyTurn;
  std::vector<std::string> disagreements;
  QObject::connect(&everyTurn, &QTimer::timeout, [&] {
    std::smatch m;
    const std::string text = w.StatusBar1->SimpleText();
    if (!std::regex_match(text, m, RunningPattern)) return;
    static const std::regex source("Source=\"Src/([^/\"]+)/");
    for (const std::string& line : w.MemoTallow->Lines().ToVector()) {
      std::smatch f;
      if (std::regex_search(line, f, source) && f[1].str() != m[2].str())
        disagreements.push_back(text + " with the memo holding " + f[1].str());
    }
  });
  everyTurn.start(0);
  std::vector<std::string> seen;
  Harvest([&] {
    const std::string text = w.StatusBar1->SimpleText();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  });
  everyTurn.stop();
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << ", the first: " << disagreements.front();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(Harvested(), folders);

  // Every text during the run, from the start of the first harvester on (before it the line
  // is empty), names the folder under way by its number and name; the numbers and the
  // seconds never go back, and the line count grows within a folder.
  while (!seen.empty() && seen.front().empty()) seen.erase(seen.begin());
  std::map<int, std::vector<std::uint64_t>> counts;
  int lastFolder = 0, lastSecond = 0;
  for (const std::string& text : seen) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, RunningPattern)) << '"' << text << '"';
    const int folder = std::stoi(m[1]), second = std::stoi(m[4]);
    EXPECT_EQ(m[2].str(), FolderName(folders.at(folder - 1))) << text;
    EXPECT_GE(folder, lastFolder) << text;
    EXPECT_GE(second, lastSecond) << text;
    if (!counts[folder].empty() && folder == lastFolder) {
      EXPECT_GE(Count(m[3]), counts[folder].back()) << text;
    }
    counts[folder].push_back(Count(m[3]));
    lastFolder = folder;
    lastSecond = second;
  }
  EXPECT_EQ(counts.size(), 3u);
  const std::vector<std::uint64_t>& common = counts[2];
  ASSERT_FALSE(common.empty());
  EXPECT_GE(std::set<std::uint64_t>(common.begin(), common.end()).size(), 4u) << "the count of Common Files grows";
  EXPECT_EQ(common.back(), Lines(ReadFile(Fragment("Common Files"))).size() - 1);  // all but the declaration
  EXPECT_GE(lastSecond, 4);                                                        // the clock went on

  const std::string done = w.StatusBar1->SimpleText();
  EXPECT_TRUE(std::regex_match(done, std::regex("Done with 12 components in 0:[0-9]{2}"))) << done;
  EXPECT_EQ(statusAtMessage, done);  // shown while the completion message is up
  EXPECT_EQ(ComponentRefs->size(), 12u);
  EXPECT_FALSE(w.StopHarvest1->Enabled());

  Click(w.ButtonLoadBasePathsToFragment);
  EXPECT_EQ(w.StatusBar1->SimpleText(), "");
}

// Escape while the window takes in the second folder's lines and its harvester hangs: that
// harvester and its child end, its fragment is not written, the third folder is not
// harvested, and the summary keeps what the first folder brought.
TEST_F(HarvestProgressTest, StopDuringTheSecondOfThreeFoldersKeepsTheFirstAndHarvestsNoMore) {
  TQuarnelForm& w = StartOnTree(true);
  int triggered = 0;
  QObject::connect(QtActionOf(w.StopHarvest1), &QAction::triggered, [&] { ++triggered; });
  const std::string childFile = base / "child.pid";
  std::string statusAtStop;
  bool stopEnabledInRun = false, buttonsDisabledInRun = true;
  Harvest([&] {
    stopEnabledInRun = stopEnabledInRun || w.StopHarvest1->Enabled();
    buttonsDisabledInRun =
        buttonsDisabledInRun &&
        (triggered > 0 || (!w.ButtonTallow->Enabled() && !w.ButtonLoadBasePathsToFragment->Enabled()));
    const std::string text = w.StatusBar1->SimpleText();
    std::smatch m;
    if (triggered == 0 && fs::exists(childFile) && std::regex_match(text, m, RunningPattern) && m[1] == "2" &&
        Count(m[3]) > 0) {
      statusAtStop = text;
      PressEscape();
    }
  });
  ASSERT_EQ(triggered, 1) << "Escape did not stop the run";
  EXPECT_TRUE(stopEnabledInRun);
  EXPECT_TRUE(buttonsDisabledInRun);

  // The run is over: both buttons back, Stop disabled again, no completion message.
  EXPECT_TRUE(w.ButtonTallow->Enabled());
  EXPECT_TRUE(w.ButtonLoadBasePathsToFragment->Enabled());
  EXPECT_FALSE(w.StopHarvest1->Enabled());
  EXPECT_FALSE(QtActionOf(w.StopHarvest1)->isEnabled());
  EXPECT_EQ(dialogs.size(), 1u) << dialogs.back().Message;

  // The harvester and the child it started are gone.
  const pid_t child = std::stoi(ReadFile(childFile));
  const pid_t grandchild = std::stoi(ReadFile(base / "grandchild.pid"));
  EXPECT_TRUE(Gone(child));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Gone(grandchild); }, 5000)) << "the harvester's child still runs";

  EXPECT_EQ(Harvested(), (std::vector<std::string>{folders[0], folders[1]}));
  ASSERT_TRUE(fs::exists(Fragment("Alpha")));
  EXPECT_FALSE(fs::exists(Fragment("Common Files")));
  EXPECT_FALSE(fs::exists(Fragment("Zeta")));

  const std::vector<std::string> refs = RefsOf(Fragment("Alpha"));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(*ComponentRefs, refs);
  THarvestCommands commands;
  commands.Start(false);
  commands.AddFragment(Fragment("Alpha"));
  std::vector<std::string> summary = {StoppedComment(2, 3, folders[1])};
  for (const std::string& line : SummaryLines(refs, commands, projectFile)) summary.push_back(line);
  EXPECT_EQ(w.MemoTallow->Lines().ToVector(), summary);

  EXPECT_TRUE(std::regex_match(w.StatusBar1->SimpleText(),
                               std::regex("Stopped at folder 2 of 3: Common Files, after 0:[0-9]{2}")))
      << w.StatusBar1->SimpleText() << " (at the stop: " << statusAtStop << ")";
}

// Stop chosen from the menu while the first folder settles, its harvester ended by itself:
// the stop takes effect when the settle ends, and that folder is not written either.
TEST_F(HarvestProgressTest, StopDuringTheSettleTakesEffectWhenItEnds) {
  TQuarnelForm& w = StartOnTree(false);
  bool chosen = false;
  Harvest([&] {
    if (!chosen && TallowFinished) {
      chosen = true;
      ChooseMenu({"&File", "S&top Harvest"});
    }
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Harvested(), std::vector<std::string>{folders[0]});
  EXPECT_FALSE(fs::exists(Fragment("Alpha")));
  EXPECT_TRUE(ComponentRefs->empty());
  ASSERT_GT(w.MemoTallow->Lines().Count(), 1);
  EXPECT_EQ(w.MemoTallow->Lines()[0], StoppedComment(1, 3, folders[0]));
  EXPECT_EQ(w.MemoTallow->Lines()[1],
            "<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  EXPECT_EQ(w.MemoTallow->Lines()[2], "-->");  // no references
  EXPECT_EQ(w.StatusBar1->SimpleText().rfind("Stopped at folder 1 of 3: Alpha, after 0:", 0), 0u)
      << w.StatusBar1->SimpleText();
  EXPECT_TRUE(w.ButtonTallow->Enabled());
}

// With no run under way the item is disabled and Escape chooses nothing, before a run and
// after one; the item sits directly above Exit with Escape as its key.
TEST_F(HarvestProgressTest, StopIsDisabledAndEscapeDoesNothingWithoutARun) {
  TQuarnelForm& w = StartOnTree(false);
  ASSERT_GE(w.File1->Count(), 2);
  EXPECT_EQ(w.File1->Items(w.File1->Count() - 2), w.StopHarvest1);
  EXPECT_EQ(w.File1->Items(w.File1->Count() - 1), w.Exit1);
  EXPECT_EQ(w.StopHarvest1->Caption(), "S&top Harvest");
  EXPECT_EQ(QtActionOf(w.StopHarvest1)->shortcut(), QKeySequence(Qt::Key_Escape));
  int triggered = 0;
  QObject::connect(QtActionOf(w.StopHarvest1), &QAction::triggered, [&] { ++triggered; });

  for (TWidgetControl* focus : std::vector<TWidgetControl*>{w.MemoTallow, w.EditTallow}) {
    QtFaceOf(focus)->setFocus();
    EXPECT_FALSE(w.StopHarvest1->Enabled());
    EXPECT_FALSE(QtActionOf(w.StopHarvest1)->isEnabled());
    PressEscape();
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(w.StatusBar1->SimpleText(), "");
    EXPECT_TRUE(dialogs.empty());
  }

  SetFolders({folders[2]});
  Harvest([] {});
  ASSERT_EQ(dialogs.size(), 2u);
  const std::string done = w.StatusBar1->SimpleText();
  EXPECT_EQ(done.rfind("Done with 1 component in 0:", 0), 0u) << done;
  dialogs.clear();
  PressEscape();
  EXPECT_EQ(triggered, 0);
  EXPECT_FALSE(w.StopHarvest1->Enabled());
  EXPECT_EQ(w.StatusBar1->SimpleText(), done);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(fs::exists(Fragment("Zeta")));
}

// A run that ends by an error says so at the folder it reached.
TEST_F(HarvestProgressTest, RunEndedByAnErrorSaysWhere) {
  TQuarnelForm& w = StartOnTree(false);
  Type(w.EditWXSPathFile, base / "no such folder/Product.wxs");
  Harvest([] {});
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
  EXPECT_EQ(w.StatusBar1->SimpleText().rfind("Ended by an error at folder 1 of 3: Alpha, after 0:", 0), 0u)
      << w.StatusBar1->SimpleText();
  EXPECT_EQ(statusAtMessage, w.StatusBar1->SimpleText());  // already shown with the error box
  EXPECT_FALSE(w.StopHarvest1->Enabled());
}

}  // namespace
