// quarnel on trees that the component rules of Windows Installer care about: names that
// differ only in case, names that the linker would read as its variables.
#include <gtest/gtest.h>

#include <algorithm>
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

// The lines of a fragment file, without their CR LF.
std::vector<std::string> FragmentLines(const std::string& bytes) {
  std::vector<std::string> lines = Lines(bytes);
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// Two first-level folders, nested folders, a path longer than ids may be.
void MakeStableTree(const std::string& source) {
  const std::string deep = "App/" + std::string(60, 'n') + "/" + std::string(50, 'm');
  for (const std::string& folder : std::vector<std::string>{"App/bin", "App/data/x", "Lib", deep})
    fs::create_directories(source + "/" + folder);
  for (const std::string& file : std::vector<std::string>{"App/app.exe", "App/bin/a.dll", "App/bin/b.dll", "App/data/x/d.dat", "Lib/l.dll",
                                 deep + "/" + std::string(40, 'f') + ".txt"})
    WriteFile(source + "/" + file, file);
}

// With stable ids every id comes from its install path: adding a folder or a file adds
// lines and changes no other; each file is a component of its own, its key path; wixl
// builds the tree's installer.
TEST_F(ComponentRules, StableIdsChangeNoOtherIdWhenEntriesAreAdded) {
  WriteFile(projectFile, testing_support::ProductWithRefs({}));
  MakeStableTree(project + "/Src");
  const ProgramResult first = Quarnel({"--source", "Src", "--stable-ids"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string app = Fragment("fragment_App.wxs"), lib = Fragment("fragment_Lib.wxs");
  std::set<std::string> ids;
  std::size_t idCount = 0;
  for (const std::string& fragment : std::vector<std::string>{app, lib}) {
    for (const std::string& id : testing_support::ElementIds(fragment, "(?:Directory|Component|File)")) {
      EXPECT_LE(id.size(), 72u) << id;
      ids.insert(id);
      ++idCount;
    }
    const std::vector<std::string> components = testing_support::ElementIds(fragment, "Component");
    EXPECT_EQ(components.size(), testing_support::ElementIds(fragment, "File").size());
    std::size_t keyPaths = 0;
    for (std::size_t at = 0; (at = fragment.find(" KeyPath=\"yes\"", at)) != std::string::npos; ++at) ++keyPaths;
    EXPECT_EQ(keyPaths, components.size());
    // One File between each Component's start and end.
    for (std::size_t at = 0; (at = fragment.find("<Component ", at)) != std::string::npos; ++at) {
      const std::size_t end = fragment.find("</Component>", at);
      const std::string body = fragment.substr(at, end - at);
      EXPECT_EQ(testing_support::ElementIds(body, "File").size(), 1u) << body;
    }
  }
  EXPECT_EQ(ids.size(), idCount);  // unique over the run
  EXPECT_EQ(testing_support::Guids(app + lib).size(), 6u);
  const std::vector<std::string> refs = testing_support::RefLines(Lines(first.out));
  WriteFile(projectFile, testing_support::ProductWithRefs(refs));
  std::vector<std::string> listed;
  ASSERT_NO_FATAL_FAILURE(testing_support::BuildInstaller(project, {"fragment_App.wxs", "fragment_Lib.wxs"}, listed));
  const std::set<std::string> expected = testing_support::InstalledPaths(project + "/Src", {project + "/Src"});
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  EXPECT_EQ(listed.size(), expected.size());

  // A file and a folder added ("a0" sorts before every other name).
  fs::create_directories(project + "/Src/App/a0");
  WriteFile(project + "/Src/App/a0/new.txt", "n");
  WriteFile(project + "/Src/App/bin/a.cfg", "c");
  const ProgramResult second = Quarnel({"--source", "Src", "--stable-ids"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Fragment("fragment_Lib.wxs"), lib);
  const std::vector<std::string> before = FragmentLines(app), after = FragmentLines(Fragment("fragment_App.wxs"));
  std::vector<std::string> added;
  std::size_t kept = 0;
  for (const std::string& line : after) {
    if (kept < before.size() && line == before[kept])
      ++kept;
    else
      added.push_back(line);
  }
  EXPECT_EQ(kept, before.size());  // every earlier line, in its order
  ASSERT_EQ(added.size(), 8u);     // the folder, two components and two files, the ends
  for (const std::string& line : added)
    EXPECT_TRUE(line.find("a0") != std::string::npos || line.find("a.cfg") != std::string::npos ||
                line.find("</") != std::string::npos)
        << line;
  const std::vector<std::string> moreRefs = testing_support::RefLines(Lines(second.out));
  EXPECT_EQ(moreRefs.size(), refs.size() + 2);
  for (const std::string& ref : refs) EXPECT_NE(std::find(moreRefs.begin(), moreRefs.end(), ref), moreRefs.end()) << ref;
}

// Derived GUIDs: copies of the tree and project in other folders give the same bytes; another
// UpgradeCode gives other GUIDs for the same ids; a project without one stops the run.
TEST_F(ComponentRules, DerivedGuidsGiveTheSameFragmentsEverywhere) {
  const std::string otherCode = "{9A3C2E51-0B7D-4E3F-A1C2-5D6E7F809102}";
  std::map<std::string, std::string> fragments[3];
  for (int i = 0; i < 3; ++i) {
    const std::string where = base / ("copy" + std::to_string(i)), file = where + "/Product.wxs";
    MakeStableTree(where + "/Src");
    std::string product = testing_support::ProductWithRefs({});
    if (i == 2) product.replace(product.find("{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}"), 38, otherCode);
    WriteFile(file, product);
    const ProgramResult result =
        RunCaptured({Bin + "/quarnel", "--project", file, "--source", where + "/Src", "--derived-guids"}, where);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"fragment_App.wxs", "fragment_Lib.wxs"}) fragments[i][name] = ReadFile(where + "/" + name);
  }
  EXPECT_EQ(fragments[0], fragments[1]);
  std::set<std::string> guids;
  for (const auto& [name, bytes] : fragments[0]) {
    EXPECT_EQ(testing_support::MaskGuids(bytes), testing_support::MaskGuids(fragments[2].at(name))) << name;
    for (const std::string& guid : testing_support::Guids(bytes)) {
      EXPECT_EQ(guid[15], '5') << guid;  // version 5
      guids.insert(guid);
    }
    for (const std::string& guid : testing_support::Guids(fragments[2].at(name))) EXPECT_EQ(guids.count(guid), 0u);
  }
  EXPECT_EQ(guids.size(), 6u);

  // No UpgradeCode: exit 2, nothing written, unless the namespace is given.
  MakeStableTree(project + "/Src");
  WriteFile(projectFile, "<Wix><Product Id=\"*\" Name=\"x\"/></Wix>");
  const ProgramResult none = Quarnel({"--source", "Src", "--stable-ids"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("has no <Product> with an UpgradeCode"), std::string::npos) << none.err;
  EXPECT_EQ(ProjectFiles(), std::set<std::string>{"Product.wxs"});
  EXPECT_EQ(Quarnel({"--source", "Src", "--stable-ids", "--guid-namespace", "nonsense"}).exitCode, 2);
  const ProgramResult given = Quarnel({"--source", "Src", "--stable-ids", "--guid-namespace", otherCode});
  ASSERT_EQ(given.exitCode, 0) << given.err;
  EXPECT_EQ(Fragment("fragment_App.wxs"), fragments[2].at("fragment_App.wxs"));

  // A check compares the GUIDs too.
  EXPECT_EQ(Quarnel({"--source", "Src", "--stable-ids", "--guid-namespace", otherCode, "--check"}).exitCode, 0);
  const ProgramResult changed =
      Quarnel({"--source", "Src", "--stable-ids", "--guid-namespace", "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}", "--check"});
  EXPECT_EQ(changed.exitCode, 8);
  EXPECT_NE(changed.out.find("fragment_App.wxs (" + project + "/Src/App): GUIDs would change: 5\n"), std::string::npos)
      << changed.out;
}

}  // namespace
