// quarnel run as a user runs it, on real trees, with the real tallow stand-in and wixl.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "harvest/Fragment.h"
#include "harvest/HarvestRun.h"
#include "harvest/TallowLine.h"
#include "support/CalcWorkUnit.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildInstaller;
using testing_support::DottedFolders;
using testing_support::ElementIds;
using testing_support::Guids;
using testing_support::InstalledPaths;
using testing_support::Lines;
using testing_support::MakeTree;
using testing_support::MaskGuids;
using testing_support::ProductWithRefs;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RefLines;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Runs the built quarnel as a separate process and compares its summary, messages, exit codes and
// fragment files with exact expectations. The fixture lays out a project and a source tree, and a
// fixture derived from it adds shell scripts that take the harvester's place and fail in chosen
// ways. The tests that build an installer share one path: harvest with an empty Product.wxs, write
// the summary's reference lines into it, build, and compare the installed files with the tree.
// Progress output is tested through a pseudo-terminal, the rest through captured output.
const std::string Bin = QUARNEL_BIN_DIR;

// A project folder Wix with Product.wxs and the source Wix/Src: Foo (nested folders, an
// empty one, names with blanks and "&"), 2nd-Part, a dot-named folder and a file.
class BatchRun : public testing::Test {
 protected:
  // Foo holds files in three folders and 2nd-Part in one, which makes the four components most
  // runs here report. The dot-named folder and the loose file are there to be passed over, and
  // 2nd-Part begins with a digit, which an identifier may not.
  void SetUp() override {
    project = base / "Wix";
    projectFile = project + "/Product.wxs";
    fs::create_directories(project + "/Src/Foo/sub dir/deeper");
    fs::create_directories(project + "/Src/Foo/empty");
    fs::create_directories(project + "/Src/2nd-Part");
    fs::create_directories(project + "/Src/.skipped");
    WriteFile(project + "/Src/Foo/a.txt", "a");
    WriteFile(project + "/Src/Foo/b&c.txt", "bc");
    WriteFile(project + "/Src/Foo/sub dir/x y.txt", "xy");
    WriteFile(project + "/Src/Foo/sub dir/deeper/z.dll", "z");
    WriteFile(project + "/Src/2nd-Part/readme.txt", "r");
    WriteFile(project + "/Src/.skipped/s.txt", "s");
    WriteFile(project + "/Src/loose.txt", "l");
    WriteFile(projectFile, "");
  }

  // quarnel started in the project folder, so that relative paths are the project's.
  ProgramResult Quarnel(std::vector<std::string> args) {
    // The program comes first in the list, because the whole list is the command to run.
    args.insert(args.begin(), Bin + "/quarnel");
    return RunCaptured(args, project);
  }
  // Names the two folders explicitly, Foo first, and puts a test's own options last. With that
  // order a failure in 2nd-Part or in a later folder shows whether Foo's finished fragment was
  // held back.
  ProgramResult QuarnelFolders(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--project", projectFile, "--source", "Src",
                                     "--folder",  "Src/Foo",   "--folder", "Src/2nd-Part"};
    args.insert(args.end(), more.begin(), more.end());
    return Quarnel(args);
  }
  std::string Fragment(const std::string& name) const { return ReadFile(project + "/" + name); }

  TempFolder base;
  std::string project, projectFile;
};

// The count is the sum over all fragments of a run. The tests compare this with the whole of
// standard error, so nothing else may be printed there.
std::string Completion(int count) {
  return "The \"Quarnel Tallow\" process has completed with " + std::to_string(count) +
         " Components discovered.\n"
         "Review the bottom memo field for any Components you need to add to your Project.\n"
         "The commands to build a batch file to regenerate the project are below the Components List.\n"
         "You can run this process again and again, but remember your GUIDs will update each time.\n";
}

