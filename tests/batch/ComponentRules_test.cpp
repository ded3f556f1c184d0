// quarnel on trees that the component rules of Windows Installer care about: names that
// differ only in case, names that the linker would read as its variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;

// A project folder Wix with Product.wxs and the source Wix/Src.
class ComponentRules : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix";
    projectFile = project + "/Product.wxs";
    fs::create_directories(project + "/Src");
    WriteFile(projectFile, "");
  }
  ProgramResult Quarnel(std::vector<std::string> args) {
    args.insert(args.begin(), {Bin + "/quarnel", "--project", projectFile});
    return RunCaptured(args, project);
  }
  // The files beside the project.
  std::set<std::string> ProjectFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(project))
      if (!entry.is_directory()) names.insert(entry.path().filename().string());
    return names;
  }
  std::string Fragment(const std::string& name) const { return ReadFile(project + "/" + name); }

  TempFolder base;
  std::string project, projectFile;
};

TEST_F(ComponentRules, NamesThatDifferOnlyInCaseInOneFolderFailTheRun) {
  fs::create_directories(project + "/Src/Doc/html");
  fs::create_directories(project + "/Src/Plain/Index");
  WriteFile(project + "/Src/Plain/index.html", "p");  // a file and a folder of other names
  WriteFile(project + "/Src/Plain/Index/index.html", "p");
  WriteFile(project + "/Src/Doc/html/Index.html", "1");
  WriteFile(project + "/Src/Doc/html/index.html", "2");
  const ProgramResult result = Quarnel({"--source", "Src"});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_TRUE(result.err.starts_with("quarnel: the harvest of \"" + project +
                                     "/Src/Doc\" failed: the names \"Index.html\" and \"index.html\" in \"" + project +
                                     "/Src/Doc/html\" differ only in case, and Windows keeps only one of them; no "
                                     "file was changed."))
      << result.err;
  EXPECT_EQ(ProjectFiles(), std::set<std::string>{"Product.wxs"});

  fs::remove(project + "/Src/Doc/html/index.html");
  EXPECT_EQ(Quarnel({"--source", "Src"}).exitCode, 0);
}

TEST_F(ComponentRules, FirstLevelFoldersThatDifferOnlyInCaseClash) {
  for (const char* folder : {"Lib", "lib", "Other"}) {
    fs::create_directories(project + "/Src/" + folder);
    WriteFile(project + "/Src/" + folder + "/a.txt", folder);
  }
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--whole-names"}}) {
    std::vector<std::string> args = {"--source", "Src"};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramResult result = Quarnel(args);
    EXPECT_EQ(result.exitCode, 7);
    const std::size_t lib = result.err.find(project + "/Src/Lib\""), lower = result.err.find(project + "/Src/lib\"");
    EXPECT_NE(lib, std::string::npos) << result.err;
    EXPECT_NE(lower, std::string::npos) << result.err;
    EXPECT_NE(result.err.find("differ only in case"), std::string::npos) << result.err;
    EXPECT_EQ(ProjectFiles(), std::set<std::string>{"Product.wxs"});
  }
  // Fragment files of other names, ids that differ only in case.
  fs::create_directories(project + "/Src/a-b");
  fs::create_directories(project + "/Src/A_b");
  const ProgramResult prefixes = Quarnel({"--folder", "Src/a-b", "--folder", "Src/A_b"});
  EXPECT_EQ(prefixes.exitCode, 7);
  EXPECT_NE(prefixes.err.find("would both give their ids the prefix \"A_b_\" (or \"a_b_\")"), std::string::npos)
      << prefixes.err;
  // Names without their extensions that differ only in case: whole names part them.
  fs::remove_all(project + "/Src/lib");
  fs::create_directories(project + "/Src/LIB.x");
  WriteFile(project + "/Src/LIB.x/b.txt", "b");
  const ProgramResult ids = Quarnel({"--folder", "Src/Lib", "--folder", "Src/LIB.x", "--prefix", "f_"});
  EXPECT_EQ(ids.exitCode, 7);
  EXPECT_NE(ids.err.find("Src/LIB.x\" would be harvested into the fragment files"), std::string::npos) << ids.err;
  EXPECT_NE(ids.err.find("--whole-names gives each its own file"), std::string::npos) << ids.err;
  const ProgramResult whole = Quarnel({"--folder", "Src/Lib", "--folder", "Src/LIB.x", "--whole-names"});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
}

