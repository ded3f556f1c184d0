// quarnel on folder names that command lines, shells and XML give a meaning to, on relative
// paths from another folder, and on a source it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "harvest/StatableText.h"
#include "support/CalcWorkUnit.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildInstaller;
using testing_support::InstalledPaths;
using testing_support::Lines;
using testing_support::MaskGuids;
using testing_support::ProductWithRefs;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;
const std::string WindowTemplate = "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]";
const std::string QuotedTemplate = "tallow.exe -nologo -d \"[each_above_path]\"";

class HostileInput : public testing::Test {
 protected:
  HostileInput() : project(base / "Wix"), projectFile(project + "/Product.wxs"), source(project + "/Src") {
    fs::create_directories(source);
    WriteFile(projectFile, "");
  }
  // quarnel started in the project folder.
  ProgramResult Quarnel(std::vector<std::string> args, const std::string& folder = "") {
    args.insert(args.begin(), Bin + "/quarnel");
    return RunCaptured(args, folder.empty() ? project : folder);
  }
  // A folder of the source holding one file named after the folder's case.
  void MakeFolder(const std::string& name, const std::string& file) {
    fs::create_directories(source + "/" + name);
    WriteFile(source + "/" + name + "/" + file, file);
  }
  std::vector<std::string> Refs(const std::string& summary) {
    std::vector<std::string> refs;
    for (const std::string& line : Lines(summary))
      if (line.find("<ComponentRef ") != std::string::npos) refs.push_back(line);
    return refs;
  }
  std::set<std::string> Staged() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(project))
      if (entry.path().filename().string().starts_with(".qtmp-")) names.insert(entry.path().filename());
    return names;
  }

  TempFolder base;
  const std::string project, projectFile, source;
};