TEST_F(BatchRun, PrintsTheSummaryAndTheCompletionText) {
  // Gives the second folder a name with a blank, to see it replaced in ids and quoted on the
  // command lines.
  fs::rename(project + "/Src/2nd-Part", project + "/Src/Program Files");
  const ProgramResult result =
      Quarnel({"--project", projectFile, "--source", "Src", "--include-ui", "--folder", "Src/Foo", "--folder",
               "Src/Program Files", "--template", "tallow.exe -nologo -d \"[each_above_path]\""});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, Completion(4));
  // The blank of "Program Files" becomes "_" in the component id, while the file name keeps it and
  // is quoted. --include-ui puts UI.wxs and UI.wixobj in front of the fragments.
  EXPECT_EQ(
      result.out,
      "<!-- Add these Component definitions to your Wix Project in the Features sections... \n"
      "      <ComponentRef Id=\"Foo_component0\" />\n"
      "      <ComponentRef Id=\"Foo_component1\" />\n"
      "      <ComponentRef Id=\"Foo_component2\" />\n"
      "      <ComponentRef Id=\"Program_Files_component0\" />\n"
      "-->\n"
      " \n"
      "<!-- Your new Candle/Light command batch should include -->\n"
      "<!--\n"
      "path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset\n"
      " \n"
      "cd " +
          project +
          "/\n"
          " \n"
          "candle.exe UI.wxs fragment_Foo.wxs \"fragment_Program Files.wxs\"  Product.wxs\n"
          " \n"
          "light.exe -out Install.msi UI.wixobj fragment_Foo.wixobj \"fragment_Program Files.wixobj\"  Product.wixobj\n"
          "-->\n");
}