// The linker reads "!(loc.Bar)" as a localization variable: the fragment writes "!!(",
// its escape, as it writes "$$" for "$".
TEST_F(ComponentRules, BangParenthesisInANameIsEscaped) {
  fs::create_directories(project + "/Src/App/!(wix.Dir)");
  WriteFile(project + "/Src/App/!(loc.Bar).txt", "x");
  WriteFile(project + "/Src/App/!(wix.Dir)/wow!.txt", "y");
  const ProgramResult result = Quarnel({"--source", "Src"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string fragment = Fragment("fragment_App.wxs");
  EXPECT_NE(fragment.find(" Name=\"!!(loc.Bar).txt\" Source=\"Src/App/!!(loc.Bar).txt\""), std::string::npos)
      << fragment;
  EXPECT_NE(fragment.find(" Name=\"!!(wix.Dir)\""), std::string::npos) << fragment;
  EXPECT_NE(fragment.find(" Name=\"wow!.txt\" Source=\"Src/App/!!(wix.Dir)/wow!.txt\""), std::string::npos)
      << fragment;
  // A check reads the names back as they are.
  const ProgramResult same = Quarnel({"--source", "Src", "--check"});
  EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
  fs::remove(project + "/Src/App/!(loc.Bar).txt");
  const ProgramResult gone = Quarnel({"--source", "Src", "--check"});
  EXPECT_EQ(gone.exitCode, 8);
  EXPECT_NE(gone.out.find("\n- App\\!(loc.Bar).txt\n"), std::string::npos) << gone.out;
}

// Builds Install.msi from the project and its fragments with the summary's references, and
// gives each component's GUID by its folder.
std::map<std::string, std::string> BuiltComponents(const std::string& project, const std::string& summary,
                                                   const std::vector<std::string>& fragments) {
  WriteFile(project + "/Product.wxs", testing_support::ProductWithRefs(testing_support::RefLines(Lines(summary))));
  std::vector<std::string> listed;
  testing_support::BuildInstaller(project, fragments, listed);
  return testing_support::ComponentIdsByFolder(project);
}

// A re-harvest with --keep-guids, each component's GUID read from the installers wixl
// builds: a component keeps its GUID only while its files stay the same.
TEST_F(ComponentRules, KeptGuidsFollowTheComponentRules) {
  const std::string app = project + "/Src/App";
  for (const char* folder : {"bin", "data", "docs", "keep", "lib", "plugins/old"}) fs::create_directories(app + "/" + folder);
  for (const char* file : {"app.exe", "bin/a.dll", "bin/b.dll", "data/x.dat", "data/y.dat", "docs/Readme.txt",
                           "keep/k.txt", "lib/a.key", "lib/b.dat", "plugins/old/p.dll"})
    WriteFile(app + "/" + file, file);
  const ProgramResult first = Quarnel({"--source", "Src"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::map<std::string, std::string> before;
  ASSERT_NO_FATAL_FAILURE(before = BuiltComponents(project, first.out, {"fragment_App.wxs"}));
  ASSERT_EQ(before.size(), 7u);

  WriteFile(app + "/bin/c.dll", "c");                                // a file added
  fs::remove(app + "/data/y.dat");                                   // a file deleted
  fs::remove(app + "/lib/a.key");                                    // the key file deleted
  fs::rename(app + "/plugins/old", app + "/plugins/new");            // a subfolder renamed
  fs::rename(app + "/docs/Readme.txt", app + "/docs/README.TXT");    // a case-only rename
  const ProgramResult check = Quarnel({"--source", "Src", "--keep-guids", "--check"});
  EXPECT_EQ(check.exitCode, 8);
  for (const char* line : {"\n~ App\\bin: + c.dll\n", "\n~ App\\data: - y.dat\n", "\n~ App\\lib: - a.key\n",
                           "\n+ App\\plugins\\new\\p.dll\n"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << " in " << check.out;
  EXPECT_EQ(check.out.find("~ App\\plugins"), std::string::npos) << check.out;

  const ProgramResult second = Quarnel({"--source", "Src", "--keep-guids"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("<!-- Component GUIDs: 3 kept, 3 changed, 1 new; "
                            "components of the earlier fragments gone: 1 -->"),
            std::string::npos)
      << second.out;
  std::map<std::string, std::string> after;
  ASSERT_NO_FATAL_FAILURE(after = BuiltComponents(project, second.out, {"fragment_App.wxs"}));
  const struct {
    const char* folder;
    bool kept;
  } table[] = {{"App", true},      {"App/keep", true}, {"App/docs", true},        {"App/bin", false},
               {"App/data", false}, {"App/lib", false}, {"App/plugins/new", false}};
  std::set<std::string> guids;
  for (const auto& row : table) {
    ASSERT_EQ(after.count(row.folder), 1u) << row.folder;
    const std::string was = before.count(row.folder) ? before.at(row.folder) : "";
    EXPECT_EQ(after.at(row.folder) == was, row.kept) << row.folder;
    guids.insert(after.at(row.folder));
  }
  EXPECT_EQ(before.count("App/plugins/new"), 0u);
  EXPECT_EQ(guids.size(), after.size());
  // A new GUID is none of the earlier ones.
  for (const auto& row : table) {
    if (row.kept) continue;
    for (const auto& [folder, guid] : before) EXPECT_NE(after.at(row.folder), guid) << row.folder << " and " << folder;
  }
}

}  // namespace
