#include "platform/ShellOpen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/platform/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// PATH set to one folder for the life of the object.
class OnlyOnPath {
 public:
  explicit OnlyOnPath(const std::string& folder) : saved_(getenv("PATH")) { setenv("PATH", folder.c_str(), 1); }
  ~OnlyOnPath() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(ShellOpenFile, ReportsWhetherTheOpenerStarted) {
  TempFolder bin, work;
  {
    OnlyOnPath path(bin.Path());
    EXPECT_FALSE(platform::ShellOpenFile(work / "readme.rtf", "", "", 5));
  }
  WriteFile(bin / "xdg-open", "#!/bin/sh\ntouch \"$1\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  OnlyOnPath path(bin.Path() + ":/usr/bin:/bin");
  EXPECT_FALSE(platform::ShellOpenFile(work / "readme.rtf", "", work / "missing", 5));
  ASSERT_TRUE(platform::ShellOpenFile(work / "readme.rtf", "", work.Path(), 5));
  EXPECT_TRUE(testing_support::WaitForFile(work / "readme.rtf"));
}

}  // namespace
