#include "platform/CurrentFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tests/platform/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

class CurrentFolderTest : public testing::Test {
 protected:
  void TearDown() override { platform::SetCurrentFolder(saved); }
  const std::string saved = platform::CurrentFolder();
  TempFolder root;
};

TEST_F(CurrentFolderTest, ChangesTheProcessFolder) {
  fs::create_directory(root / "project");
  platform::SetCurrentFolder(root / "project");
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(root / "project").string());
  EXPECT_TRUE(fs::exists("."));
}

TEST_F(CurrentFolderTest, FailureCarriesTheSystemsReason) {
  WriteFile(root / "file", "");
  struct Case {
    std::string folder;
    int error;
    std::string reason;
  };
  for (const Case& c : {Case{root / "missing", ENOENT, "No such file or directory"},
                        Case{root / "file", ENOTDIR, "Not a directory"}, Case{"", ENOENT, "No such file or directory"}}) {
    try {
      platform::SetCurrentFolder(c.folder);
      ADD_FAILURE() << "no error for " << c.folder;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.error);
      EXPECT_EQ(std::string(e.what()), c.folder + ": " + c.reason);
    }
    EXPECT_EQ(platform::CurrentFolder(), saved);
  }
}

}  // namespace
