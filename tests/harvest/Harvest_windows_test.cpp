// The harvest pieces on Windows: fragments replaced whole on the disk, the source variable
// over native paths (the path rules of both styles: PathStyle_test.cpp, on every system).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "harvest/Fragment.h"
#include "harvest/HarvestRun.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "tests/common/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;

TEST(WindowsFragments, AreReplacedWholeWithNoStagingFileLeft) {
  TempFolder folder;
  const std::string path = folder / "fragment_Foo.wxs";
  testing_support::WriteFile(path, "older");
  WriteFragmentFile(path, {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<Wix>", "</Wix>"});
  EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix>\r\n</Wix>\r\n");
  {
    platform::StagedFile staged = StageFragmentFile(path, {"<Wix>new</Wix>"});
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix>\r\n</Wix>\r\n");
  }  // not committed: the old file stays
  EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix>\r\n</Wix>\r\n");
  platform::StagedFile staged = StageFragmentFile(path, {"<Wix>new</Wix>"});
  CommitFragmentFile(staged);
  EXPECT_EQ(ReadFile(path), "<Wix>new</Wix>\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_FALSE(platform::IsStagingName(entry.path().filename().string())) << entry.path();
  // A folder in the way: the write fails and leaves nothing behind.
  std::filesystem::create_directory(folder / "fragment_Bar.wxs");
  EXPECT_ANY_THROW(WriteFragmentFile(folder / "fragment_Bar.wxs", {"<Wix/>"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// On Windows the variable stands for the folder in any case of A-Z, followed by a backslash;
// the parent of a drive's first-level folder is the drive.
TEST(WindowsPaths, SourceVariableTakesTheFolderInAnyCaseWithBackslashes) {
  std::vector<std::string> refs;
  const auto guid = [] { return std::string("{GUID}"); };
  const TLineChoices choices{DefaultDirectoryRef, "SourceDir", "C:\\Build Out\\R&D"};
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file0\" Source=\"c:\\BUILD out\\R&amp;D\\App\\a.dll\" />",
                              "C:\\Wix\\Product.wxs", "App", guid, refs, choices),
            "<File Id=\"App_file0\" Source=\"$(var.SourceDir)\\App\\a.dll\" />");
  EXPECT_EQ(RewriteTallowLine("<File Source=\"C:\\Build Out\\R&amp;D/App/a.dll\" />", "C:\\Wix\\Product.wxs", "App",
                              guid, refs, choices),
            "<File Source=\"C:\\Build Out\\R&amp;D/App/a.dll\" />");
  EXPECT_EQ(SourceFolderOf("C:\\Build Out\\R&D\\App"), "C:\\Build Out\\R&D");
  EXPECT_EQ(SourceFolderOf("C:\\App\\"), "C:");
  EXPECT_TRUE(SameSourceFolder("C:\\Build Out", "c:\\BUILD OUT"));
  EXPECT_EQ(SourceDefinition("S", "C:\\Build Out"), "\"-dS=C:\\Build Out\"");
}

}  // namespace
