/*
 * Checks how opening a file with the desktop's opener reports its result, using a shell script
 * named xdg-open that the fixture puts first on PATH. The script records its argument and working
 * folder and then ends in the way the test chose. The helper makes one open, waits for the
 * callback and notes the immediate result, the final outcome and the thread that told it. Together
 * these separate opens that fail inside the call from those whose outcome comes later, from the
 * opener's end.
 */
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::ShellOpenOutcome;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// PATH set to one folder for the life of the object.
class OnlyOnPath : testing_support::ScopedEnv {
 public:
  explicit OnlyOnPath(const std::string& folder) : ScopedEnv("PATH", folder) {}
};

// One open: whether it failed at once, and how done was told it ended, and on which thread.
struct Open {
  bool started = false;
  ShellOpenOutcome outcome = ShellOpenOutcome::Opened;
  bool toldOnCallingThread = false;
};

Open OpenAndWait(const std::string& file, const std::string& folder) {
  // Shared with the callback, which may run on another thread and outlive this function's wait.
  // The promise takes one value only, so a second call of the callback would throw.
  auto told = std::make_shared<std::promise<std::pair<ShellOpenOutcome, std::thread::id>>>();
  Open open;
  open.started = platform::ShellOpenFile(file, "", folder, 5, [told](ShellOpenOutcome outcome) {
    told->set_value({outcome, std::this_thread::get_id()});
  });
  // Asking for the future after the call loses nothing: if the callback has already run, the
  // promise holds its answer.
  auto answer = told->get_future();
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << file;
  if (answer.valid()) {
    const auto [outcome, thread] = answer.get();
    open.outcome = outcome;
    open.toldOnCallingThread = thread == std::this_thread::get_id();
  }
  return open;
}

// A stand-in opener that records its argument and working folder, then ends as the script says.
class ShellOpenTest : public testing::Test {
 protected:
  void Opener(const std::string& ending) {
    const std::string script = bin / "xdg-open";
    // The braces send both outputs into one record: the first argument, then the folder the script
    // runs in. The ending follows as shell code, so it can be an exit code or a signal to itself.
    WriteFile(script, "#!/bin/sh\n{ printf '%s\\n' \"$1\"; pwd; } > '" + (bin / "record") + "'\n" + ending + "\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string Record() const { return ReadFile(bin / "record"); }

  TempFolder bin, work;
  // bin comes first, so the script hides an installed xdg-open. It must be declared after bin,
  // whose path it needs when it is initialised.
  OnlyOnPath path_{bin.Path() + ":/usr/bin:/bin"};
};

TEST_F(ShellOpenTest, OpenerEndingWellIsOpenedAndToldFromItsOwnThread) {
  Opener("exit 0");
  WriteFile(work / "guide.rtf", "{\\rtf1 }");
  const Open open = OpenAndWait(work / "guide.rtf", work.Path());
  EXPECT_TRUE(open.started);
  EXPECT_EQ(open.outcome, ShellOpenOutcome::Opened);
  EXPECT_FALSE(open.toldOnCallingThread);
  // The / binds tighter than +, so this is the full path of the file on one line and the working
  // folder on the next.
  EXPECT_EQ(Record(), work / "guide.rtf\n" + work.Path() + "\n");
}

TEST_F(ShellOpenTest, HowTheOpenerEndsIsTheOutcome) {
  WriteFile(work / "guide.rtf", "{\\rtf1 }");
  const std::pair<const char*, ShellOpenOutcome> cases[] = {
      {"exit 2", ShellOpenOutcome::FileMissing},  // xdg-open: no such file
      {"exit 3", ShellOpenOutcome::Failed},       // xdg-open: no program for the file
      {"exit 4", ShellOpenOutcome::Failed},       // xdg-open: the program failed
      {"kill -TERM $$", ShellOpenOutcome::Failed},
  };
  for (const auto& [ending, expected] : cases) {
    Opener(ending);
    const Open open = OpenAndWait(work / "guide.rtf", "");
    // The opener did start in each case, even the one that dies by a signal and so has no exit
    // code; how it ends is known only later.
    EXPECT_TRUE(open.started) << ending;
    EXPECT_EQ(open.outcome, expected) << ending;
  }
}

TEST_F(ShellOpenTest, MissingFileEndsAtOnceWithoutTheOpener) {
  Opener("exit 0");
  const Open open = OpenAndWait(work / "missing.rtf", "");
  EXPECT_FALSE(open.started);
  EXPECT_EQ(open.outcome, ShellOpenOutcome::FileMissing);
  // The calling thread does nothing after the call but wait, so being told on it means the
  // callback ran inside the call.
  EXPECT_TRUE(open.toldOnCallingThread);
  EXPECT_FALSE(fs::exists(bin / "record"));
  EXPECT_EQ(OpenAndWait("", "").outcome, ShellOpenOutcome::FileMissing);
}

// A relative file is looked for in the working folder, where the opener runs.
TEST_F(ShellOpenTest, RelativeFileIsTakenFromTheWorkingFolder) {
  Opener("exit 0");
  WriteFile(work / "guide.rtf", "{\\rtf1 }");
  EXPECT_EQ(OpenAndWait("guide.rtf", work.Path()).outcome, ShellOpenOutcome::Opened);
  EXPECT_EQ(Record(), "guide.rtf\n" + work.Path() + "\n");
  // The same name looked for in a folder that does not hold it: the file in work must not be found
  // from here.
  EXPECT_EQ(OpenAndWait("guide.rtf", bin.Path()).outcome, ShellOpenOutcome::FileMissing);
}

TEST_F(ShellOpenTest, NoOpenerToStartEndsAtOnce) {
  WriteFile(work / "guide.rtf", "{\\rtf1 }");
  {
    // Replaces the fixture's PATH until the block ends. work holds only the document, so no
    // xdg-open can be found.
    OnlyOnPath nothing(work.Path());
    const Open open = OpenAndWait(work / "guide.rtf", "");
    EXPECT_FALSE(open.started);
    EXPECT_EQ(open.outcome, ShellOpenOutcome::NoOpener);
    EXPECT_TRUE(open.toldOnCallingThread);
  }
  Opener("exit 0");
  // File and opener both exist now, but the opener cannot be started in a folder that is not
  // there, and this gives the same outcome as having none.
  const Open inMissingFolder = OpenAndWait(work / "guide.rtf", work / "missing");
  EXPECT_FALSE(inMissingFolder.started);
  EXPECT_EQ(inMissingFolder.outcome, ShellOpenOutcome::NoOpener);
  // Without done, the result alone tells.
  EXPECT_TRUE(platform::ShellOpenFile(work / "guide.rtf", "", "", 5));
  // The opener runs on its own after the call returns, so its record has to be waited for. No
  // earlier open in this test got as far as running it.
  EXPECT_TRUE(testing_support::WaitForFile(bin / "record"));
}

}  // namespace
