/*
 * Tests the harvest from the command line text to the committed fragment files, without starting a
 * harvester. The first half checks functions that turn paths and references into commands,
 * summaries and messages, and the claims that keep two folders from sharing a fragment file or id
 * prefix. The second half drives THarvestRun with prepared output: Start opens a run, Prepare
 * plans a folder, Line and End feed it, Complete judges it and Commit puts the fragments in place.
 * References collect in a list the test owns, while commands and failures collect in the run.
 */
#include "harvest/HarvestRun.h"
#include "harvest/Claims.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/CurrentFolder.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(HarvestCommand, ReplacesThePlaceholderAndCutsBeforeTheRedirection) {
  // The cut falls right at the redirection sign, so the blank before it stays at the end of the
  // command.
  EXPECT_EQ(HarvestCommand(DefaultTallowTemplate, "/src/Foo"), "tallow.exe -nologo -d /src/Foo ");
  EXPECT_EQ(HarvestCommand("t -d \"[each_above_path]\" -o [each_above_path]", "/a b"), "t -d \"/a b\" -o /a b");
  EXPECT_EQ(HarvestCommand("t -d [each_above_path]", "/src/Foo"), "t -d /src/Foo");
  // A redirection sign at the very start cuts nothing, and the later one then stays as well.
  EXPECT_EQ(HarvestCommand("> t [each_above_path] > x", "/src/Foo"), "> t /src/Foo > x");
  // The placeholder is matched with its case, so this spelling passes through untouched.
  EXPECT_EQ(HarvestCommand("t [EACH_ABOVE_PATH]", "/src/Foo"), "t [EACH_ABOVE_PATH]");
  EXPECT_EQ(HarvestCommand("", "/src/Foo"), "");
}

TEST(HarvestCommands, GrowByOneFileNamePerFragment) {
  THarvestCommands commands;
  commands.Start(true);
  // The folder is dropped from the path, and the name goes into both commands, for light with
  // .wixobj in place of .wxs. A blank follows each name so that the next one can simply be
  // appended.
  commands.AddFragment("/home/u/Wix/fragment_Foo.wxs");
  commands.AddFragment("/home/u/Wix/fragment_Bar.wxs");
  EXPECT_EQ(commands.CandleCommand, "candle.exe UI.wxs fragment_Foo.wxs fragment_Bar.wxs ");
  EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi UI.wixobj fragment_Foo.wixobj fragment_Bar.wixobj ");
  // Starting again drops the fragments gathered so far, and without the UI files both commands
  // shrink to their fixed beginnings.
  commands.Start(false);
  EXPECT_EQ(commands.CandleCommand, "candle.exe ");
  EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi ");
}

TEST(HarvestCommands, QuoteFileNamesThatACommandPromptWouldSplit) {
  // One special character at a time in an otherwise plain name, so a failure points at the
  // character that was not quoted.
  for (const char c : std::string(" &()[]{}^=;!'+,`~")) {
    THarvestCommands commands;
    commands.Start(false);
    const std::string name = std::string("f_a") + c + "b";
    commands.AddFragment("/w/" + name + ".wxs");
    EXPECT_EQ(commands.CandleCommand, "candle.exe \"" + name + ".wxs\" ") << c;
    EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi \"" + name + ".wixobj\" ") << c;
  }
  THarvestCommands plain;
  plain.Start(false);
  // Underscore, hyphen and dot need no quotes. The inner dot also shows that just the last
  // extension is exchanged: f_a-b.c.wxs becomes f_a-b.c.wixobj.
  plain.AddFragment("/w/f_a-b.c.wxs");
  EXPECT_EQ(plain.CandleCommand, "candle.exe f_a-b.c.wxs ");
  EXPECT_EQ(plain.LightCommand, "light.exe -out Install.msi f_a-b.c.wixobj ");
}