TEST_F(BatchRun, FragmentIsTallowsOutputRewritten) {
  ASSERT_EQ(QuarnelFolders().exitCode, 0);
  const std::string fragment = Fragment("fragment_Foo.wxs");
  // The same bytes as the rewriting of tallow's own output gives, apart from the GUIDs.
  const ProgramResult tallow = RunCaptured({Bin + "/tallow", "-nologo", "-d", "Src/Foo"}, project);
  std::vector<std::string> expected{std::string(FragmentDeclaration)}, refs;
  for (const std::string& line : Lines(tallow.out))
    expected.push_back(RewriteTallowLine(
        line, projectFile, "Foo", [] { return std::string("{GUID}"); }, refs));
  EXPECT_EQ(MaskGuids(fragment), EncodeFragment(expected));
  // What that means, byte by byte.
  EXPECT_TRUE(fragment.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix "));
  // Equal numbers of both characters, together with the check for empty lines below, stand for CR
  // LF at each line end.
  EXPECT_EQ(std::count(fragment.begin(), fragment.end(), '\n'), std::count(fragment.begin(), fragment.end(), '\r'));
  EXPECT_EQ(fragment.find("\r\n\r\n"), std::string::npos);
  EXPECT_TRUE(fragment.ends_with("</Wix>\r\n"));
  EXPECT_NE(fragment.find("<DirectoryRef Id=\"INSTALLDIR\">"), std::string::npos);
  EXPECT_NE(fragment.find("<File Id=\"Foo_file0\" Name=\"a.txt\" Source=\"Src/Foo/a.txt\" />"), std::string::npos);
  EXPECT_NE(fragment.find("Name=\"b&amp;c.txt\" Source=\"Src/Foo/b&amp;c.txt\""), std::string::npos);
  // The folder was given relative to the project, and no absolute path may creep into the
  // fragment.
  EXPECT_EQ(fragment.find(project), std::string::npos);
  // Guids returns a set, so three entries mean three different GUIDs, one for each folder of Foo
  // that holds files.
  EXPECT_EQ(Guids(fragment).size(), 3u);
  // An id cannot start with a digit or hold a dash, so "2nd-Part" becomes "_2nd_Part"; the Name
  // attribute keeps the real spelling.
  EXPECT_NE(Fragment("fragment_2nd-Part.wxs").find("<Directory Id=\"_2nd_Part_directory0\" Name=\"2nd-Part\">"),
            std::string::npos);
}

TEST_F(BatchRun, HarvestsTheSourcesSubfoldersAsListed) {
  // Without --folder the subfolders of the source are taken; neither .skipped nor loose.txt may
  // give a fragment.
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", "Src", "--prefix", "p_"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> fragments;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.path().extension() == ".wxs") fragments.push_back(entry.path().filename());
  // A directory iterator has no defined order, so the names are sorted before they are compared.
  std::sort(fragments.begin(), fragments.end());
  EXPECT_EQ(fragments, (std::vector<std::string>{"Product.wxs", "p_2nd-Part.wxs", "p_Foo.wxs"}));
  EXPECT_EQ(result.err, Completion(4));
}

TEST_F(BatchRun, FolderOptionHarvestsOnlyWhatItNames) {
  // The missing folder is passed over without an error. Foo lies in the source too, but naming
  // folders limits the run to those named.
  const ProgramResult result =
      Quarnel({"--project", projectFile, "--source", "Src", "--folder", "Src/2nd-Part", "--folder", "Src/not-there"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
  EXPECT_TRUE(fs::exists(project + "/fragment_2nd-Part.wxs"));
  EXPECT_EQ(result.err, Completion(1));
}

TEST_F(BatchRun, SecondRunGivesNewGuids) {
  ASSERT_EQ(QuarnelFolders().exitCode, 0);
  // Must be read before the next run, which writes the same file again.
  const std::set<std::string> first = Guids(Fragment("fragment_Foo.wxs"));
  ASSERT_EQ(QuarnelFolders().exitCode, 0);
  const std::set<std::string> second = Guids(Fragment("fragment_Foo.wxs"));
  // Checks both sizes first, since two empty sets would share nothing either.
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  std::vector<std::string> shared;
  // set_intersection needs sorted input, which std::set provides.
  std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(shared));
  EXPECT_TRUE(shared.empty());
}

TEST_F(BatchRun, SourceWithoutSubfoldersGivesAnEmptySummary) {
  // A source without subfolders is a success with nothing in it, not an error. The two blanks in
  // "candle.exe  Product.wxs" are the place where the fragments would stand.
  fs::create_directories(project + "/Bare");
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", "Bare"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, Completion(0));
  EXPECT_TRUE(result.out.starts_with(
      "<!-- Add these Component definitions to your Wix Project in the Features sections... \n-->\n"));
  EXPECT_NE(result.out.find("\ncandle.exe  Product.wxs\n"), std::string::npos);
}

TEST_F(BatchRun, FolderWithBlanksIsOneArgumentOnlyWhenTheTemplateQuotesIt) {
  fs::create_directories(project + "/Src/My Files");
  // Harvests the same folder with a given template and returns the fragment, which the next call
  // replaces. The exit code is checked with EXPECT because the lambda returns a value.
  const auto fragmentWith = [&](const std::string& commandTemplate) {
    EXPECT_EQ(Quarnel({"--project", projectFile, "--source", "Src", "--folder", "Src/My Files", "--template",
                       commandTemplate})
                  .exitCode,
              0);
    return Fragment("fragment_My Files.wxs");
  };
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
  // A harvester that prints its arguments inside a <Wix> element.
  WriteFile(project + "/args.sh", "echo '<Wix>'; for a in \"$@\"; do echo \"[$a]\"; done; echo '</Wix>'\n");
  // Unquoted, the path breaks at its blank into [Src/My] and [Files]. The redirection at the end
  // of the template does not reach the script as arguments, and the output still lands in the
  // fragment.
  EXPECT_EQ(fragmentWith("sh args.sh -d [each_above_path] > [each_above_name.wxs]"),
            declaration + "<Wix>\r\n[-d]\r\n[Src/My]\r\n[Files]\r\n</Wix>\r\n");
  EXPECT_EQ(fragmentWith("sh args.sh -d \"[each_above_path]\" > [each_above_name.wxs]"),
            declaration + "<Wix>\r\n[-d]\r\n[Src/My Files]\r\n</Wix>\r\n");
}

TEST_F(BatchRun, EachFailureHasItsMessageAndExitCode) {
  fs::create_directories(project + "/Other/Foo");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // This folder is not created, so entering it fails with the system's own message.
  const std::string missingProject = base / "Nowhere/Product.wxs";
  // The cases go by exit code: 2 for wrong arguments, 3 for the project folder, 4 for the source
  // folder, 5 for the harvester and 7 for two folders that want one fragment file. Relative
  // folders appear in the messages with their full path.
  const std::vector<Case> cases = {
      {{}, 2, "quarnel: the option --project is missing (see quarnel --help)"},
      {{"--project", projectFile}, 2, "quarnel: the option --source (or --folder) is missing (see quarnel --help)"},
      {{"--project", projectFile, "--source", ""},
       2,
       "quarnel: the option --source needs a folder (see quarnel --help)"},
      {{"--project", projectFile, "--source", "Src", "--template="},
       2,
       "quarnel: the option --template needs a command (see quarnel --help)"},
      {{"--project", projectFile, "--source", "Src", "--prefix"},
       2,
       "quarnel: the option --prefix needs a value (see quarnel --help)"},
      {{"--project", projectFile, "--source", "Src", "--include-ui=yes"},
       2,
       "quarnel: the option --include-ui takes no value (see quarnel --help)"},
      {{"--project", projectFile, "--source", "Src", "extra"},
       2,
       "quarnel: unknown argument \"extra\" (see quarnel --help)"},
      {{"--project", missingProject, "--source", "Src"},
       3,
       "quarnel: cannot make the project folder current: " + base / "Nowhere" + ": No such file or directory"},
      {{"--project", projectFile, "--source", "Nope"},
       4,
       "quarnel: the source folder \"" + project + "/Nope\" does not exist"},
      {{"--project", projectFile, "--source", "Src", "--folder", "Src/Foo", "--template",
        "no-such-harvester -d [each_above_path]"},
       5,
       "quarnel: cannot start the harvester: no-such-harvester -d " + project + "/Src/Foo doesn't exist."},
      {{"--project", projectFile, "--source", "Src", "--folder", "Src/Foo", "--folder", "Other/Foo"},
       7,
       "quarnel: The folders \"" + project + "/Src/Foo\" and \"" + project +
           "/Other/Foo\" would both be harvested into the fragment file \"" + project + "/fragment_Foo.wxs\"."},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Quarnel(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
    // The message must be the whole of standard error, with one line end and nothing before or
    // after it, and the summary must stay empty.
    EXPECT_EQ(result.err, c.message + "\n");
    EXPECT_EQ(result.out, "");
  }
  // The clash stopped the run before any fragment went into place.
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

TEST_F(BatchRun, FragmentThatCannotBeWrittenStopsTheRun) {
  // A folder that is not empty cannot be replaced by a file, so writing this fragment must fail.
  // Foo comes first in the run, and its fragment must not appear either.
  fs::create_directories(project + "/fragment_2nd-Part.wxs/in the way");
  const ProgramResult result = QuarnelFolders();
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_TRUE(
      result.err.starts_with("quarnel: Cannot write the fragment file \"" + project + "/fragment_2nd-Part.wxs\": "))
      << result.err;
  // The failure is told in a single line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

// quarnel's standard error as a terminal shows it: its bytes, read from the terminal's master side.
std::string StandardErrorOnATerminal(const std::vector<std::string>& args) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  // The other side of the terminal can be opened only after both of these calls.
  grantpt(master);
  unlockpt(master);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied.
  const std::string terminal = ptsname(master);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The summary is thrown away, since a mix of both streams could not be compared.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Only the child opens this side. With no copy held here, the reading loop below comes to its
  // end once the child has exited.
  posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  std::vector<char*> argv;
  // posix_spawn wants pointers to char but does not change the strings. They belong to args, which
  // outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument has to be a path to the program.
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::string shown;
  char buffer[4096];
  // Reads to the end before waiting for the child. The other way round, a child that fills the
  // terminal's buffer would block, and both would wait for ever.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  // The status can be judged only after waitpid has filled it in. A child ended by a signal fails
  // this check as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return shown;
}

TEST_F(BatchRun, ShowsProgressWhenStandardErrorIsATerminal) {
  // The paths are absolute because the helper starts the program in the test's own working folder,
  // not in the project.
  const std::string shown =
      StandardErrorOnATerminal({Bin + "/quarnel", "--project", projectFile, "--source", project + "/Src", "--folder",
                                project + "/Src/Foo", "--folder", project + "/Src/2nd-Part"});
  // "\r\033[K" goes back to the start of the line and clears it, so each state replaces the one
  // before. [1/2] is the folder's place among all the folders of the run.
  EXPECT_NE(shown.find("\r\033[K[1/2] " + project + "/Src/Foo: 0 lines"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\033[K[2/2] " + project + "/Src/2nd-Part: 0 lines"), std::string::npos) << shown;
  // The terminal turns each line end into CR LF.
  EXPECT_TRUE(shown.ends_with("\r\033[K" + ReplaceAll(Completion(4), "\n", "\r\n"))) << shown;
}

TEST_F(BatchRun, ProgressCountsTheLinesOfAFolderAsTheyArrive) {
  // Prints six lines with 0.3 seconds between them, so the display has time to show each count.
  // The script ignores the folder it is given.
  WriteFile(project + "/slow.sh", "i=0; while [ $i -lt 6 ]; do echo '<Wix/>'; sleep 0.3; i=$((i+1)); done\n");
  const std::string shown =
      StandardErrorOnATerminal({Bin + "/quarnel", "--project", projectFile, "--folder", project + "/Src/Foo",
                                "--template", "sh " + project + "/slow.sh \"[each_above_path]\""});
  std::size_t at = 0;
  // Each search starts where the last count was found, so the counts must appear in rising order.
  // The sixth line is not asked for, since the run may end before it is shown.
  for (int count = 0; count <= 5; ++count) {
    at = shown.find("[1/1] " + project + "/Src/Foo: " + std::to_string(count) + " lines", at);
    ASSERT_NE(at, std::string::npos) << count << " lines not shown in order: " << shown;
  }
}

// Scripts standing in for the harvester, run with the folder as one argument.
class BatchFailures : public BatchRun {
 protected:
  // Writes the script and returns the template that runs it. The quotes keep a folder with blanks
  // one argument.
  std::string Harvester(const std::string& name, const std::string& body) {
    WriteFile(project + "/" + name, body);
    return "sh " + project + "/" + name + " \"[each_above_path]\"";
  }
  // The names, sizes and contents of everything in the project folder.
  std::map<std::string, std::string> ProjectFiles() const {
    // Covers the files directly in the project folder, which is where the fragments go. Subfolders
    // such as Src are not looked into.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(project))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
};

TEST_F(BatchFailures, FailedHarvesterEndsTheRunWithItsOutputAndChangesNoFile) {
  // Fragments of an earlier run with known contents: a failing run has to leave both as they are.
  WriteFile(project + "/fragment_Foo.wxs", "fragment of an earlier run");
  WriteFile(project + "/fragment_2nd-Part.wxs", "another one");
  // The first two scripts print this before they fail, so complete output alone must not make a
  // harvest count as good.
  const std::string validFragment = "echo '<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">'; echo '</Wix>'\n";
  struct Case {
    std::string harvester, how;
  } cases[] = {
      {Harvester("exit3.sh", validFragment + "echo 'warning: out of luck'; exit 3\n"), "ended with exit code 3"},
      {Harvester("killed.sh", validFragment + "kill -KILL $$\n"), "ended with signal 9 (Killed)"},
      {Harvester("nowix.sh", "echo 'tallow: bad arguments'\n"), "printed no <Wix> element"},
  };
  // The third of three folders fails: the first two fragments must not go into place either.
  fs::create_directories(project + "/Src/Third");
  for (const Case& c : cases) {
    // Takes the folder placeholder out of the command, because the script below calls it directly
    // rather than as a template.
    const std::string failing = ReplaceAll(c.harvester, "\"[each_above_path]\"", "");
    // Fails for the third folder and prints a valid fragment for the others. exec replaces the
    // shell with the failing script; without it the shell would go on to the valid fragment and
    // end with 0.
    WriteFile(project + "/pick.sh", "case \"$1\" in *Third) exec " + failing + ";; esac\n" + validFragment);
    // Taken after pick.sh is written, because that file is in the project folder too.
    const auto before = ProjectFiles();
    const ProgramResult result =
        QuarnelFolders({"--folder", "Src/Third", "--template", "sh " + project + "/pick.sh \"[each_above_path]\""});
    EXPECT_EQ(result.exitCode, 5) << c.how;
    EXPECT_TRUE(result.err.starts_with("quarnel: the harvest of \"" + project + "/Src/Third\" failed: the harvester " +
                                       c.how + "; no file was changed."))
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ProjectFiles(), before) << c.how;
  }
  // Here the failing script is the template itself. What it printed must follow the message,
  // indented by two blanks.
  EXPECT_NE(QuarnelFolders({"--template", cases[2].harvester}).err.find("It printed:\n  tallow: bad arguments"),
            std::string::npos);
}

TEST_F(BatchFailures, DefaultTemplateHarvestsFoldersWithBlanksAndFolderNeedsNoSource) {
  // The names hold blanks, "&", an apostrophe and brackets, which the default template has to
  // bring through to the harvester in one piece. The folder .hidden is to be left out.
  for (const char* folder : {"Tree/App Core/bin", "Tree/R&D's (tools)/sub dir", "Tree/.hidden", "Tree/Docs"})
    fs::create_directories(project + "/" + folder);
  WriteFile(project + "/Tree/App Core/bin/app.exe", "app");
  WriteFile(project + "/Tree/App Core/read me.txt", "r");
  WriteFile(project + "/Tree/R&D's (tools)/sub dir/t&d.txt", "t");
  WriteFile(project + "/Tree/.hidden/h.txt", "h");
  WriteFile(project + "/Tree/Docs/guide.txt", "g");
  // A file with the name of a coming fragment that holds no product may be replaced.
  WriteFile(project + "/frag_App Core.wxs", "older fragment");
  ProgramResult result = Quarnel({"--project", projectFile, "--source", "Tree", "--prefix", "frag_"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The four references are for App Core, its bin, the sub dir of the tools folder, and Docs.
  std::vector<std::string> refs;
  for (const std::string& line : Lines(result.out))
    if (line.find("<ComponentRef ") != std::string::npos) refs.push_back(line);
  EXPECT_EQ(refs.size(), 4u);  // one per folder that holds files
  WriteFile(projectFile, ProductWithRefs(refs));
  std::vector<std::string> listed;
  ASSERT_NO_FATAL_FAILURE(
      BuildInstaller(project, {"frag_App Core.wxs", "frag_R&D's (tools).wxs", "frag_Docs.wxs"}, listed));
  const std::string tree = project + "/Tree";
  const std::set<std::string> expected =
      InstalledPaths(tree, {tree + "/App Core", tree + "/R&D's (tools)", tree + "/Docs"});
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  // The sets above ignore duplicates; the sizes show that no file is installed twice.
  EXPECT_EQ(listed.size(), expected.size());

  // Runs without --source, as the folder to harvest is named directly.
  result = Quarnel({"--project", projectFile, "--folder", "Tree/Docs", "--prefix", "only_"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(project + "/only_Docs.wxs"));
}

TEST_F(BatchFailures, NeverReplacesTheProjectTheIncludedUiOrAProduct) {
  // Each of these folders would be harvested into a file that must stay: Product.wxs and UI.wxs
  // with an empty prefix, p_Main.wxs with "p_".
  fs::create_directories(project + "/Src/Product");
  fs::create_directories(project + "/Src/UI");
  fs::create_directories(project + "/Src/Main");
  WriteFile(projectFile, "<Wix><Product Id=\"*\"/></Wix>");
  // This file holds no product, so it is the --include-ui option that protects it. p_Main.wxs is
  // the opposite case: the Product element inside it protects it.
  WriteFile(project + "/UI.wxs", "<Wix><Fragment/></Wix>");
  WriteFile(project + "/p_Main.wxs", "<Wix>\n  <Product Id=\"*\" />\n</Wix>");
  // The last three cases repeat the refusal with --keep-guids, with --check and with both, none of
  // which may get past it. Where Src/Foo is named first, its fragment must not be written either.
  struct Case {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"--folder", "Src/Foo", "--folder", "Src/Product", "--prefix="}, projectFile},
      {{"--folder", "Src/Foo", "--folder", "Src/UI", "--prefix=", "--include-ui"}, project + "/UI.wxs"},
      {{"--folder", "Src/Main", "--prefix", "p_"}, project + "/p_Main.wxs"},
      {{"--folder", "Src/Main", "--prefix", "p_", "--keep-guids"}, project + "/p_Main.wxs"},
      {{"--folder", "Src/Main", "--prefix", "p_", "--check"}, project + "/p_Main.wxs"},
      {{"--folder", "Src/Foo", "--folder", "Src/Main", "--prefix", "p_", "--check", "--keep-guids"},
       project + "/p_Main.wxs"},
  };
  for (const Case& c : cases) {
    const auto before = ProjectFiles();
    std::vector<std::string> args = {"--project", projectFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = Quarnel(args);
    EXPECT_EQ(result.exitCode, 7) << c.file;
    EXPECT_NE(result.err.find("\"" + c.file + "\""), std::string::npos) << result.err;
    // Compares all files, so a fragment written for Src/Foo before the refusal would show here.
    EXPECT_EQ(ProjectFiles(), before) << c.file;
  }
  // Without --include-ui, UI.wxs is a fragment like any other.
  EXPECT_EQ(Quarnel({"--project", projectFile, "--folder", "Src/UI", "--prefix="}).exitCode, 0);
}

TEST(BatchProgram, HelpDocumentsEveryOption) {
  const ProgramResult result = RunCaptured({Bin + "/quarnel", "--help"}, "/");
  ASSERT_EQ(result.exitCode, 0);
  for (const char* option : {"--project FILE", "--source DIR", "--prefix TEXT", "--include-ui", "--whole-names",
                             "--template TEXT", "--folder DIR", "--help", "--version", "Exit status"})
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
}

TEST(BatchProgram, VersionComesFromTheProgramsBlock) {
  const ProgramResult result = RunCaptured({Bin + "/quarnel", "--version"}, "/");
  EXPECT_EQ(result.exitCode, 0);
  // The version macro is a string literal that the compiler joins with its neighbours, so the
  // program must report the version the tests were built with.
  EXPECT_EQ(result.out, "quarnel " QUARNEL_VERSION "\n");
}

// The fragments, with their references pasted into the project's feature, build an
// installer with wixl that holds exactly the harvested files.
TEST_F(BatchRun, FragmentsBuildAnInstallerOfExactlyTheTree) {
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", "Src"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Just the reference lines are taken from the summary; the candle and light commands around them
  // do not belong in the product.
  std::vector<std::string> refs;
  for (const std::string& line : Lines(result.out))
    if (line.find("<ComponentRef ") != std::string::npos) refs.push_back(line);
  WriteFile(projectFile, ProductWithRefs(refs));

  std::vector<std::string> listed;
  ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, {"fragment_Foo.wxs", "fragment_2nd-Part.wxs"}, listed));
  // Names the two harvested folders, so a file from .skipped or loose.txt in the installer would
  // make the sets differ.
  const std::set<std::string> expected =
      InstalledPaths(project + "/Src", {project + "/Src/Foo", project + "/Src/2nd-Part"});
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  EXPECT_EQ(listed.size(), expected.size());
}

// An install tree whose first-level folders share the names before their dots: the
// base names clash, whole names give five fragments that build the tree's installer.
TEST_F(BatchRun, WholeNamesHarvestFoldersWithDotsIntoTheirOwnFragments) {
  const std::string source = project + "/Tree";
  MakeTree(source, DottedFolders);
  // The default name ends at the first dot: "1.0" and "1.1" both become "1" and so fragment_1.wxs.
  const ProgramResult clash = Quarnel({"--project", projectFile, "--folder", "Tree/1.0", "--folder", "Tree/1.1"});
  EXPECT_EQ(clash.exitCode, 7);
  EXPECT_EQ(clash.err, "quarnel: The folders \"" + source + "/1.0\" and \"" + source +
                           "/1.1\" would both be harvested into the fragment file \"" + project +
                           "/fragment_1.wxs\". --whole-names gives each its own file.\n");
  // The same refusal when the folders come from the source. The test does not fix which pair is
  // named, only the hint at the end.
  const ProgramResult listed = Quarnel({"--project", projectFile, "--source", "Tree"});
  EXPECT_EQ(listed.exitCode, 7);
  EXPECT_TRUE(listed.err.ends_with("\". --whole-names gives each its own file.\n")) << listed.err;
  // Neither refused run may leave a fragment behind, not even for a folder without a clash.
  for (const auto& entry : fs::directory_iterator(project))
    EXPECT_TRUE(entry.path() == projectFile || entry.path().extension() != ".wxs") << entry.path();

  WriteFile(projectFile, "");
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", "Tree", "--whole-names"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // In ids each dot becomes "_", and a name that starts with a digit gets a "_" in front: "1.0"
  // gives "_1_0_". The prefixes of all five folders differ, so their ids cannot meet.
  const std::map<std::string, std::string> idPrefixes = {{"Microsoft.NET", "Microsoft_NET_"},
                                                         {"Microsoft.VC90.CRT", "Microsoft_VC90_CRT_"},
                                                         {"1.0", "_1_0_"},
                                                         {"1.1", "_1_1_"},
                                                         {"Plain", "Plain_"}};
  std::vector<std::string> fragments;
  // Directories, components and files are all checked, since each kind takes its ids from the
  // folder's name.
  for (const auto& [folder, prefix] : idPrefixes) {
    const std::string fragment = Fragment("fragment_" + folder + ".wxs");
    for (const char* element : {"Directory", "Component", "File"})
      for (const std::string& id : ElementIds(fragment, element)) EXPECT_TRUE(id.starts_with(prefix)) << id;
    fragments.push_back("fragment_" + folder + ".wxs");
  }
  EXPECT_NE(result.out.find("candle.exe fragment_"), std::string::npos);
  WriteFile(projectFile, ProductWithRefs(RefLines(Lines(result.out))));
  std::vector<std::string> installed;
  ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, fragments, installed));
  const std::set<std::string> expected = InstalledPaths(source, {source});
  EXPECT_EQ(std::set<std::string>(installed.begin(), installed.end()), expected);
  EXPECT_EQ(installed.size(), expected.size());
}

// Two first-level folders of 120 characters that differ only in their last one: ids of
// at most 72 characters, unique over the run, referenced as the fragments name them.
TEST_F(BatchRun, IdsOfLongFolderNamesFitWindowsInstaller) {
  const std::string source = project + "/Long";
  // 119 letters and one digit make 120 characters. Cut to the first 72, the two names would be
  // equal, so the shortened ids must keep them apart in another way.
  const std::vector<std::string> folders = {std::string(119, 'L') + "1", std::string(119, 'L') + "2", "Plain"};
  MakeTree(source, folders);
  // Gives the first folder a deeper level, so that ids below a long name are tested as well.
  fs::create_directories(source + "/" + folders[0] + "/sub.d/deeper");
  WriteFile(source + "/" + folders[0] + "/sub.d/deeper/z.dat", "z");
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", "Long"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  std::set<std::string> ids;
  std::size_t idCount = 0;
  std::vector<std::string> componentRefs, fragments;
  for (const std::string& folder : folders) {
    const std::string fragment = Fragment("fragment_" + folder + ".wxs");
    // The element is given as a pattern that fits any name, so the Ids of all elements are
    // collected.
    for (const std::string& id : ElementIds(fragment, "[A-Za-z]+")) {
      EXPECT_LE(id.size(), MaxIdLength) << id;
      // Each fragment refers to INSTALLDIR, so counting it would look like an id used twice.
      if (id == "INSTALLDIR") continue;
      ids.insert(id);
      ++idCount;
    }
    // The first folder has one level more than the others, which gives it a third directory.
    EXPECT_EQ(ElementIds(fragment, "Directory").size(), folder == folders[0] ? 3u : 2u);
    for (const std::string& id : ElementIds(fragment, "Component"))
      componentRefs.push_back("      <ComponentRef Id=\"" + id + "\" />");
    fragments.push_back("fragment_" + folder + ".wxs");
  }
  // The set drops repeated ids while idCount counts each one, so equal numbers mean that no id
  // occurs twice.
  EXPECT_EQ(ids.size(), idCount);       // no id twice in the run
  // The sum goes by folder: nine ids for the first one with its extra level, six for each of the
  // other two.
  EXPECT_EQ(ids.size(), 9u + 6u + 6u);  // directories, components and files
  const std::vector<std::string> refs = RefLines(Lines(result.out));
  // Multisets leave the order open but still notice a reference that is missing or printed twice.
  EXPECT_EQ(std::multiset<std::string>(refs.begin(), refs.end()),
            std::multiset<std::string>(componentRefs.begin(), componentRefs.end()));
  WriteFile(projectFile, ProductWithRefs(refs));
  std::vector<std::string> installed;
  ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, fragments, installed));
  const std::set<std::string> expected = InstalledPaths(source, {source});
  EXPECT_EQ(std::set<std::string>(installed.begin(), installed.end()), expected);
}

}  // namespace
