// Shell open on Windows: ShellExecuteW starts a program with the parameters in the folder.
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "platform/ProgramPath.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::ShellOpenOutcome;
using testing_support::TempFolder;

// The child program is expected beside the test program: the path up to the last backslash, plus
// its name.
std::string TestChild() {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.rfind('\\')) + "\\quarnel_test_child.exe";
}

TEST(WindowsShellOpen, PassesTheParametersFolderAndShowMode) {
  TempFolder work;
  std::atomic<bool> opened{false};
  // The quotes must reach the child, or it would write only "two". made.txt is a relative name, so
  // it appears in work only if the folder was passed on.
  ASSERT_TRUE(platform::ShellOpenFile(TestChild(), "write made.txt \"two words\"", work.Path(), SW_HIDE,
                                      [&](ShellOpenOutcome outcome) { opened = outcome == ShellOpenOutcome::Opened; }));
  EXPECT_TRUE(testing_support::WaitForFile(work / "made.txt"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The child creates the file before it writes the text, so the file can exist while still empty.
  // This wait and the next share one deadline of 10 seconds.
  while (std::chrono::steady_clock::now() < deadline && testing_support::ReadFile(work / "made.txt") != "two words")
    std::this_thread::yield();
  EXPECT_EQ(testing_support::ReadFile(work / "made.txt"), "two words");
  while (std::chrono::steady_clock::now() < deadline && !opened) std::this_thread::yield();
  EXPECT_TRUE(opened);
}

TEST(WindowsShellOpen, MissingFileIsToldAtOnce) {
  TempFolder work;
  ShellOpenOutcome outcome = ShellOpenOutcome::Opened;
  EXPECT_FALSE(
      platform::ShellOpenFile(work / "missing.rtf", "", "", SW_HIDE, [&](ShellOpenOutcome o) { outcome = o; }));
  // Read straight after the call with no wait, so the callback must have run before the call
  // returned.
  EXPECT_EQ(outcome, ShellOpenOutcome::FileMissing);
}

}  // namespace