TEST(SummaryLines, ListTheReferencesThenTheBatch) {
  THarvestCommands commands;
  commands.Start(true);
  commands.AddFragment("/home/u/Wix/fragment_Foo.wxs");
  commands.AddFragment("/home/u/Wix/fragment_Bar.wxs");
  const std::vector<std::string> refs = {"      <ComponentRef Id=\"Foo_component0\" />",
                                         "      <ComponentRef Id=\"Bar_component0\" />"};
  // The two blanks before ProductInstall come from the command's own trailing blank and the one
  // that joins the project file to it.
  const std::vector<std::string> expected = {
      "<!-- Add these Component definitions to your Wix Project in the Features sections... ",
      refs[0],
      refs[1],
      "-->",
      " ",
      "<!-- Your new Candle/Light command batch should include -->",
      "<!--",
      "path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset",
      " ",
      "cd /home/u/Wix/",
      " ",
      "candle.exe UI.wxs fragment_Foo.wxs fragment_Bar.wxs  ProductInstall.wxs",
      " ",
      "light.exe -out Install.msi UI.wixobj fragment_Foo.wixobj fragment_Bar.wixobj  ProductInstall.wixobj",
      "-->"};
  EXPECT_EQ(SummaryLines(refs, commands, "/home/u/Wix/ProductInstall.wxs"), expected);
}

TEST(SummaryLines, WithoutFragmentsHoldTheFixedPartsOnly) {
  THarvestCommands commands;
  commands.Start(false);
  // The blank before the path is deliberate: it is carried into the cd line, which therefore shows
  // two blanks. The blank within the file name brings the quotes.
  const std::vector<std::string> lines = SummaryLines({}, commands, " /w/My Product.wxs");
  // The fixed lines number 13, which is the list of the test above without its two references. The
  // count is asserted first because the checks below index into the lines.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[1], "-->");
  EXPECT_EQ(lines[7], "cd  /w/");
  EXPECT_EQ(lines[9], "candle.exe  \"My Product.wxs\"");
  EXPECT_EQ(lines[11], "light.exe -out Install.msi  \"My Product.wixobj\"");
}

TEST(CompletionMessage, GivesTheCount) {
  EXPECT_EQ(CompletionMessage(7),
            "The \"Quarnel Tallow\" process has completed with 7 Components discovered.\r\n"
            "Review the bottom memo field for any Components you need to add to your Project.\r\n"
            "The commands to build a batch file to regenerate the project are below the Components List.\r\n"
            "You can run this process again and again, but remember your GUIDs will update each time.");
}

TEST(FragmentClaims, RefuseASecondFolderForTheSameFile) {
  TFragmentClaims claims;
  claims.Claim("/w/fragment_Foo.wxs", "/a/Foo");
  claims.Claim("/w/fragment_Bar.wxs", "/a/Bar");
  try {
    // Foo.1 would be cut to Foo and so lead to the file that /a/Foo already holds.
    claims.Claim("/w/fragment_Foo.wxs", "/b/Foo.1");
    FAIL() << "no clash reported";
  } catch (const EFragmentClash& e) {
    // The message has to name the file and both folders, or the user could not tell which two
    // collide.
    const std::string message = e.what();
    EXPECT_NE(message.find("\"/w/fragment_Foo.wxs\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"/a/Foo\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"/b/Foo.1\""), std::string::npos) << message;
  }
  claims.Clear();
  // After Clear the same claim that clashed before is accepted.
  EXPECT_NO_THROW(claims.Claim("/w/fragment_Foo.wxs", "/b/Foo.1"));
}

// The clash tells whether whole folder names would give each folder its own file.
TEST(FragmentClaims, SayWhetherWholeNamesWouldSeparateTheFolders) {
  struct Case {
    const char* earlier;
    const char* folder;
    bool wholeNames;
    // True just where whole names are not in use yet and the two folder names differ.
    // libglib2.0-bin and libglib2.0-0 would part, while two folders both named Foo would still
    // meet in one file.
    bool separate;
  } cases[] = {
      {"/a/libglib2.0-bin", "/a/libglib2.0-0", false, true},
      {"/a/Foo", "/b/Foo", false, false},
      {"/a/Foo.1", "/b/Foo.1", false, false},
      {"/a/Foo.1", "/b/Foo.1", true, false},
  };
  for (const Case& c : cases) {
    TFragmentClaims claims;
    // The file path and the prefix are the same in both claims, so the answer can depend on
    // nothing but the folder names and the wholeNames flag.
    claims.Claim("/w/fragment_x.wxs", c.earlier, "x_", c.wholeNames);
    try {
      claims.Claim("/w/fragment_x.wxs", c.folder, "x_", c.wholeNames);
      ADD_FAILURE() << c.folder << ": no clash reported";
    } catch (const EFragmentClash& e) {
      EXPECT_EQ(e.WholeNamesSeparate(), c.separate) << c.earlier << " " << c.folder;
      EXPECT_NE(std::string(e.what()).find("fragment file \"/w/fragment_x.wxs\""), std::string::npos) << e.what();
    }
  }
}

