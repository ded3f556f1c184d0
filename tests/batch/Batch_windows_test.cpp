// quarnel.exe run as a user runs it on Windows, with tallow.exe: Windows paths with
// drive letters and backslashes, a folder with blanks and one with "&".
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/AtomicFile.h"
#include "platform/ProgramPath.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WindowsProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::OwnFolder;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WithoutCr;
using testing_support::WriteFile;

// Starts the built quarnel.exe as a child process on a small source tree and judges it from
// outside, by exit code, both output streams and the files left in the project folder. SetUp
// builds that tree anew for each fixture test, and Quarnel runs the program from the temporary
// folder above the project, so relative arguments resolve from there. The last two tests also
// prepare the project folder itself, with a held lock, a cut-off commit or a link, before they
// look at what a run does.
class WindowsBatch : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix Work";
    projectFile = project + "\\Product.wxs";
    // Creates the project folder too, as a missing parent, so the file writes below depend on it.
    fs::create_directories(project + "\\Src\\App & Co\\bin");
    // The folder "empty" holds no file and must add nothing to the component count.
    fs::create_directories(project + "\\Src\\My Docs\\empty");
    WriteFile(project + "\\Src\\App & Co\\bin\\app.exe", "a");
    WriteFile(project + "\\Src\\App & Co\\readme.txt", "r");
    WriteFile(project + "\\Src\\My Docs\\guide.txt", "g");
    WriteFile(projectFile, "");
  }
  // Carriage returns are stripped from both streams, so expected texts can use a plain "\n";
  // fragments read with ReadFile are not stripped.
  ProgramResult Quarnel(std::vector<std::string> args) {
    args.insert(args.begin(), OwnFolder() + "\\quarnel.exe");
    ProgramResult result = RunCaptured(args, base.Path());
    result.out = WithoutCr(result.out);
    result.err = WithoutCr(result.err);
    return result;
  }

  TempFolder base;
  std::string project, projectFile;
};

