// quarnel.exe run as a user runs it on Windows, with tallow.exe: Windows paths with
// drive letters and backslashes, a folder with blanks and one with "&".
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/ProgramPath.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

std::string OwnFolder() {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.rfind('\\'));
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

class WindowsBatch : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix Work";
    projectFile = project + "\\Product.wxs";
    fs::create_directories(project + "\\Src\\App & Co\\bin");
    fs::create_directories(project + "\\Src\\My Docs\\empty");
    WriteFile(project + "\\Src\\App & Co\\bin\\app.exe", "a");
    WriteFile(project + "\\Src\\App & Co\\readme.txt", "r");
    WriteFile(project + "\\Src\\My Docs\\guide.txt", "g");
    WriteFile(projectFile, "");
  }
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
  EXPECT_TRUE(result.err.starts_with("The \"Quarnel Tallow\" process has completed with 3 Components discovered.\n"))
      << result.err;
  const std::string app = ReadFile(project + "\\fragment_App & Co.wxs");
  EXPECT_TRUE(app.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix ")) << app;
  EXPECT_NE(app.find("<DirectoryRef Id=\"INSTALLDIR\">"), std::string::npos);
  EXPECT_NE(app.find("Name=\"app.exe\" Source=\"Src\\App &amp; Co\\bin\\app.exe\" />"), std::string::npos) << app;
  EXPECT_NE(app.find("Name=\"readme.txt\" Source=\"Src\\App &amp; Co\\readme.txt\" />"), std::string::npos) << app;
  EXPECT_EQ(app.find(":\\"), std::string::npos) << app;  // no absolute path is left
  const std::string docs = ReadFile(project + "\\fragment_My Docs.wxs");
  EXPECT_NE(docs.find("Source=\"Src\\My Docs\\guide.txt\""), std::string::npos) << docs;
  EXPECT_NE(result.out.find("      <ComponentRef Id=\"App___Co_component0\" />\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\ncd " + project + "\\\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\ncandle.exe \"fragment_App & Co.wxs\" \"fragment_My Docs.wxs\"  Product.wxs\n"),
            std::string::npos)
      << result.out;
}

TEST_F(WindowsBatch, RelativeFoldersAreTakenFromTheProjectFolder) {
  const ProgramResult result =
      Quarnel({"--project", projectFile, "--source", "Wix Work\\Src", "--folder", "Wix Work\\Src\\My Docs"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(project + "\\fragment_My Docs.wxs"));
  EXPECT_FALSE(fs::exists(project + "\\fragment_App & Co.wxs"));
}

TEST_F(WindowsBatch, FailuresHaveTheirExitCodes) {
  EXPECT_EQ(Quarnel({"--project", projectFile, "--source", project + "\\Nope"}).exitCode, 4);
  const ProgramResult harvester = Quarnel({"--project", projectFile, "--source", project + "\\Src", "--template",
                                           "no-such-harvester -d [each_above_path]"});
  EXPECT_EQ(harvester.exitCode, 5);
  EXPECT_TRUE(harvester.err.starts_with("quarnel: cannot start the harvester: no-such-harvester -d ")) << harvester.err;
  EXPECT_FALSE(fs::exists(project + "\\fragment_App & Co.wxs"));
  EXPECT_EQ(Quarnel({"--project", base / "Nowhere\\Product.wxs", "--source", "Src"}).exitCode, 3);
}

TEST(WindowsBatchProgram, VersionComesFromTheProgramsVersionResource) {
  TempFolder folder;
  const ProgramResult result = RunCaptured({OwnFolder() + "\\quarnel.exe", "--version"}, folder.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(WithoutCr(result.out), "quarnel " QUARNEL_VERSION "\n");
}

}  // namespace