// "1.0" and "1_0" have their own fragment files but would give their ids one prefix.
TEST(FragmentClaims, RefuseASecondFolderForTheSameIdPrefix) {
  TFragmentClaims claims;
  // Dots and underscores give the same id text, so 1.0 and 1_0 both lead to _1_0_, while 1.1 gives
  // _1_1_ and does not disturb.
  claims.Claim("/w/fragment_1.0.wxs", "/a/1.0", "_1_0_", true);
  claims.Claim("/w/fragment_1.1.wxs", "/a/1.1", "_1_1_", true);
  try {
    claims.Claim("/w/fragment_1_0.wxs", "/a/1_0", "_1_0_", true);
    FAIL() << "no clash reported";
  } catch (const EFragmentClash& e) {
    const std::string message = e.what();
    for (const char* named :
         {"\"/a/1.0\"", "\"/a/1_0\"", "\"_1_0_\"", "\"/w/fragment_1.0.wxs\"", "\"/w/fragment_1_0.wxs\""})
      EXPECT_NE(message.find(named), std::string::npos) << named << " in " << message;
    // Whole names are in use here already, so turning them on cannot be offered as the way out.
    EXPECT_FALSE(e.WholeNamesSeparate());
  }
  // Claims of the file alone never clash on ids.
  TFragmentClaims files;
  // These claims give no prefix or an empty one. An empty prefix must not count as shared, or the
  // second claim would clash with the first.
  files.Claim("/w/a.wxs", "/a/A");
  EXPECT_NO_THROW(files.Claim("/w/b.wxs", "/a/B", "", true));
  EXPECT_NO_THROW(files.Claim("/w/c.wxs", "/a/C"));
}

TEST(FragmentClaims, SeeAnotherNameOfTheSameFile) {
  TempFolder folder;
  WriteFile(folder / "fragment_Foo.wxs", "written");
  TFragmentClaims claims;
  claims.Claim(folder / "fragment_Foo.wxs", "/a/Foo");
  // The paths differ as text but lead to one file, so comparing strings would miss the clash.
  EXPECT_THROW(claims.Claim(folder.Path() + "/./fragment_Foo.wxs", "/b/Foo"), EFragmentClash);
}

}  // namespace

namespace run_tests {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// The count runs on through the whole process, across tests and runs. Texts therefore do not
// repeat, but a test must not expect a particular number.
std::string Counter() {
  static int n = 0;
  return "{G" + std::to_string(++n) + "}";
}

// The fragment lines into a list; nothing is written.
class TLinesSink : public TFragmentSink {
 public:
  // Keeps a reference, so the list has to be declared before the harvest that owns the sink and
  // outlive it.
  explicit TLinesSink(std::vector<std::string>& lines) : lines_(lines) {}
  // The view is copied into a string of its own, since the viewed text may be gone after the call.
  void Line(std::string_view line) override { lines_.emplace_back(line); }
  TFolderResult Complete(const THarvestFolder&) override { return {}; }

