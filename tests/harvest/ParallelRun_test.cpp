// TParallelRun as the window drives it: progress on a thread of the caller's choosing, the
// same fragments as one folder after another, and a stop that leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "harvest/ParallelRun.h"
#include "platform/ConsoleRunner.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MaskGuids;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Fixture with a project file and six source folders, F0 to F5, below one temporary folder. F0 has
// an empty "sub"; F5 has 100 files in it, so the folders give unequal work.
class ParallelRunTest : public testing::Test {
 protected:
  // work is declared before project, so it exists when project's path is built from it.
  ParallelRunTest() : project(work / "Product.wxs") {
    WriteFile(project, "");
    for (int f = 0; f < 6; ++f) {
      const std::string folder = work / ("Src/F" + std::to_string(f));
      fs::create_directories(folder + "/sub");
      for (int i = 0; i < 20 * f; ++i) WriteFile(folder + "/sub/m" + std::to_string(i) + ".txt", "m");
      folders.push_back(folder);
    }
    // The missing folder goes to index 2 and moves the later ones up: folders[1] is still F1, but
    // folders[3] is F2 and folders[4] is F3.
    folders.insert(folders.begin() + 2, work / "Src/missing");
  }
  TParallelRunOptions Options(std::size_t jobs) const {
    TParallelRunOptions options;
    options.ProjectFile = project;
    options.CommandTemplate = std::string(QUARNEL_BIN_DIR) + "/tallow -nologo -d \"[each_above_path]\"";
    options.Jobs = jobs;
    return options;
  }
  // Gives the fragments of F0 to F5 in folder order, with the GUIDs masked so that the texts of
  // two runs can be compared.
  std::vector<std::string> Fragments() const {
    std::vector<std::string> texts;
    for (int f = 0; f < 6; ++f)
      texts.push_back(MaskGuids(ReadFile(work / ("fragment_F" + std::to_string(f) + ".wxs"))));
    return texts;
  }

  TempFolder work;
  const std::string project;
  std::vector<std::string> folders;
};

TEST_F(ParallelRunTest, ProgressComesToTheCallersThreadAndTheRunEqualsOneFolderAfterAnother) {
  TParallelRun single(Options(1));
  single.Run(folders);
  // Read before the second run starts, because that run writes to the same file names.
  const std::vector<std::string> alone = Fragments();
  const std::vector<std::string> summary = single.Harvest().Summary(project);

  platform::TaskQueue queue;
  const std::thread::id caller = std::this_thread::get_id();
  // Needs no lock as long as the progress comes on this thread, which is what the test checks
  // through elsewhere.
  std::vector<TParallelProgress> seen;
  bool elsewhere = false;
  TParallelRun::Events events;
  events.OnProgress = [&](const TParallelProgress& progress) {
    elsewhere |= std::this_thread::get_id() != caller;
    seen.push_back(progress);
  };
  events.Post = queue.Dispatcher();
  TParallelRun run(Options(4), std::move(events));
  std::atomic<bool> ended{false};
  // Run blocks until the harvest ends, so it gets a thread of its own while this one serves the
  // queue.
  std::thread runner([&] {
    run.Run(folders);
    // The end is posted to the queue that also carries the progress, so a task of that queue makes
    // RunUntil's condition true.
    queue.Post([&] { ended = true; });
  });
  queue.RunUntil([&] { return ended.load(); });
  runner.join();

  EXPECT_FALSE(elsewhere);
  ASSERT_FALSE(seen.empty());
  // The list has seven entries, six real folders and the missing one, and all seven count as
  // taken.
  EXPECT_EQ(seen.back().Count, folders.size());
  EXPECT_EQ(seen.back().Taken, folders.size());
  EXPECT_EQ(seen.back().Done, 6u);  // the missing folder is passed over
  EXPECT_EQ(seen.back().UnderWay, 0u);
  // The folders hold 0 + 20 + 40 + 60 + 80 + 100 = 300 files, so more than 120 lines is a loose
  // lower bound.
  EXPECT_GT(seen.back().Lines, 6 * 20u);
  std::size_t most = 0;
  for (const TParallelProgress& progress : seen) most = std::max(most, progress.UnderWay);
  // More than one folder under way in a single report shows that harvests overlapped.
  EXPECT_GT(most, 1u);
  EXPECT_EQ(Fragments(), alone);
  EXPECT_EQ(run.Harvest().Summary(project), summary);
  EXPECT_EQ(run.ComponentRefs().size(), single.ComponentRefs().size());
}

