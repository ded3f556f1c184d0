// quarnel harvesting several folders at once: everything it writes and prints is what it
// writes and prints one folder after another, and a failure anywhere changes no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/WixSupport.h"
#include "tests/platform/TempFolder.h"
#include "tests/tools/RunCaptured.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MaskGuids;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;

// A project Wix/Product.wxs and a source Wix/Src of ten folders of different sizes, two
// with blanks in their names, nested folders, empty ones, and names with "&".
class BatchJobs : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix";
    projectFile = project + "/Product.wxs";
    fs::create_directories(project);
    WriteFile(projectFile, "");
    for (int f = 0; f < 10; ++f) {
      const std::string folder = project + "/Src/" + Name(f);
      fs::create_directories(folder + "/empty");
      for (int s = 0; s < f % 4; ++s) {
        const std::string sub = folder + "/sub " + std::to_string(s) + (s == 1 ? " & more" : "");
        fs::create_directories(sub + "/deeper");
        for (int i = 0; i < 3 + f; ++i) WriteFile(sub + "/file " + std::to_string(i) + ".dll", "x");
        WriteFile(sub + "/deeper/z.txt", "z");
      }
      for (int i = 0; i < 40 * f; ++i) WriteFile(folder + "/m" + std::to_string(i) + ".txt", "m");
    }
  }

  static std::string Name(int f) { return f == 3 ? "Program Files" : f == 6 ? "Common Files" : "Folder" + std::to_string(f); }

  ProgramResult Quarnel(std::vector<std::string> args) {
    args.insert(args.begin(), {Bin + "/quarnel", "--project", projectFile});
    return RunCaptured(args, base.Path());
  }
  // The files in the project folder, by name.
  std::map<std::string, std::string> ProjectFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(project))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
  static std::map<std::string, std::string> Masked(std::map<std::string, std::string> files) {
    for (auto& [name, text] : files) text = MaskGuids(text);
    return files;
  }

  TempFolder base;
  std::string project, projectFile;
};

TEST_F(BatchJobs, EightAtOnceWriteAndPrintWhatOneAtATimeDo) {
  const ProgramResult one = Quarnel({"--source", project + "/Src", "--include-ui", "--jobs", "1"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const auto fragmentsOne = ProjectFiles();
  ASSERT_EQ(fragmentsOne.size(), 11u);  // the project and ten fragments
  for (int round = 0; round < 3; ++round) {
    const ProgramResult eight = Quarnel({"--source", project + "/Src", "--include-ui", "--jobs", "8"});
    ASSERT_EQ(eight.exitCode, 0) << eight.err;
    EXPECT_EQ(eight.out, one.out);
    EXPECT_EQ(eight.err, one.err);
    const auto fragmentsEight = ProjectFiles();
    EXPECT_EQ(Masked(fragmentsEight), Masked(fragmentsOne));
    EXPECT_NE(fragmentsEight.at("fragment_Folder9.wxs"), fragmentsOne.at("fragment_Folder9.wxs"));  // fresh GUIDs
  }
}

// Scripts stand in for the harvester: each folder named in a case fails as the case says,
// the others print a valid fragment after a while, so that failures come while they run.
TEST_F(BatchJobs, FailureAnywhereChangesNoFileAndIsReportedAsOneAtATimeReportsIt) {
  WriteFile(project + "/fragment_Folder0.wxs", "fragment of an earlier run");
  WriteFile(project + "/fragment_Program Files.wxs", "another one");
  const std::string valid =
      "sleep 0.3; echo '<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">'; echo '</Wix>'\n";
  struct Case {
    const char* name;
    std::string script;  // the cases of the folder's name, before the valid fragment
    std::vector<std::string> folders;
    int exitCode;
    std::string errStart;
  } cases[] = {
      {"LastFailsAtOnce", "case \"$1\" in *Folder9) echo 'broken'; exit 3;; esac\n", {}, 5,
       "quarnel: the harvest of \"" + project + "/Src/Folder9\" failed: the harvester ended with exit code 3"},
      {"LaterFailsFirst",
       "case \"$1\" in *Folder7) exit 4;; *Folder2) sleep 0.5; echo 'tallow: bad arguments'; exit 0;; esac\n", {}, 5,
       "quarnel: the harvest of \"" + project + "/Src/Folder2\" failed: the harvester printed no <Wix> element"},
      {"KilledWhileOthersRun", "case \"$1\" in *Program*) kill -KILL $$;; esac\n", {}, 5,
       "quarnel: the harvest of \"" + project + "/Src/Program Files\" failed: the harvester ended with signal 9"},
      {"FailureBeforeAClash", "case \"$1\" in *Folder1) sleep 0.5; exit 2;; esac\n",
       {"--folder", project + "/Src/Folder0", "--folder", project + "/Src/Folder1", "--folder", project + "/Src/Folder4",
        "--folder", project + "/Src/Folder0"}, 5,
       "quarnel: the harvest of \"" + project + "/Src/Folder1\" failed: the harvester ended with exit code 2"},
      {"ClashAfterFolders", "", {"--folder", project + "/Src/Folder0", "--folder", project + "/Src/Folder4", "--folder", project + "/Src/Folder0"}, 7,
       "quarnel: The folders \"" + project + "/Src/Folder0\" and \"" + project + "/Src/Folder0\""},
  };
  for (const Case& c : cases) {
    WriteFile(project + "/pick.sh", c.script + valid);
    const auto before = ProjectFiles();
    std::vector<std::string> args = c.folders;
    if (args.empty()) args = {"--source", project + "/Src"};
    args.insert(args.end(), {"--template", "sh " + project + "/pick.sh \"[each_above_path]\""});
    std::vector<std::string> oneArgs = args, eightArgs = args;
    oneArgs.insert(oneArgs.end(), {"--jobs", "1"});
    eightArgs.insert(eightArgs.end(), {"--jobs", "8"});
    const ProgramResult eight = Quarnel(eightArgs);
    EXPECT_EQ(eight.exitCode, c.exitCode) << c.name << ": " << eight.err;
    EXPECT_TRUE(eight.err.starts_with(c.errStart)) << c.name << ": " << eight.err;
    EXPECT_EQ(eight.out, "") << c.name;
    EXPECT_EQ(ProjectFiles(), before) << c.name;
    const ProgramResult one = Quarnel(oneArgs);
    EXPECT_EQ(one.exitCode, eight.exitCode) << c.name;
    EXPECT_EQ(one.err, eight.err) << c.name;
    EXPECT_EQ(ProjectFiles(), before) << c.name;
  }
}

TEST_F(BatchJobs, JobsMustBeAPositiveNumber) {
  for (const char* jobs : {"0", "-1", "x", "2x", "", "100000"}) {
    const ProgramResult result = Quarnel({"--source", project + "/Src", "--jobs", jobs});
    EXPECT_EQ(result.exitCode, 2) << jobs;
    EXPECT_NE(result.err.find("--jobs"), std::string::npos) << result.err;
  }
}

}  // namespace