 private:
  std::vector<std::string>& lines_;
};

// A project folder with Product.wxs and one run over it, each folder's fragment committed
// once harvested.
class HarvestRunOver : public testing::Test {
 protected:
  // The project file holds a Product element, which the tests on protected files rely on. The run
  // is started here so that a test can harvest at once.
  HarvestRunOver() : project(base.Path()), projectFile(project + "/Product.wxs") {
    WriteFile(projectFile, "<Wix><Product Id=\"*\"></Product></Wix>");
    run.Start(false);
  }
  // One folder harvested with the given output and end.
  bool Harvest(const std::string& folder, const std::vector<std::string>& output, platform::ExitStatus status,
               const std::string& prefix = "fragment_") {
    // Takes a folder through the whole sequence and commits it straight away, with the failed ones
    // included, so a test can look at the disk after each call.
    const std::unique_ptr<THarvestFolder> harvest =
        run.Prepare(folder, projectFile, prefix, std::string(QuotedTallowTemplate));
    const TGuidTextSource guids = Counter;
    for (const std::string& line : output) harvest->Line(line, guids);
    harvest->End(status, guids);
    const bool harvested = run.Complete(*harvest);
    run.Commit();
    return harvested;
  }

  TempFolder base;
  std::string project, projectFile;
  std::vector<std::string> refs;
  // Declared after refs because it is constructed over that list and keeps adding to it.
  THarvestRun run{refs};
};

// Holds a single component, so a successful harvest of it adds one reference.
const std::vector<std::string> GoodOutput = {
    "<Wix xmlns=\"x\">", "  <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">", "  </Component>", "</Wix>"};

// Exit code and signal fail a folder even when its output is good, and a clean exit fails without
// a Wix element. Lines before the element do no harm. A tag cut off as "<Wix" at the line's end
// counts, whereas "<Wixture>" is another element.
TEST_F(HarvestRunOver, FolderFailsOnAnExitCodeASignalOrNoWixElement) {
  struct Case {
    const char* name;
    std::vector<std::string> output;
    platform::ExitStatus status;
    bool succeeds;
    const char* how;
  } cases[] = {
      {"ok", GoodOutput, {0, 0}, true, ""},
      {"warnings", {"warning: odd file", GoodOutput[0], GoodOutput[1], GoodOutput[3]}, {0, 0}, true, ""},
      {"exit3", GoodOutput, {3, 0}, false, "exit code 3"},
      {"killed", GoodOutput, {0, 9}, false, "signal 9 (Killed)"},
      {"usage", {"tallow: bad arguments", "usage: tallow -d DIR"}, {0, 0}, false, "printed no <Wix> element"},
      {"silent", {}, {0, 0}, false, "printed no <Wix> element"},
      {"wixlike", {"<Wixture>", "<Wix"}, {0, 0}, true, ""},
      {"notwix", {"<Wixture>"}, {0, 0}, false, "printed no <Wix> element"},
  };
  for (const Case& c : cases) {
    // One run serves the whole table, so references and failures pile up and each case is measured
    // against the counts before it.
    const std::size_t refsBefore = refs.size(), failuresBefore = run.Failures().size();
    EXPECT_EQ(Harvest(project + "/" + c.name, c.output, c.status), c.succeeds) << c.name;
    const std::string fragment = project + "/fragment_" + c.name + ".wxs";
    EXPECT_EQ(fs::exists(fragment), c.succeeds) << c.name;
    const auto components =
        static_cast<std::size_t>(std::count_if(c.output.begin(), c.output.end(), [](const std::string& l) {
          return l.find("<Component ") != std::string::npos;
        }));
    // A failed folder must add no references, even where its output held components, as with exit3
    // and killed.
    EXPECT_EQ(refs.size(), refsBefore + (c.succeeds ? components : 0)) << c.name;
    if (c.succeeds) continue;
    // Must hold before back() is used below, which is undefined on an empty list.
    ASSERT_EQ(run.Failures().size(), failuresBefore + 1) << c.name;
    const THarvestFailure& failure = run.Failures().back();
    EXPECT_EQ(failure.Folder, project + "/" + c.name);
    EXPECT_EQ(failure.Reason, c.how);
    EXPECT_EQ(failure.Output, c.output);
  }
  // Only the successful folders stand in the candle line.
  EXPECT_EQ(run.Commands().CandleCommand, "candle.exe fragment_ok.wxs fragment_warnings.wxs fragment_wixlike.wxs ");
}

TEST_F(HarvestRunOver, FailedFolderLeavesAnExistingFragmentAsItWas) {
  WriteFile(project + "/fragment_App Core.wxs", "older fragment");
  EXPECT_FALSE(Harvest(project + "/App Core", {"tallow: bad arguments"}, {2, 0}));
  EXPECT_EQ(ReadFile(project + "/fragment_App Core.wxs"), "older fragment");
  // The older fragment alone would not show a staged file left beside it, so the folder is
  // searched for staging names too.
  for (const auto& entry : fs::directory_iterator(project))
    EXPECT_FALSE(platform::IsStagingName(entry.path().filename().string())) << entry.path();
}

TEST_F(HarvestRunOver, FailureKeepsAtMostTwentyLinesOfOutput) {
  std::vector<std::string> output;
  for (int i = 0; i < 30; ++i) output.push_back("line " + std::to_string(i));
  EXPECT_FALSE(Harvest(project + "/Many", output, {1, 0}));
  ASSERT_EQ(run.Failures().back().Output.size(), FailureOutputLines);
  EXPECT_EQ(run.Failures().back().Output.back(), "line 19");
}

TEST_F(HarvestRunOver, NeverReplacesTheProjectTheIncludedUiOrAProduct) {
  WriteFile(project + "/UI.wxs", "<Wix><Fragment>ui</Fragment></Wix>");
  // The tag name is followed by a line break instead of a blank, and it must still be recognised
  // as a Product.
  WriteFile(project + "/fragment_Main.wxs", "<Wix>\n<Product\nId=\"*\"/></Wix>");
  // A link has its own name but leads to the project file, so comparing the names alone would let
  // it through.
  fs::create_symlink(projectFile, project + "/Linked.wxs");
  struct Case {
    std::string folder, prefix;
    bool includeUi;
    // The path the refusal has to name. Product.1 is cut to Product and so meets the project file,
    // and for the link the message shows the link's path, not its target.
    std::string file;
  } cases[] = {
      {"Src/Product", "", false, projectFile},
      {"Src/Product.1", "", false, projectFile},
      {"Src/Linked", "", false, project + "/Linked.wxs"},
      {"Src/UI", "", true, project + "/UI.wxs"},
      {"Src/Main", "fragment_", false, project + "/fragment_Main.wxs"},
  };
  for (const Case& c : cases) {
    // Started for every case because the choice to include the UI files is an argument of Start.
    run.Start(c.includeUi);
    try {
      run.Prepare(c.folder, projectFile, c.prefix, std::string(QuotedTallowTemplate));
      ADD_FAILURE() << c.folder << " was not refused";
    } catch (const EProtectedFile& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + c.folder + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"" + c.file + "\""), std::string::npos) << e.what();
    }
  }
  // UI.wxs is an ordinary fragment name while the UI files are not included, and a file
  // that only mentions products is no product.
  run.Start(false);
  EXPECT_NO_THROW(run.Prepare("Src/UI", projectFile, "", std::string(QuotedTallowTemplate)));
  WriteFile(project + "/fragment_Refs.wxs", "<Wix><ProductRef Id=\"x\"/> <!-- Product --></Wix>");
  EXPECT_NO_THROW(run.Prepare("Src/Refs", projectFile, "fragment_", std::string(QuotedTallowTemplate)));
  EXPECT_EQ(ReadFile(projectFile), "<Wix><Product Id=\"*\"></Product></Wix>");
}