TEST_F(ParallelRunTest, StopEndsTheRunAndChangesNothing) {
  WriteFile(work / "fragment_F1.wxs", "earlier");
  // The callback has to be handed over when the run is constructed, yet it needs the run itself;
  // the pointer is filled in before Run is called.
  TParallelRun* self = nullptr;
  TParallelRun::Events events;
  events.OnProgress = [&](const TParallelProgress& progress) {
    // Waits until a harvest is under way, so that the stop has work to break off.
    if (progress.UnderWay > 0) self->Stop();
  };
  TParallelRun run(Options(3), std::move(events));
  self = &run;
  EXPECT_THROW(run.Run(folders), ERunStopped);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work.Path())) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order. Sorted by character code, capitals come before
  // "fragment_F1.wxs". The full list also shows that no temporary file stays beside the project.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Product.wxs", "Src", "fragment_F1.wxs"}));
  EXPECT_EQ(ReadFile(work / "fragment_F1.wxs"), "earlier");
}

TEST_F(ParallelRunTest, FailedFolderStopsTheRunWithItsMessageAndNothingIsWritten) {
  fs::remove_all(folders[1] + "/sub");  // F1's harvester finds nothing to harvest
  TParallelRunOptions options = Options(3);
  // The command harvests "sub" below the listed folder, so F1 can lose its "sub" and still exist
  // as a listed folder.
  options.CommandTemplate = std::string(QUARNEL_BIN_DIR) + "/tallow -nologo -d \"[each_above_path]/sub\"";
  TParallelRun run(options);
  try {
    run.Run({folders[0], folders[1], folders[3], folders[4]});
    FAIL() << "the run went on";
  } catch (const EHarvestFailed& e) {
    // The message names the folder as listed, without the "/sub" that the template adds.
    EXPECT_NE(std::string(e.what()).find("the harvest of \"" + folders[1] + "\" failed"), std::string::npos)
        << e.what();
  }
  // F0 stands before the failed folder in the list and F2 after it: neither gets a fragment.
  EXPECT_FALSE(fs::exists(work / "fragment_F0.wxs"));
  EXPECT_FALSE(fs::exists(work / "fragment_F2.wxs"));
}

// The window's form of the run: a failed folder is recorded and keeps its earlier fragment;
// the others go into place, with the summary a run of one folder after another gives.
TEST_F(ParallelRunTest, WithoutStopAtFailureTheFailedFolderIsRecordedAndTheOthersGoIntoPlace) {
  fs::remove_all(folders[1] + "/sub");
  WriteFile(work / "fragment_F1.wxs", "earlier");
  const std::vector<std::string> list{folders[0], folders[1], folders[3], folders[4]};
  std::vector<std::vector<std::string>> summaries;
  for (const std::size_t jobs : {1u, 3u}) {
    TParallelRunOptions options = Options(jobs);
    options.CommandTemplate = std::string(QUARNEL_BIN_DIR) + "/tallow -nologo -d \"[each_above_path]/sub\"";
    // With this off, Run returns normally and the failure is read from Failures().
    options.StopAtFailure = false;
    TParallelRun run(options);
    run.Run(list);
    // Must be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(run.Harvest().Failures().size(), 1u);
    EXPECT_EQ(run.Harvest().Failures()[0].Folder, folders[1]);
    EXPECT_EQ(ReadFile(work / "fragment_F1.wxs"), "earlier");
    for (const char* name : {"fragment_F0.wxs", "fragment_F2.wxs", "fragment_F3.wxs"})
      EXPECT_TRUE(fs::exists(work / name)) << name;
    summaries.push_back(run.Harvest().Summary(project));
  }
  EXPECT_EQ(summaries[0].front(), "<!-- These folders were not harvested; no fragment file was written for them:");
  EXPECT_EQ(summaries[0], summaries[1]);
}

// A harvester that can't be started is no failure of a single folder: Run throws even with
// StopAtFailure off.
TEST_F(ParallelRunTest, HarvesterThatCannotStartGivesTheRunnersText) {
  TParallelRunOptions options = Options(2);
  options.CommandTemplate = "no-such-harvester -d \"[each_above_path]\"";
  options.StopAtFailure = false;
  TParallelRun run(options);
  try {
    run.Run({folders[0]});
    FAIL() << "the run went on";
  } catch (const EHarvesterNotStarted& e) {
    EXPECT_EQ(e.Message(), HarvestCommand(options.CommandTemplate, folders[0]) + " doesn't exist.");
  }
  EXPECT_FALSE(fs::exists(work / "fragment_F0.wxs"));
}

}  // namespace
