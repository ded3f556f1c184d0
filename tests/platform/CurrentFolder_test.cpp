/*
 * Changes the process's current folder and checks what the platform functions then report, how
 * they complete relative paths and which error a failed change throws. The current folder belongs
 * to the whole process, so the fixture saves it before each test and puts it back afterwards.
 * Expected error codes and texts differ between Windows and POSIX.
 */
#include "platform/CurrentFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/common/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

class CurrentFolderTest : public testing::Test {
 protected:
  // Runs before root is destroyed, so the process has left the temporary folder by the time it is
  // removed.
  void TearDown() override { platform::SetCurrentFolder(saved); }
  const std::string saved = platform::CurrentFolder();
  TempFolder root;
};

TEST_F(CurrentFolderTest, ChangesTheProcessFolder) {
  fs::create_directory(root / "project");
  platform::SetCurrentFolder(root / "project");
  // The temporary folder may be reached through a link, while the system reports the resolved
  // path, so the expected path is resolved too.
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(root / "project").string());
  EXPECT_TRUE(fs::exists("."));
}

TEST_F(CurrentFolderTest, FullPathTakesAPathFromTheCurrentFolder) {
  fs::create_directory(root / "project");
  platform::SetCurrentFolder(root / "project");
  const std::string here = platform::CurrentFolder();
  const char d = platform::PathDelim;
  EXPECT_EQ(platform::FullPath("Src"), here + d + "Src");
  // "." and ".." are worked out in the text: "Src" and "Other" are never created here.
  EXPECT_EQ(platform::FullPath(std::string(".") + d + "Src" + d + ".." + d + "Other"), here + d + "Other");
  EXPECT_EQ(platform::FullPath(root / "x"), root / "x");
#ifdef _WIN32
  EXPECT_EQ(platform::FullPath("C:\\a\\..\\b"), "C:\\b");
  EXPECT_EQ(platform::FullPath("C:/a/b"), "C:\\a\\b");
#endif
}

TEST_F(CurrentFolderTest, FailureCarriesTheSystemsReason) {
  WriteFile(root / "file", "");
  struct Case {
    std::string folder;
    int error;
    std::string reason;
  };
#ifdef _WIN32
  // The system's own error codes, with the system's texts.
  const std::vector<Case> cases = {{root / "missing", ERROR_FILE_NOT_FOUND, ""}, {root / "file", ERROR_DIRECTORY, ""}};
#else
  const std::vector<Case> cases = {Case{root / "missing", ENOENT, "No such file or directory"},
                                   Case{root / "file", ENOTDIR, "Not a directory"},
                                   Case{"", ENOENT, "No such file or directory"}};
#endif
  for (const Case& c : cases) {
    try {
      platform::SetCurrentFolder(c.folder);
      ADD_FAILURE() << "no error for " << c.folder;
    } catch (const std::system_error& e) {
#ifdef _WIN32
      // Windows may report a missing folder as either a file or a path not found.
      EXPECT_TRUE(e.code().value() == c.error || e.code().value() == ERROR_PATH_NOT_FOUND) << e.code().value();
      EXPECT_EQ(std::string(e.what()), c.folder + ": " + e.code().message());
      EXPECT_FALSE(e.code().message().empty());
#else
      EXPECT_EQ(e.code().value(), c.error);
      EXPECT_EQ(std::string(e.what()), c.folder + ": " + c.reason);
#endif
    }
    // A failed change leaves the process where it was.
    EXPECT_EQ(platform::CurrentFolder(), saved);
  }
}

}  // namespace