// A <Product> tag is found wherever the file's reads cut it, and a tag that only begins
// like one (<ProductRef) is not, also where the cut falls right after "<Product".
TEST_F(HarvestRunOver, AProductIsFoundWhereverTheReadsCutItsTag) {
  const std::string fragment = project + "/fragment_Big.wxs";
  // The tag is placed around the offsets 65536, 131072 and 262144.
  for (const std::size_t boundary : {std::size_t{1} << 16, std::size_t{1} << 17, std::size_t{1} << 18}) {
    for (std::size_t back = 0; back <= 10; ++back) {
      for (const char* tag : {"<Product>", "<ProductRef/>"}) {
        // The opening "<Wix>" takes 5 bytes, so this many blanks make the tag begin exactly back
        // bytes before the boundary. With back at 8 the boundary falls right after "<Product",
        // where the next character decides.
        std::string text = "<Wix>" + std::string(boundary - back - 5, ' ') + tag + "</Wix>";
        WriteFile(fragment, text);
        // Index 8 is the character after "<Product": '>' in the real tag, 'R' in the one that must
        // not count.
        EXPECT_EQ(FileHoldsProduct(fragment), tag[8] == '>') << tag << " at " << boundary << " - " << back;
      }
    }
  }
  WriteFile(fragment, "<Wix><Product");  // the tag at the file's end counts
  EXPECT_TRUE(FileHoldsProduct(fragment));
}