// Each name is harvested alone, through each template that applies: it gives exactly its
// own files in the installer wixl builds, or fails with its message and exit code; never
// another folder's files. Beside each stands the folder it could be mistaken for.
TEST_F(HostileInput, EveryNameHarvestsItsOwnFilesOrFailsWithItsMessage) {
  struct Case {
    std::string name;
    std::string decoy;      // a folder the name could be cut or split into
    bool windowTemplate;    // also through the window's unquoted template
    int exitCode;           // 0: harvested
    std::string message;    // the start of quarnel's message for a failure
    bool wixlReads = true;  // wixl cannot read "$$(" (WiX's escape of "$("): the name is checked in the fragment
  };
  const std::string long236(236, 'L');
  const std::vector<Case> cases = {
      {"ab>zz", "ab", true, 0, ""},
      {"x\" \"-nologo", "x", false, 0, ""},
      {"back\\\"slash", "back\\", true, 0, ""},
      {"ends\\", "", true, 0, ""},
      {"-nologo", "", true, 0, ""},
      {"$(touch pwned)", "", false, 0, "", false},
      {"$(touch${IFS}pwned)", "", true, 0, "", false},
      {"$HOME and $x", "", false, 0, ""},
      {"cost$", "cost", true, 0, ""},
      {"semi;colon", "semi", true, 0, ""},
      {"pipe|tee pwned", "tee pwned", false, 5,
       "quarnel: the harvest of \"" + source + "/pipe|tee pwned\" failed: the name \"" + source +
           "/pipe|tee pwned\" holds \"|\" or \":\", which an installer reads as "
           "two names; no file was changed."},
      {"target:source", "target", true, 5,
       "quarnel: the harvest of \"" + source + "/target:source\" failed: the name \"" + source +
           "/target:source\" holds \"|\" or \":\", which an installer reads "
           "as two names; no file was changed."},
      {"and&echo", "and", true, 0, ""},
      {"100%PATH%", "100", true, 0, ""},
      {"tab\there", "tab", false, 0, ""},
      {long236, "", true, 0, ""},
      {"bad\xff", "bad", true, 5,
       "quarnel: the harvest of \"" + source + "/bad\\xff\" failed: the name \"" + source +
           "/bad\\xff\" is not valid UTF-8 or holds a control character, which a fragment "
           "cannot state; no file was changed."},
      {"ctl\x01", "ctl", true, 5,
       "quarnel: the harvest of \"" + source + "/ctl\\x01\" failed: the name \"" + source +
           "/ctl\\x01\" is not valid UTF-8 or holds a control character, which a fragment "
           "cannot state; no file was changed."},
  };
  // Through the unquoted template, blanks split the folder: the stand-in refuses the rest.
  const auto splitMessage = [&](const std::string& name) {
    return "quarnel: the harvest of \"" + source + "/" + PrintableText(name) +
           "\" failed: the harvester ended with exit code 2";
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = "own" + std::to_string(n++) + ".txt";
    MakeFolder(c.name, file);
    if (!c.decoy.empty()) MakeFolder(c.decoy, "decoy.txt");
    for (const std::string& commandTemplate : {QuotedTemplate, WindowTemplate}) {
      const bool blanks = c.name.find_first_of(" \t") != std::string::npos;
      const int exitCode = commandTemplate == WindowTemplate && blanks ? 5 : c.exitCode;
      const std::string message = commandTemplate == WindowTemplate && blanks ? splitMessage(c.name) : c.message;
      const std::string label = PrintableText(c.name) + " through " + commandTemplate;
      const ProgramResult result =
          Quarnel({"--project", projectFile, "--folder", "Src/" + c.name, "--template", commandTemplate});
      EXPECT_EQ(result.exitCode, exitCode) << label << ": " << result.err;
      EXPECT_TRUE(Staged().empty()) << label;
      if (exitCode != 0) {
        EXPECT_TRUE(result.err.starts_with(message)) << label << ": " << PrintableText(result.err);
        EXPECT_EQ(result.err.find('\x01'), std::string::npos) << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_FALSE(fs::exists(project + "/fragment_" + c.name + ".wxs")) << label;
        continue;
      }
      const std::string fragment = "fragment_" + c.name + ".wxs";
      ASSERT_TRUE(fs::exists(project + "/" + fragment)) << label;
      EXPECT_EQ(fragment.size(), c.name.size() + 13);
      if (!c.wixlReads) {
        const std::string stated = "Name=\"" + ReplaceAll(c.name, "$", "$$") + "\"";
        EXPECT_NE(ReadFile(project + "/" + fragment).find(stated), std::string::npos) << label;
        fs::remove(project + "/" + fragment);
        continue;
      }
      WriteFile(projectFile, ProductWithRefs(Refs(result.out)));
      std::vector<std::string> listed;
      ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, {fragment}, listed)) << label;
      EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), InstalledPaths(source, {source + "/" + c.name}))
          << label;
      EXPECT_EQ(listed.size(), 1u) << label;
      fs::remove(project + "/" + fragment);
      fs::remove(project + "/Install.msi");
      WriteFile(projectFile, "");
    }
    if (!c.decoy.empty()) fs::remove_all(source + "/" + c.decoy);
    fs::remove_all(source + "/" + c.name);
  }
  // No shell ever ran a name.
  for (const auto& entry : fs::recursive_directory_iterator(base.Path()))
    EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

// A file whose name a fragment cannot state fails its folder, named by its path.
TEST_F(HostileInput, FileNamesAFragmentCannotStateFailTheirFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\x02"
       "b.txt",
       "is not valid UTF-8 or holds a control character, which a fragment cannot state"},
      {"caf\xe9.txt", "is not valid UTF-8 or holds a control character, which a fragment cannot state"},
      {"short|long.txt", "holds \"|\" or \":\", which an installer reads as two names"},
  };
  for (const auto& [name, why] : cases) {
    MakeFolder("Plain/sub", "fine.txt");
    WriteFile(source + "/Plain/sub/" + name, "x");
    const ProgramResult result = Quarnel({"--project", projectFile, "--folder", "Src/Plain"});
    EXPECT_EQ(result.exitCode, 5) << PrintableText(name);
    EXPECT_TRUE(result.err.starts_with("quarnel: the harvest of \"" + source + "/Plain\" failed: the name \"" + source +
                                       "/Plain/sub/" + PrintableText(name) + "\" " + why))
        << PrintableText(result.err);
    EXPECT_FALSE(fs::exists(project + "/fragment_Plain.wxs"));
    EXPECT_TRUE(Staged().empty());
    fs::remove_all(source + "/Plain");
  }
}

