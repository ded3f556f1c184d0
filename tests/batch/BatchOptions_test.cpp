// quarnel's --keep-guids, --check, --component-group and --exclude, run as a user runs
// them on real trees with the tallow stand-in, and the installers wixl builds from them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "support/CalcWorkUnit.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildInstaller;
using testing_support::ComponentIdsByFolder;
using testing_support::Guids;
using testing_support::InstalledPaths;
using testing_support::Lines;
using testing_support::ProductWithRefs;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;

// The reference lines of a summary (ComponentRef or ComponentGroupRef).
std::vector<std::string> RefLines(const std::string& summary, const std::string& element = "<ComponentRef ") {
  // The element text carries its opening bracket and closing blank, so "<ComponentRef " does not
  // match a "<ComponentGroupRef " line, and the two kinds can be counted apart.
  std::vector<std::string> refs;
  for (const std::string& line : Lines(summary))
    if (line.find(element) != std::string::npos) refs.push_back(line);
  return refs;
}

// Every file and folder under a folder with its size and modification time.
// (the folder's own time included: a file made and removed again changes it).
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> entries;
  const auto add = [&](const std::string& path) {
    // lstat describes a symbolic link itself, not the file it points to.
    struct stat st {};
    lstat(path.c_str(), &st);
    // The nanoseconds tell two writes within one second apart. Each entry is one string in a
    // sorted set, so two listings compare with == whatever order the folders are read in.
    entries.insert(path + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec));
  };
  // The recursive iterator does not yield the folder it starts from, so that one is added by hand.
  add(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) add(entry.path().string());
  return entries;
}

// A project folder Wix with Product.wxs; Src/Foo with nested folders and an empty one,
// Src/Bar with a folder of documents and an older one inside it.
class BatchOptions : public testing::Test {
 protected:
  void SetUp() override {
    project = base / "Wix";
    projectFile = project + "/Product.wxs";
    for (const char* folder : {"Src/Foo/sub dir/deeper", "Src/Foo/empty", "Src/Bar/docs/old"})
      fs::create_directories(project + "/" + folder);
    // Each file's content is its own relative path. Six folders hold files (Foo, Foo/sub dir,
    // Foo/sub dir/deeper, Bar, Bar/docs, Bar/docs/old), which gives the six components the tests
    // count; Foo/empty gives none.
    for (const char* file :
         {"Src/Foo/a.txt", "Src/Foo/b&c.txt", "Src/Foo/sub dir/x y.txt", "Src/Foo/sub dir/deeper/z.dll",
          "Src/Bar/readme.txt", "Src/Bar/docs/guide.txt", "Src/Bar/docs/old/notes.txt"})
      WriteFile(project + "/" + file, file);
    WriteFile(projectFile, "");
  }

  // The extra arguments follow the fixed ones. The process starts in the project folder, which is
  // what makes the relative "Src" and a test's "Src/Bar" resolve.
  ProgramResult Quarnel(std::vector<std::string> more) {
    std::vector<std::string> args = {Bin + "/quarnel", "--project", projectFile, "--source", "Src"};
    args.insert(args.end(), more.begin(), more.end());
    return RunCaptured(args, project);
  }
  // Pastes the references into the product and builds it: msiextract's list of its files.
  std::set<std::string> Build(const std::vector<std::string>& refs, const std::vector<std::string>& fragments) {
    // This overwrites Product.wxs, and the file keeps these references until a test writes it
    // again.
    WriteFile(projectFile, ProductWithRefs(refs));
    std::vector<std::string> listed;
    // The EXPECT form is needed because this method returns a value; googletest's ASSERT macros
    // compile only in functions returning void.
    EXPECT_NO_FATAL_FAILURE(BuildInstaller(project, fragments, listed));
    // The returned set would hide a file installed twice, so duplicates are looked for while the
    // list is still whole.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
    return {listed.begin(), listed.end()};
  }
  // Worked out anew at each call, so a call after a test has changed Src gives the changed tree.
  std::set<std::string> Tree() const { return InstalledPaths(project + "/Src", {project + "/Src"}); }

  TempFolder base;
  std::string project, projectFile;
};