TEST_F(HarvestRunOver, WholeNamesNameTheFragmentAndTheIdsByTheWholeFolderName) {
  for (const bool wholeNames : {false, true}) {
    THarvestOptions options;
    options.WholeNames = wholeNames;
    run.Start(false, options);
    // Declared ahead of the harvest, whose sink writes into it through a reference.
    std::vector<std::string> lines;
    const std::unique_ptr<THarvestFolder> harvest =
        run.Prepare(project + "/Src/libglib2.0-bin", projectFile, "fragment_", std::string(QuotedTallowTemplate),
                    std::make_unique<TLinesSink>(lines));
    // Without whole names the folder name ends at its first dot, so libglib2.0-bin becomes
    // libglib2. With them the file keeps the full name, and the ids get underscores for the dot
    // and the hyphen.
    EXPECT_EQ(harvest->Plan().BaseName, wholeNames ? "libglib2.0-bin" : "libglib2");
    EXPECT_EQ(harvest->Plan().IdName, wholeNames ? "libglib2_0_bin" : "libglib2");
    EXPECT_EQ(harvest->FragmentFile(),
              project + (wholeNames ? "/fragment_libglib2.0-bin.wxs" : "/fragment_libglib2.wxs"));
    harvest->Line("<Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">", TGuidTextSource(Counter));
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_TRUE(line.starts_with(wholeNames ? "<Component Id=\"libglib2_0_bin_component0\" "
                                            : "<Component Id=\"libglib2_component0\" "))
        << line;
    // libglib2.0-0 is also cut to libglib2, so the second folder clashes with the first unless
    // whole names are on.
    if (wholeNames) {
      EXPECT_NO_THROW(
          run.Prepare(project + "/Src/libglib2.0-0", projectFile, "fragment_", std::string(QuotedTallowTemplate)));
    } else {
      EXPECT_THROW(
          run.Prepare(project + "/Src/libglib2.0-0", projectFile, "fragment_", std::string(QuotedTallowTemplate)),
          EFragmentClash);
    }
  }
}

// A FIFO standing where the fragment goes is no source to read: the check must not wait
// for a writer that never comes.
TEST_F(HarvestRunOver, FifoAtTheFragmentPathDoesNotBlockTheChecks) {
  // Opening a FIFO for reading normally waits until a writer opens it, so a check that read this
  // path would hang the test.
  ASSERT_EQ(mkfifo((project + "/fragment_Pipe.wxs").c_str(), 0600), 0);
  EXPECT_NO_THROW(run.Prepare(project + "/Pipe", projectFile, "fragment_", std::string(QuotedTallowTemplate)));
}

TEST_F(HarvestRunOver, BlankCommandIsRefusedBeforeAnythingRuns) {
  // A tab counts as blank just as spaces do. Prepare itself throws, before there is a harvest to
  // feed.
  for (const char* blank : {"", "   ", "\t"})
    EXPECT_THROW(run.Prepare(project + "/A", projectFile, "f_", blank), EEmptyCommand) << '"' << blank << '"';
  EXPECT_NE(std::string(EEmptyCommand().what()).find("empty"), std::string::npos);
}

TEST(HarvestRunStaged, FragmentsGoIntoPlaceOnlyAtCommit) {
  TempFolder base;
  const std::string project = base.Path(), projectFile = project + "/Product.wxs";
  WriteFile(project + "/fragment_A.wxs", "old A");
  const auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(project)) names.insert(entry.path().filename().string());
    return names;
  };
  // The round without a commit comes first, because it has to leave "old A" in place for the
  // second round to start from.
  for (bool commit : {false, true}) {
    std::vector<std::string> refs;
    {
      // The inner block ends the run's life before the folder is listed, since it is the end of an
      // uncommitted run that removes its staged files. refs stands outside so that it outlives the
      // run.
      THarvestRun run(refs);
      run.Start(false);
      for (const char* folder : {"A", "B"}) {
        const std::unique_ptr<THarvestFolder> harvest =
            run.Prepare(project + "/Src/" + folder, projectFile, "fragment_", std::string(QuotedTallowTemplate));
        harvest->Line("<Wix>", Counter);
        EXPECT_TRUE(harvest->End({0, 0}));
        EXPECT_TRUE(run.Complete(*harvest));
      }
      // Holds in both rounds: Complete leaves the old A alone and does not yet create B.
      EXPECT_EQ(ReadFile(project + "/fragment_A.wxs"), "old A");
      EXPECT_FALSE(fs::exists(project + "/fragment_B.wxs"));
      if (commit) run.Commit();
    }
    if (!commit) {
      EXPECT_EQ(files(), (std::set<std::string>{"fragment_A.wxs"}));  // staged files removed
    }
  }
  EXPECT_EQ(files(), (std::set<std::string>{"fragment_A.wxs", "fragment_B.wxs"}));
  // The committed file starts with the declaration, which the harvester's output did not contain,
  // and nothing of the old text is left.
  EXPECT_EQ(ReadFile(project + "/fragment_A.wxs"), std::string(FragmentDeclaration) + "\r\n<Wix>\r\n");
}