// A harvester that prints a line without end fails its folder; the message stays short.
TEST_F(HostileInput, RunawayLineFailsTheFolder) {
  MakeFolder("Foo", "a.txt");
  WriteFile(project + "/runaway.sh", "echo '<Wix>'; head -c 3000000 /dev/zero | tr '\\0' x; echo; echo '</Wix>'\n");
  const ProgramResult result =
      Quarnel({"--project", projectFile, "--folder", "Src/Foo", "--template", "sh runaway.sh \"[each_above_path]\""});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_TRUE(result.err.starts_with("quarnel: the harvest of \"" + source +
                                     "/Foo\" failed: the harvester printed a line of 1048576 bytes or more, cut there; "
                                     "no file was changed."))
      << result.err.substr(0, 300);
  EXPECT_LT(result.err.size(), 2000u);
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

// A folder name as long as a name may be (255 bytes): its fragment's temporary name is
// short, so the fragment is written.
TEST_F(HostileInput, FragmentOfTheLongestNameIsWritten) {
  const std::string name(255 - std::string("fragment_.wxs").size(), 'n');
  MakeFolder(name, "f.txt");
  const ProgramResult result = Quarnel({"--project", projectFile, "--folder", "Src/" + name});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(project + "/fragment_" + name + ".wxs").find("Name=\"f.txt\""), std::string::npos);
  EXPECT_TRUE(Staged().empty());
}

// From the folder above the project, relative paths give what absolute ones give.
TEST_F(HostileInput, RelativePathsFromAnotherFolderGiveTheSameFragments) {
  MakeFolder("Foo", "a.txt");
  MakeFolder("Foo/Sub", "b.txt");
  MakeFolder("Wix", "c.txt");  // the project folder's name again, inside the source
  const auto fragments = [&]() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(project))
      if (entry.path().filename().string().starts_with("fragment_")) {
        found[entry.path().filename()] = MaskGuids(ReadFile(entry.path()));
        fs::remove(entry.path());
      }
    return found;
  };
  const ProgramResult absolute = Quarnel({"--project", projectFile, "--source", source}, "/");
  ASSERT_EQ(absolute.exitCode, 0) << absolute.err;
  const auto expected = fragments();
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_NE(expected.at("fragment_Foo.wxs").find("Source=\"Src/Foo/Sub/b.txt\""), std::string::npos);
  EXPECT_NE(expected.at("fragment_Wix.wxs").find("Source=\"Src/Wix/c.txt\""), std::string::npos);

  const std::vector<std::vector<std::string>> relative = {
      {"--project", "Wix/Product.wxs", "--source", "Wix/Src"},
      {"--project", "./Wix/../Wix/Product.wxs", "--source", "Wix/./Src/"},
      {"--project", "Wix/Product.wxs", "--folder", "Wix/Src/Foo", "--folder", "Wix/Src/Wix"},
  };
  for (const std::vector<std::string>& args : relative) {
    const ProgramResult result = Quarnel(args, base.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fragments(), expected) << args[1];
    EXPECT_EQ(MaskGuids(result.out), MaskGuids(absolute.out)) << args[1];
  }
  // The project file alone names the folder quarnel starts in.
  const ProgramResult bare = Quarnel({"--project", "Product.wxs", "--source", "Src"});
  EXPECT_EQ(bare.exitCode, 0) << bare.err;
  EXPECT_EQ(fragments(), expected);
}

// Runs quarnel as a user whom file permissions bind (without root's overrides).
ProgramResult QuarnelBoundByPermissions(std::vector<std::string> args, const std::string& folder) {
  args.insert(args.begin(), Bin + "/quarnel");
  if (geteuid() == 0)
    args.insert(args.begin(), {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
  return RunCaptured(args, folder);
}

TEST_F(HostileInput, UnreadableSourceIsAnErrorWithTheSystemsReason) {
  MakeFolder("Foo", "a.txt");
  ASSERT_EQ(chmod(source.c_str(), 0300), 0);
  const ProgramResult result = QuarnelBoundByPermissions({"--project", projectFile, "--source", "Src"}, project);
  chmod(source.c_str(), 0700);
  EXPECT_EQ(result.exitCode, 4) << result.err;
  EXPECT_EQ(result.err, "quarnel: cannot read the source folder \"" + source + "\": Permission denied\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

}  // namespace