// Harvest, add a file to an empty folder of Foo, remove a subfolder of Bar, harvest again
// keeping the GUIDs: the installers hold exactly their trees and the components still
// there have their old ComponentIds.
TEST_F(BatchOptions, ReharvestKeepsTheGuidsOfTheComponentsStillThere) {
  // No fragment exists yet, so there is nothing to keep and all six components count as new.
  const ProgramResult first = Quarnel({"--keep-guids"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(
      first.out.find("-->\n<!-- Component GUIDs: 0 kept, 0 changed, 6 new; components of the earlier fragments gone: 0 -->\n"),
      std::string::npos)
      << first.out;
  // The last line of the completion text depends on the option: without --keep-guids it warns that
  // the GUIDs will update each time.
  EXPECT_TRUE(
      first.err.ends_with("You can run this process again and again: components found before keep their GUIDs.\n"));
  const std::vector<std::string> fragments = {"fragment_Foo.wxs", "fragment_Bar.wxs"};
  EXPECT_EQ(Build(RefLines(first.out), fragments), Tree());
  // Taken before the second build, as the record of which id each folder had. The keys are folders
  // relative to Src, such as "Bar/docs/old".
  const std::map<std::string, std::string> before = ComponentIdsByFolder(project);
  ASSERT_EQ(before.size(), 6u);

  // Foo/empty gets its first file and with it a component, while Bar/docs/old loses its own. Of
  // the six earlier components five stay and one goes, and one new one makes six again.
  WriteFile(project + "/Src/Foo/empty/new.txt", "new");
  fs::remove_all(project + "/Src/Bar/docs/old");
  // Build left the references of the first run in the project file; emptying it gives the second
  // harvest the same project as the first.
  WriteFile(projectFile, "");
  const ProgramResult second = Quarnel({"--keep-guids"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(
      second.out.find("-->\n<!-- Component GUIDs: 5 kept, 0 changed, 1 new; components of the earlier fragments gone: 1 -->\n"),
      std::string::npos)
      << second.out;
  EXPECT_EQ(Build(RefLines(second.out), fragments), Tree());
  const std::map<std::string, std::string> after = ComponentIdsByFolder(project);
  ASSERT_EQ(after.size(), 6u);
  // The new folder is handled first because it has no earlier id. For a folder that was not there
  // before, at() would throw and fail the test.
  for (const auto& [folder, id] : after) {
    if (folder == "Foo/empty")
      EXPECT_EQ(before.count(folder), 0u);
    else
      EXPECT_EQ(id, before.at(folder)) << folder;
  }
  EXPECT_EQ(after.count("Bar/docs/old"), 0u);
  // The new component must not take over a used id, and that includes the id of the removed
  // Bar/docs/old, which is still in this set.
  std::set<std::string> all;
  for (const auto& [folder, id] : before) all.insert(id);
  EXPECT_EQ(all.count(after.at("Foo/empty")), 0u);

  // Without the option every GUID is new again.
  const ProgramResult plain = Quarnel({});
  ASSERT_EQ(plain.exitCode, 0);
  for (const std::string& guid : Guids(ReadFile(project + "/fragment_Foo.wxs"))) EXPECT_EQ(all.count(guid), 0u);
}

TEST_F(BatchOptions, CheckTellsWhatWouldChangeAndWritesNothing) {
  // Src/New does not exist at first: the early checks pass over it and count two fragment files.
  // Once the folder is made, the same arguments cover three.
  const std::vector<std::string> folders = {"--folder", "Src/Bar", "--folder", "Src/Foo", "--folder", "Src/New"};
  const auto check = [&](std::vector<std::string> options) {
    options.insert(options.end(), folders.begin(), folders.end());
    return Quarnel(options);
  };
  // The check needs fragments to compare with, so a real harvest comes first.
  ASSERT_EQ(Quarnel({"--keep-guids"}).exitCode, 0);
  // What a killed writer left staged stays too: a harvest would remove it, a check does not.
  WriteFile(project + "/.qtmp-0123abcd", "left by a killed run");
  // Taken after the harvest and after the staged file is written, so any later difference comes
  // from a check.
  const std::set<std::string> written = Listing(project);

  const ProgramResult clean = check({"--check", "--keep-guids"});
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "2 fragment files checked: none would change.\n");
  // Without --keep-guids only the GUIDs would differ, which the check leaves aside.
  EXPECT_EQ(check({"--check"}).exitCode, 0);
  // One comparison covers both checks above, with and without --keep-guids.
  EXPECT_EQ(Listing(project), written);

  // The three edits give three kinds of report. A file added to a folder that had files shows as
  // "+" for the file and "~" for its component. notes.txt was the last file of its folder, so
  // there is just a "-" line. A new folder is reported as a new fragment.
  WriteFile(project + "/Src/Foo/sub dir/added.txt", "added");
  fs::remove(project + "/Src/Bar/docs/old/notes.txt");
  fs::create_directories(project + "/Src/New");
  WriteFile(project + "/Src/New/n.txt", "n");
  const std::set<std::string> changedSource = Listing(project);
  const ProgramResult changed = check({"--check", "--keep-guids"});
  // Exit code 8 means that something would change; the details go to standard output and the count
  // to standard error.
  EXPECT_EQ(changed.exitCode, 8);
  EXPECT_EQ(changed.out, "fragment_Bar.wxs (" + project +
                             "/Src/Bar):\n"
                             "- Bar\\docs\\old\\notes.txt\n"
                             "fragment_Foo.wxs (" +
                             project +
                             "/Src/Foo):\n"
                             "+ Foo\\sub dir\\added.txt\n"
                             "~ Foo\\sub dir: + added.txt\n"
                             "fragment_New.wxs (" +
                             project + "/Src/New): new fragment\n");
  EXPECT_EQ(changed.err, "quarnel: 3 of 3 fragment files would change; nothing was written\n");
  // Leaving the GUIDs aside must not hide real changes: without --keep-guids the answer is still
  // 8.
  EXPECT_EQ(check({"--check"}).exitCode, 8);
  EXPECT_EQ(Listing(project), changedSource);  // not a byte, not a temporary file

  // After the harvest, nothing would change again.
  ASSERT_EQ(Quarnel({"--keep-guids"}).exitCode, 0);
  EXPECT_EQ(check({"--check", "--keep-guids"}).exitCode, 0);
}

TEST_F(BatchOptions, ComponentGroupsBuildAnInstallerOfExactlyTheTree) {
  const ProgramResult result = Quarnel({"--component-group"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> groups = RefLines(result.out, "<ComponentGroupRef ");
  // Compared as a set, so the order of the groups in the summary is left open.
  EXPECT_EQ(std::set<std::string>(groups.begin(), groups.end()),
            (std::set<std::string>{"      <ComponentGroupRef Id=\"fragment_Bar\" />",
                                   "      <ComponentGroupRef Id=\"fragment_Foo\" />"}));
  EXPECT_TRUE(RefLines(result.out).empty());
  // Compares just the first line of the completion text, up to its line end.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "The \"Quarnel Tallow\" process has completed with 6 Components discovered.");
  const std::string foo = ReadFile(project + "/fragment_Foo.wxs");
  // The group must follow the closed DirectoryRef, carry the fragment's name as its Id and list
  // the components, with CR LF line ends.
  EXPECT_NE(foo.find("        </DirectoryRef>\r\n        <ComponentGroup Id=\"fragment_Foo\">\r\n"
                     "            <ComponentRef Id=\"Foo_component0\" />\r\n"),
            std::string::npos)
      << foo;
  EXPECT_EQ(Build(groups, {"fragment_Foo.wxs", "fragment_Bar.wxs"}), Tree());
}

// "**/*.pdb" and "logs/**" leave out exactly those files; a folder whose only files are
// left out gives a fragment without components, and no reference.
TEST_F(BatchOptions, ExclusionsLeaveOutExactlyTheMatchingFiles) {
  // The names are near misses as well as matches: a "logs" folder directly in Foo and one deeper
  // down, an upper-case .PDB, and a pdb.txt that merely contains the letters. Syms holds nothing
  // but .pdb files.
  for (const char* folder : {"Src/Foo/logs/2024", "Src/Foo/sub dir/logs", "Src/Syms/x64"})
    fs::create_directories(project + "/" + folder);
  for (const char* file :
       {"Src/Foo/app.pdb", "Src/Foo/sub dir/deeper/z.PDB", "Src/Foo/logs/today.log", "Src/Foo/logs/2024/jan.log",
        "Src/Foo/sub dir/logs/kept.log", "Src/Syms/a.pdb", "Src/Syms/x64/b.pdb", "Src/Foo/pdb.txt"})
    WriteFile(project + "/" + file, file);
  // Uses both spellings of the option, with a blank and with "=". The last pattern matches
  // nothing, which must not be an error.
  const ProgramResult result = Quarnel({"--exclude", "**/*.pdb", "--exclude=logs/**", "--exclude", "no/such/**"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string syms = ReadFile(project + "/fragment_Syms.wxs");
  EXPECT_EQ(syms.find("<Component"), std::string::npos) << syms;
  EXPECT_EQ(syms.find("<File"), std::string::npos) << syms;
  // The subfolder x64 still appears in the fragment although its one file is left out.
  EXPECT_NE(syms.find("Name=\"x64\""), std::string::npos) << syms;
  const std::vector<std::string> refs = RefLines(result.out);
  for (const std::string& ref : refs) EXPECT_EQ(ref.find("Syms_"), std::string::npos) << ref;

  std::set<std::string> expected;
  for (const std::string& path : Tree())
    if (!path.ends_with(".pdb") && !path.ends_with(".PDB") && !path.starts_with("Program Files/Test/Foo/logs/"))
      expected.insert(path);
  // Guards the filter above: if it dropped these near misses too, the comparison with the
  // installer would prove less than it should.
  EXPECT_EQ(expected.count("Program Files/Test/Foo/sub dir/logs/kept.log"), 1u);
  EXPECT_EQ(expected.count("Program Files/Test/Foo/pdb.txt"), 1u);
  EXPECT_EQ(Build(refs, {"fragment_Foo.wxs", "fragment_Bar.wxs", "fragment_Syms.wxs"}), expected);
}

TEST_F(BatchOptions, EmptyExclusionIsRefused) {
  // A lone slash counts as no pattern, just like an empty value.
  for (const char* pattern : {"--exclude=", "--exclude=/"}) {
    const ProgramResult result = Quarnel({pattern});
    EXPECT_EQ(result.exitCode, 2) << pattern;
    EXPECT_EQ(result.err, "quarnel: the option --exclude needs a pattern (see quarnel --help)\n");
  }
}

TEST(BatchOptionsHelp, DocumentsTheOptionsAndTheCheckExitCode) {
  const ProgramResult result = RunCaptured({Bin + "/quarnel", "--help"}, "/");
  ASSERT_EQ(result.exitCode, 0);
  for (const char* text : {"--keep-guids", "--check", "--component-group", "--exclude PATTERN",
                           "--exclude '**/*.pdb' --exclude 'logs/**'", "(--check) a fragment would change"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

// The install tree outside the project's folder, as a build leaves it beside the
// installer sources: with a source variable no Source names a folder of this machine,
// the candle line defines it, the tree moves to the chosen directory, and wixl builds the
// fragments with -D into an installer of exactly the tree.
TEST_F(BatchOptions, SourceVariableAndDirectoryRefMakeFragmentsThatBuildAnywhere) {
  // The blank in the folder name makes the define on the candle line need quotes.
  const std::string out = base / "build out";
  fs::create_directories(out);
  // Src leaves the project folder, so the run below names it by its full path instead of using the
  // fixture's Quarnel.
  fs::rename(project + "/Src", out + "/Src");
  const ProgramResult result = RunCaptured({Bin + "/quarnel", "--project", projectFile, "--source", out + "/Src",
                                            "--source-var", "Src.Dir", "--directory-ref", "APPDIR"},
                                           project);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* name : {"fragment_Foo.wxs", "fragment_Bar.wxs"}) {
    const std::string fragment = ReadFile(project + "/" + name);
    // No path of this machine may be left anywhere in the fragment, not just in the Source
    // attributes.
    EXPECT_EQ(fragment.find(base.Path()), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("<DirectoryRef Id=\"APPDIR\">"), std::string::npos);
    // Checks every Source attribute; 24 is the length of the text compared. The count shows that
    // the loop had something to check: Foo has four files and Bar three.
    std::size_t sources = 0;
    for (std::size_t at = fragment.find(" Source=\""); at != std::string::npos;
         at = fragment.find(" Source=\"", at + 1), ++sources)
      EXPECT_EQ(fragment.compare(at, 24, " Source=\"$(var.Src.Dir)/"), 0) << fragment.substr(at, 60);
    EXPECT_GT(sources, 2u);
  }
  EXPECT_NE(ReadFile(project + "/fragment_Foo.wxs").find("Source=\"$(var.Src.Dir)/Foo/b&amp;c.txt\""),
            std::string::npos);
  const std::vector<std::string> lines = Lines(result.out);
  const auto candle = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("candle"); });
  // Must stop the test when no candle line was found, since the iterator is dereferenced next.
  ASSERT_NE(candle, lines.end());
  EXPECT_TRUE(candle->starts_with("candle.exe \"-dSrc.Dir=" + out + "/Src\" fragment_")) << *candle;

  std::string product = ProductWithRefs(RefLines(result.out));
  // The fragments refer to APPDIR, so the product has to declare that directory instead. The loop
  // ends because the replacement does not contain the text searched for.
  for (std::size_t at; (at = product.find("INSTALLDIR")) != std::string::npos;) product.replace(at, 10, "APPDIR");
  WriteFile(projectFile, product);
  std::vector<std::string> listed;
  // wixl takes a Source only relative to its project.
  ASSERT_NO_FATAL_FAILURE(
      BuildInstaller(project, {"fragment_Foo.wxs", "fragment_Bar.wxs"}, listed, {"Src.Dir=../build out/Src"}));
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), InstalledPaths(out + "/Src", {out + "/Src"}));
}

// With --folder the variable stands for the folders' parent, which must be one.
TEST_F(BatchOptions, SourceVariableOverFoldersTakesTheirOneParent) {
  fs::create_directories(project + "/Other/Baz");
  // Src/Missing does not exist and is passed over, but the run still succeeds. S stands for Src,
  // so the folder's own name stays in the path: $(var.S)/Bar/readme.txt.
  const ProgramResult one = RunCaptured({Bin + "/quarnel", "--project", projectFile, "--folder", "Src/Bar",
                                         "--source-var", "S", "--folder", "Src/Missing"},
                                        project);
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_NE(one.out.find("candle.exe -dS=" + project + "/Src fragment_Bar.wxs "), std::string::npos) << one.out;
  EXPECT_NE(ReadFile(project + "/fragment_Bar.wxs").find("Source=\"$(var.S)/Bar/readme.txt\""), std::string::npos);

  // Removes the first run's fragment, so that the last check shows whether the refused run wrote
  // one.
  fs::remove(project + "/fragment_Bar.wxs");
  const ProgramResult two = RunCaptured(
      {Bin + "/quarnel", "--project", projectFile, "--folder", "Src/Bar", "--folder", "Other/Baz", "--source-var", "S"},
      project);
  EXPECT_EQ(two.exitCode, 2);
  EXPECT_NE(two.err.find("\"" + project + "/Src\" and \"" + project + "/Other\" differ"), std::string::npos) << two.err;
  EXPECT_FALSE(fs::exists(project + "/fragment_Bar.wxs"));
}

TEST_F(BatchOptions, NamesThatCandleOrWixWouldRefuseAreRefused) {
  // The values cover a leading digit, a dash, a blank, an empty name and a name already wrapped as
  // a variable. The 73 letters are one more than the 72 an identifier may have.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"--source-var", "1abc"}, {"--source-var", "a-b"},      {"--source-var", "a b"},
      {"--source-var", ""},     {"--source-var", "$(var.S)"}, {"--directory-ref", "1DIR"},
      {"--directory-ref", ""},  {"--directory-ref", "A-B"},   {"--directory-ref", std::string(73, 'D')}};
  for (const auto& [option, value] : refused) {
    const ProgramResult result = Quarnel({option, value});
    EXPECT_EQ(result.exitCode, 2) << option << " " << value;
    EXPECT_TRUE(result.err.starts_with("quarnel: the option " + option + " needs a")) << result.err;
    // The message quotes the refused value, so an empty one shows as a pair of quotes.
    EXPECT_NE(result.err.find("\"" + value + "\""), std::string::npos) << result.err;
  }
  // One look after the loop is enough: none of the nine runs may have written a fragment.
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

TEST(BatchOptionsHelp, DocumentsTheSourceVariableAndTheDirectoryRef) {
  const ProgramResult result = RunCaptured({Bin + "/quarnel", "--help"}, "/");
  for (const char* text : {"[--source-var NAME] [--directory-ref ID]", "--source-var NAME", "-dNAME=<source folder>",
                           "--directory-ref ID", "(default INSTALLDIR)"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

}  // namespace