// What counts is whether a quote is still open where the placeholder stands. In the fourth
// template the pair around -nologo is closed again before it, and a template without the
// placeholder quotes nothing.
TEST(TemplateQuotesFolder, LooksAtTheQuotesBeforeThePlaceholder) {
  EXPECT_FALSE(TemplateQuotesFolder(DefaultTallowTemplate));
  EXPECT_TRUE(TemplateQuotesFolder(QuotedTallowTemplate));
  EXPECT_TRUE(TemplateQuotesFolder("tallow -d \"C:/x/[each_above_path]\""));
  EXPECT_FALSE(TemplateQuotesFolder("tallow \"-nologo\" -d [each_above_path]"));
  EXPECT_FALSE(TemplateQuotesFolder("tallow -nologo"));
}

TEST(HarvestFailures, SummaryAndMessageNameEachFailedFolder) {
  std::vector<std::string> refs;
  THarvestRun run(refs);
  run.Start(false);
  std::vector<std::string> lines;  // in memory: the project's folder lies nowhere
  const std::unique_ptr<THarvestFolder> harvest =
      run.Prepare("/src/App Core", "/p/Product.wxs", "fragment_", std::string(DefaultTallowTemplate),
                  std::make_unique<TLinesSink>(lines));
  harvest->Line("tallow: bad arguments -- see --help", Counter);
  EXPECT_FALSE(harvest->End({2, 0}));
  EXPECT_FALSE(run.Complete(*harvest));
  const std::vector<std::string> summary = run.Summary("/p/Product.wxs");
  ASSERT_GE(summary.size(), 4u);
  EXPECT_EQ(summary[0], "<!-- These folders were not harvested; no fragment file was written for them:");
  EXPECT_EQ(summary[1], "  /src/App Core (exit code 2), which printed:");
  // XML forbids two hyphens in a row within a comment, so a blank is put between them.
  EXPECT_EQ(summary[2], "    tallow: bad arguments - - see - -help");  // "--" may not stand in a comment
  EXPECT_EQ(summary[3], "-->");
  EXPECT_EQ(summary[4], "<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  // The total of 3 is passed in by the caller; this run itself has seen a single folder.
  const std::vector<std::string> message = FailureMessageLines(run.Failures(), 3, "the tallow command");
  ASSERT_EQ(message.size(), 3u);
  EXPECT_EQ(message[0], "1 of 3 folders was not harvested:");
  // This text is shown as a message and not inside a comment, so the hyphens stay as printed.
  EXPECT_EQ(message[1], "  /src/App Core (exit code 2); it printed \"tallow: bad arguments -- see --help\".");
  // The hint fits this failure: the folder is "App Core" and the default template puts no quotes
  // around it.
  EXPECT_EQ(message[2],
            "A folder path with blanks reaches tallow as several arguments: put double quotes around "
            "\"[each_above_path]\" in the tallow command.");
  EXPECT_TRUE(FailureMessageLines({}, 3, "the tallow command").empty());
  // Without failures the summary is the plain one.
  run.Start(false);
  EXPECT_EQ(run.Summary("/p/Product.wxs"), SummaryLines({}, run.Commands(), "/p/Product.wxs"));
}

TEST(SourceFolder, IsTheFullParentWithoutItsDelimiter) {
  TempFolder base;
  const std::string start = platform::CurrentFolder();
  EXPECT_EQ(SourceFolderOf("/src/build out/App"), "/src/build out");
  EXPECT_EQ(SourceFolderOf("/src/build out/App/"), "/src/build out");
  EXPECT_EQ(SourceFolderOf("/src//App"), "/src");
  // The parent is the root, and without its delimiter nothing is left of it.
  EXPECT_EQ(SourceFolderOf("/App"), "");
  // Relative paths are taken from the current folder, and ".." is resolved, so a/b/../App lies in
  // a.
  EXPECT_EQ(SourceFolderOf("App"), start);
  EXPECT_EQ(SourceFolderOf("a/b/../App"), start + "/a");

  std::filesystem::create_directories(base / "Src/Foo");
  std::filesystem::create_directories(base / "Src/Bar");
  std::filesystem::create_directories(base / "Other/Baz");
  // The missing folder has no say: were it counted, its parent Missing would differ from Src and
  // the call would throw as the last one does.
  EXPECT_EQ(CommonSourceFolder({base / "Src/Foo", base / "Missing/x", base / "Src/Bar"}, "/fallback"),
            base / "Src");
  // With no existing folder to go by, the fallback is used, and it loses its trailing slashes too.
  EXPECT_EQ(CommonSourceFolder({base / "Missing/x"}, "/fallback//"), "/fallback");
  EXPECT_THROW(CommonSourceFolder({base / "Src/Foo", base / "Other/Baz"}, ""), ESourceFolder);
}

TEST(SourceFolder, IsDefinedFirstOnTheCandleLine) {
  EXPECT_EQ(SourceDefinition("SourceDir", "/src/out"), "-dSourceDir=/src/out");
  // The quotes enclose the whole argument and not just the path after the equals sign.
  EXPECT_EQ(SourceDefinition("S", "/src/build out"), "\"-dS=/src/build out\"");
  std::vector<std::string> refs;
  // A checking run suffices, as nothing is harvested and just the command texts are looked at.
  THarvestRun run(refs, THarvestRun::TGoal::kCheck);
  THarvestOptions options;
  options.SourceVariable = "S";
  options.SourceFolder = "/src/R&D";
  run.Start(true, options);
  // The ampersand in the path calls for the quotes. The definition stands ahead of UI.wxs, and the
  // light command below goes without it.
  EXPECT_EQ(run.Commands().CandleCommand, "candle.exe \"-dS=/src/R&D\" UI.wxs ");
  EXPECT_EQ(run.Commands().LightCommand, "light.exe -out Install.msi UI.wixobj ");
  // Empty options take the definition away again; it does not carry over from the earlier start.
  run.Start(false, {});
  EXPECT_EQ(run.Commands().CandleCommand, "candle.exe ");
}

// A folder outside the source folder cannot have its Sources written from the variable:
// it is refused before its harvester runs.
TEST_F(HarvestRunOver, FolderOutsideTheSourceFolderIsRefused) {
  std::filesystem::create_directories(base / "Src/Foo");
  // Named Foo2 so that it gets a fragment file of its own and the refusal cannot come from a clash
  // with Src/Foo.
  std::filesystem::create_directories(base / "Other/Foo2");
  THarvestOptions options;
  options.SourceVariable = "S";
  options.SourceFolder = base / "Src";
  run.Start(false, options);
  EXPECT_NO_THROW(run.Prepare(base / "Src/Foo", projectFile, "fragment_", "tallow [each_above_path]"));
  EXPECT_THROW(run.Prepare(base / "Other/Foo2", projectFile, "fragment_", "tallow [each_above_path]"), ESourceFolder);
}

}  // namespace run_tests