TEST_F(WindowsBatch, HarvestsIntoFragmentsWithRelativeBackslashedSources) {
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", project + "\\Src"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The 3 components are app.exe, readme.txt and guide.txt.
  EXPECT_TRUE(result.err.starts_with("The \"Quarnel Tallow\" process has completed with 3 Components discovered.\n"))
      << result.err;
  // Each first-level folder under Src gets its own fragment. Its "&" stays as it is in the file
  // name but must be escaped in the XML inside.
  const std::string app = ReadFile(project + "\\fragment_App & Co.wxs");
  EXPECT_TRUE(app.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix ")) << app;
  EXPECT_NE(app.find("<DirectoryRef Id=\"INSTALLDIR\">"), std::string::npos);
  EXPECT_NE(app.find("Name=\"app.exe\" Source=\"Src\\App &amp; Co\\bin\\app.exe\" />"), std::string::npos) << app;
  EXPECT_NE(app.find("Name=\"readme.txt\" Source=\"Src\\App &amp; Co\\readme.txt\" />"), std::string::npos) << app;
  EXPECT_EQ(app.find(":\\"), std::string::npos) << app;  // no absolute path is left
  const std::string docs = ReadFile(project + "\\fragment_My Docs.wxs");
  EXPECT_NE(docs.find("Source=\"Src\\My Docs\\guide.txt\""), std::string::npos) << docs;
  // Blank, "&" and blank each turn into an underscore, so "App & Co" gives "App___Co".
  EXPECT_NE(result.out.find("      <ComponentRef Id=\"App___Co_component0\" />\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\ncd " + project + "\\\n"), std::string::npos) << result.out;
  // Only names with blanks are quoted, and the two blanks before Product.wxs are part of the exact
  // match.
  EXPECT_NE(result.out.find("\ncandle.exe \"fragment_App & Co.wxs\" \"fragment_My Docs.wxs\"  Product.wxs\n"),
            std::string::npos)
      << result.out;
}

TEST_F(WindowsBatch, RelativeFoldersAreTakenFromTheProjectFolder) {
  // Both paths start with "Wix Work", so they lead to the sources only from the working folder,
  // base. The fragment checked below proves the folder was found, as a missing one also ends with
  // exit 0.
  const ProgramResult result =
      Quarnel({"--project", projectFile, "--source", "Wix Work\\Src", "--folder", "Wix Work\\Src\\My Docs"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(project + "\\fragment_My Docs.wxs"));
  // --folder narrows the harvest, although --source covers this sibling as well.
  EXPECT_FALSE(fs::exists(project + "\\fragment_App & Co.wxs"));
}

TEST_F(WindowsBatch, FailuresHaveTheirExitCodes) {
  EXPECT_EQ(Quarnel({"--project", projectFile, "--source", project + "\\Nope"}).exitCode, 4);
  const ProgramResult harvester = Quarnel({"--project", projectFile, "--source", project + "\\Src", "--template",
                                           "no-such-harvester -d [each_above_path]"});
  EXPECT_EQ(harvester.exitCode, 5);
  // Only the start of the message is compared, up to where the folder's path is filled in.
  EXPECT_TRUE(harvester.err.starts_with("quarnel: cannot start the harvester: no-such-harvester -d ")) << harvester.err;
  EXPECT_FALSE(fs::exists(project + "\\fragment_App & Co.wxs"));
  // No Src exists here either, yet the missing project folder decides the code: 3, not 4.
  EXPECT_EQ(Quarnel({"--project", base / "Nowhere\\Product.wxs", "--source", "Src"}).exitCode, 3);
}

TEST(WindowsBatchProgram, VersionComesFromTheProgramsVersionResource) {
  TempFolder folder;
  const ProgramResult result = RunCaptured({OwnFolder() + "\\quarnel.exe", "--version"}, folder.Path());
  EXPECT_EQ(result.exitCode, 0);
  // QUARNEL_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(WithoutCr(result.out), "quarnel " QUARNEL_VERSION "\n");
}

// One run at a time in a project folder: one that finds the folder held exits with 9 and
// changes nothing; a run ended among its renames leaves its commit record, and the next
// run completes that commit before anything else.
TEST_F(WindowsBatch, OneRunAtATimeAndACutOffCommitIsCompleted) {
  const std::vector<std::string> both = {"--project", projectFile, "--source", project + "\\Src"};
  {
    // The test process holds the lock itself. The inner block must end before the next run, which
    // would otherwise be refused too.
    const std::unique_ptr<platform::FolderLock> other = platform::FolderLock::TryTake(project + "\\");
    ASSERT_NE(other, nullptr);
    const ProgramResult refused = Quarnel(both);
    EXPECT_EQ(refused.exitCode, 9);
    EXPECT_EQ(refused.err, "quarnel: another harvest is running in " + project + "\n");
    EXPECT_FALSE(fs::exists(project + "\\fragment_My Docs.wxs"));
  }
  {
    // With two fragments, a kill at 2 falls after the first rename and before the second, so the
    // next run reports 1 file completed.
    const testing_support::ScopedEnv kill("QUARNEL_COMMIT_KILL_AT", "2");
    ASSERT_EQ(Quarnel(both).exitCode, 137);
  }
  EXPECT_TRUE(fs::exists(project + "\\.qcommit"));
  // The missing folder yields nothing to harvest, so both fragments found below come from the
  // cut-off run.
  const ProgramResult next = Quarnel({"--project", projectFile, "--folder", project + "\\Src\\Missing"});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_NE(next.err.find("quarnel: Completed the commit of an earlier harvest that was cut off: 1 fragment file"),
            std::string::npos)
      << next.err;
  EXPECT_TRUE(fs::exists(project + "\\fragment_My Docs.wxs"));
  EXPECT_TRUE(fs::exists(project + "\\fragment_App & Co.wxs"));
  for (const auto& entry : fs::directory_iterator(project)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".qtmp-") || name == ".qcommit") << name;
  }
}

// A fragment path that is a symbolic link (a reparse point) is refused with exit 6, and
// the file it points to stays as it was.
TEST_F(WindowsBatch, AFragmentPathThatIsALinkIsRefused) {
  TempFolder outside;
  const std::string target = outside / "kept.txt";
  WriteFile(target, "not a fragment");
  const std::string link = project + "\\fragment_My Docs.wxs";
  // Going through u8string makes the path read the bytes as UTF-8 instead of the system's code
  // page.
  const fs::path linkPath(std::u8string(link.begin(), link.end()));
  ::CreateSymbolicLinkW(linkPath.c_str(), fs::path(std::u8string(target.begin(), target.end())).c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // Wine 8 makes no link here (and shows a Unix link as a plain file): the test needs Windows.
  const DWORD attributes = ::GetFileAttributesW(linkPath.c_str());
  // The attributes are those of the link itself, not of its target, so this catches both a link
  // that was not made and one shown as a plain file.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "the system makes no symbolic link that shows as a reparse point";
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", project + "\\Src"});
  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_NE(result.err.find("is a link to"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(target), "not a fragment");
  // One link stops the whole run: the other folder, whose path is free, gets no fragment either.
  EXPECT_FALSE(fs::exists(project + "\\fragment_App & Co.wxs"));
}

}  // namespace
