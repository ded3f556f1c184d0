// The harvest run of the window, driven as a user drives it: the real tallow stand-in (or
// small scripts in its place) run through the console runner, the fragment files byte by
// byte, the summary, the completion message, and an installer built from the result by
// wixl. Each harvested folder costs the run's settle and pause, about two seconds.
#include <signal.h>
#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>

#include "harvest/HarvestRun.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "support/CalcWorkUnit.h"
#include "tests/app/WindowTest.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/WixSupport.h"
#include "toolkit/qt/QtPeer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildInstaller;
using testing_support::GuidPattern;
using testing_support::Guids;
using testing_support::InstalledPaths;
using testing_support::Lines;
using testing_support::MaskGuids;
using testing_support::ProductWithRefs;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;

// Runs whole harvests through the window's controls and checks what they leave on disk, in the
// memo, in the message boxes and in ComponentRefs. The fixture builds a project with source
// folders and answers the confirmation with yes; a test then starts the window on it, sets folders
// and a command template, and clicks the button through Harvest. The click returns only when the
// run and its boxes are over, so the checks can follow it directly. What has to happen in the
// middle of a run therefore comes from the answer callback or from a QTimer.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
// The quotes keep a folder such as "Program Files" one argument. The template has no redirection,
// and the fragment is saved all the same, because the window itself writes what the command
// prints.
const std::string QuotedTemplate = "tallow.exe -nologo -d \"[each_above_path]\"";

// A project folder Wix with Product.wxs, and the source Wix/Src: Foo (nested folders, an
// empty one, blanks and "&" in names), "Program Files" and Bar.
class HarvestRunTest : public WindowTest {
 protected:
  // The counts in the tests rest on this tree. A component stands for a folder that directly holds
  // files: Foo gives three (itself, "sub dir" and "deeper"), Tool one and Bar one, five in all;
  // "empty" gives none. A file added to a folder that already has one changes no count, but a new
  // folder with a file does.
  HarvestRunTest() : project(base / "Wix"), projectFile(project + "/Product.wxs") {
    fs::create_directories(project + "/Src/Foo/sub dir/deeper");
    fs::create_directories(project + "/Src/Foo/empty");
    fs::create_directories(project + "/Src/Program Files/Tool");
    fs::create_directories(project + "/Src/Bar");
    WriteFile(project + "/Src/Foo/a.txt", "a");
    WriteFile(project + "/Src/Foo/b&c.txt", "bc");
    WriteFile(project + "/Src/Foo/sub dir/x y.txt", "xy");
    WriteFile(project + "/Src/Foo/sub dir/deeper/z.dll", "z");
    WriteFile(project + "/Src/Program Files/Tool/tool.exe", "t");
    WriteFile(project + "/Src/Bar/readme.txt", "r");
    WriteFile(projectFile, "");
    // Runs while a box is up, so it can see the buttons as they are during the completion message.
    // The recorded pair starts as true, true: a run that never shows that message can't pass for
    // one that had the buttons disabled.
    answer = [this](const TDialogInfo& info) {
      if (info.Kind == TMsgDlgType::mtInformation)
        buttonsAtCompletion = {window->ButtonTallow->Enabled(), window->ButtonLoadBasePathsToFragment->Enabled()};
      return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk;
    };
  }

  // Leaves the folder list to the test, which fills it either with Find Directories or with
  // SetFolders.
  TQuarnelForm& StartOnProject() {
    TQuarnelForm& w = Start();
    Type(w.EditWXSPathFile, projectFile);
    Type(w.EditRipBasePath, project + "/Src");
    return w;
  }
  // Clicks "Quarnel Tallow"; the run (and its messages) happen within the click.
  void Harvest() {
    // Emptied so that the indexes count from this run: dialogs[0] is the confirmation and
    // dialogs[1], if there is one, tells the outcome.
    dialogs.clear();
    Click(window->ButtonTallow);
    // Checked here for every way a run can end: completed, refused, stopped by an error or cut off
    // by closing the window.
    EXPECT_TRUE(window->ButtonTallow->Enabled());
    EXPECT_TRUE(window->ButtonLoadBasePathsToFragment->Enabled());
  }
  std::vector<std::string> DialogTexts() const {
    std::vector<std::string> texts;
    for (const TDialogInfo& d : dialogs) texts.push_back(d.Message);
    return texts;
  }
  // A script that stands in for tallow; the template runs it with the folder.
  std::string Script(const std::string& name, const std::string& body) {
    // The script lies in base, beside the project folder, so it is never part of a harvested tree.
    // It is started by its path and so needs the execute bit. The folder stands unquoted in the
    // template, so this suits folders without blanks only.
    const std::string path = base / name;
    WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path + " [each_above_path]";
  }

  // What the window must have saved for a folder: tallow's lines with the rewriting's
  // effects on this fixture, GUIDs masked, CR LF after every line.
  std::string ExpectedFragment(const std::string& folder, const std::string& idPrefix) const {
    // The expected text comes from running the same tallow directly on the folder, so the test
    // checks what the window does to the output and not the output itself. The changes are made
    // here by plain replacement, without ProcessLine. In Foo, the id file0 becomes Foo_file0 and a
    // Source of the project path plus /Src/Foo/a.txt becomes Src/Foo/a.txt.
    const ProgramResult tallow =
        RunCaptured({std::string(QUARNEL_BIN_DIR) + "/tallow", "-nologo", "-d", folder}, base.Path());
    EXPECT_EQ(tallow.exitCode, 0) << tallow.err;
    std::string text = Declaration + "\r\n";
    for (std::string line : Lines(tallow.out)) {
      // A new GUID can't be predicted, so both sides get the same mask: here in place of tallow's
      // placeholder, and in the saved file through MaskGuids.
      line = ReplaceAll(line, "Guid=\"PUT-GUID-HERE\"", "Guid=\"{GUID}\"");
      line = ReplaceAll(line, "<DirectoryRef Id=\"TARGETDIR\">", "<DirectoryRef Id=\"INSTALLDIR\">");
      line = ReplaceAll(line, "Source=\"" + project + "/", "Source=\"");
      // The blank after the element's name matters: a DirectoryRef line doesn't match the
      // Directory pattern, so INSTALLDIR gets no prefix.
      for (const char* element : {"<Directory Id=\"", "<File Id=\"", "<Component Id=\""})
        line = ReplaceAll(line, element, element + idPrefix + "_");
      text += line + "\r\n";
    }
    return text;
  }

  TempFolder base;
  const std::string project, projectFile;
  std::pair<bool, bool> buttonsAtCompletion{true, true};
};

TEST_F(HarvestRunTest, ProcessLineRewritesForTheFolderAndTheProjectOfTheWindow) {
  TQuarnelForm& w = StartOnProject();
  // The prefix of the ids comes from this name. It is set by hand here because ProcessLine is
  // called directly, without a run.
  FragmentBaseName = "Foo";
  EXPECT_EQ(w.ProcessLine("    <File Id=\"file0\" Name=\"a.txt\" Source=\"" + project + "/Src/Foo/a.txt\" />"),
            "    <File Id=\"Foo_file0\" Name=\"a.txt\" Source=\"Src/Foo/a.txt\" />");
  const std::string component = w.ProcessLine("  <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">");
  // Only the form can be checked, as the GUID is a new one: 36 upper-case hexadecimal digits and
  // dashes within braces.
  EXPECT_TRUE(
      std::regex_match(component, std::regex("  <Component Id=\"Foo_component0\" Guid=\"\\{[0-9A-F-]{36}\\}\">")))
      << component;
  // A Component line has a side effect: its reference is added to ComponentRefs, with the prefixed
  // id. The File line handled before it added nothing, so there is exactly one entry.
  EXPECT_EQ(*ComponentRefs, std::vector<std::string>{"      <ComponentRef Id=\"Foo_component0\" />"});
  const std::string guid = w.NewGuidText();
  EXPECT_TRUE(std::regex_match(guid, GuidPattern)) << guid;
  EXPECT_NE(guid, w.NewGuidText());
}

// Find Directories, the template with quotes for the folder with a blank, Quarnel Tallow
// confirmed; then the fragments, the summary, the message, and wixl's installer.
TEST_F(HarvestRunTest, HarvestOfATreeBuildsAnInstallerOfExactlyItsFiles) {
  TQuarnelForm& w = StartOnProject();
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> folders = w.DirPath->Lines().ToVector();
  ASSERT_EQ(folders.size(), 3u);
  // Typed after the click on Find Directories, because that click puts the default template back
  // over whatever the field held.
  Type(w.EditTallow, QuotedTemplate);
  Harvest();

  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(dialogs[0].Message,
            "This process will \"Quarnel Tallow\" to create the Fragments which can be included\r\n"
            "in your WiX project.  Consider backing up everything first.  Continue?");
  EXPECT_EQ(dialogs[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(dialogs[0].Colour, w.Color());
  ASSERT_EQ(dialogs.size(), 2u) << dialogs.back().Message;
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(buttonsAtCompletion, std::make_pair(false, false));  // usable again after the message

  std::set<std::string> allGuids;
  std::size_t components = 0;
  std::vector<std::string> refs, fragmentNames;
  // Goes through the folders in the order the window listed them, because the references and the
  // two commands must come in that order too.
  for (const std::string& folder : folders) {
    const std::string name = FolderBaseName(folder);
    const std::string file = ReadFile(project + "/fragment_" + name + ".wxs");
    // The file name keeps the blank of "Program Files", but an id can't hold one, so the prefix
    // has an underscore in its place.
    EXPECT_EQ(MaskGuids(file), ExpectedFragment(folder, name == "Program Files" ? "Program_Files" : name)) << name;
    const std::set<std::string> guids = Guids(file);
    static const std::regex componentId("<Component Id=\"([^\"]+)\"");
    // The references are built again from the ids in the saved files, so the comparison with
    // ComponentRefs below shows that both have the same components in the same order.
    for (std::sregex_iterator it(file.begin(), file.end(), componentId), end; it != end; ++it, ++components)
      refs.push_back("      <ComponentRef Id=\"" + (*it)[1].str() + "\" />");
    // Guids gives a set, which drops repeats, while an opening brace is counted for each GUID
    // written. Equal numbers mean that no GUID occurs twice within the fragment; the check on
    // allGuids extends this to the whole run.
    EXPECT_EQ(guids.size(), static_cast<std::size_t>(std::count(file.begin(), file.end(), '{')));
    allGuids.insert(guids.begin(), guids.end());
    fragmentNames.push_back("fragment_" + name);
  }
  EXPECT_EQ(components, 5u);
  EXPECT_EQ(allGuids.size(), components);  // every component its own GUID
  EXPECT_EQ(*ComponentRefs, refs);
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(components));

  // Only a name with a blank is quoted on the command lines: "fragment_Program Files.wxs" is,
  // fragment_Foo.wxs is not.
  auto quoted = [](const std::string& name) { return name.find(' ') == std::string::npos ? name : "\"" + name + "\""; };
  std::string candle = "candle.exe ", light = "light.exe -out Install.msi ";
  for (const std::string& name : fragmentNames) {
    // Each name brings its own blank behind it, and the project's name is added with one in front,
    // so two blanks stand before Product.wxs in the finished line.
    candle += quoted(name + ".wxs") + " ";
    light += quoted(name + ".wixobj") + " ";
  }
  std::vector<std::string> summary = {
      "<!-- Add these Component definitions to your Wix Project in the Features sections... "};
  summary.insert(summary.end(), refs.begin(), refs.end());
  for (const std::string& line :
       {std::string("-->"), std::string(" "),
        std::string("<!-- Your new Candle/Light command batch should include -->"), std::string("<!--"),
        std::string("path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset"), std::string(" "),
        "cd " + project + "/", std::string(" "), candle + " Product.wxs", std::string(" "), light + " Product.wixobj",
        std::string("-->")})
    summary.push_back(line);
  EXPECT_EQ(w.MemoTallow->Lines().ToVector(), summary);

  // The references pasted into the feature; wixl builds the installer in the project folder.
  WriteFile(projectFile, ProductWithRefs(refs));
  std::vector<std::string> fragmentFiles, listed;
  for (const std::string& name : fragmentNames) fragmentFiles.push_back(name + ".wxs");
  ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, fragmentFiles, listed));
  const std::set<std::string> expected = InstalledPaths(project + "/Src", {project + "/Src"});
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  // The set comparison above would hide a file that the installer lists twice; the sizes show it.
  EXPECT_EQ(listed.size(), expected.size());
}

TEST_F(HarvestRunTest, SecondRunGivesEveryComponentNewGuids) {
  StartOnProject();
  SetFolders({project + "/Src/Foo"});
  Harvest();
  // Has to be read before the next harvest, which writes the same file again.
  const std::string first = ReadFile(project + "/fragment_Foo.wxs");
  ASSERT_EQ(ComponentRefs->size(), 3u);
  Harvest();
  const std::string second = ReadFile(project + "/fragment_Foo.wxs");
  // With the GUIDs masked the two fragments must be equal, so nothing but the GUIDs may differ
  // from run to run.
  EXPECT_EQ(MaskGuids(first), MaskGuids(second));
  const std::set<std::string> before = Guids(first), after = Guids(second);
  EXPECT_EQ(before.size(), 3u);
  EXPECT_EQ(after.size(), 3u);
  for (const std::string& guid : after) EXPECT_EQ(before.count(guid), 0u) << guid;
  EXPECT_EQ(ComponentRefs->size(), 3u);  // emptied before each run
  EXPECT_EQ(dialogs.back().Message, CompletionMessage(3));
}

TEST_F(HarvestRunTest, NoExistingFolderGivesTheSummaryWithoutComponents) {
  TQuarnelForm& w = StartOnProject();
  // Three entries that are no folder: a path that doesn't exist, an empty line and a file. They
  // are passed over without an error, and the run still ends with its summary and a completion
  // message for 0 components.
  SetFolders({project + "/Src/Missing", "", projectFile});
  // Ticked to show that UI.wxs and UI.wixobj enter the commands even when there is no fragment to
  // list.
  Click(w.UICheckBox);
  Harvest();
  EXPECT_EQ(w.MemoTallow->Lines().ToVector(),
            (std::vector<std::string>{
                "<!-- Add these Component definitions to your Wix Project in the Features sections... ", "-->", " ",
                "<!-- Your new Candle/Light command batch should include -->", "<!--",
                "path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset", " ", "cd " + project + "/", " ",
                "candle.exe UI.wxs  Product.wxs", " ", "light.exe -out Install.msi UI.wixobj  Product.wixobj", "-->"}));
  EXPECT_EQ(DialogTexts().back(), CompletionMessage(0));
  EXPECT_TRUE(ComponentRefs->empty());
  // Product.wxs is the only file with that extension allowed here: neither a fragment nor a UI.wxs
  // may appear, although the commands name the latter.
  for (const auto& entry : fs::directory_iterator(project))
    EXPECT_TRUE(entry.path() == projectFile || entry.path().extension() != ".wxs") << entry.path();
}

TEST_F(HarvestRunTest, HarvestNotConfirmedChangesNothing) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar"});
  // A marker: a run empties ComponentRefs before it harvests, so finding the entry afterwards
  // shows that the answer no ended things before that step.
  ComponentRefs->push_back("kept");
  answer = [](const TDialogInfo&) { return mrNo; };
  Harvest();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(*ComponentRefs, std::vector<std::string>{"kept"});
  EXPECT_EQ(w.MemoTallow->Lines().Count(), 0);
  EXPECT_FALSE(fs::exists(project + "/fragment_Bar.wxs"));
}

// A piece of a line, a pause, the rest; a burst of lines, handled while the first ones
// still pause; and a last line without a line end.
TEST_F(HarvestRunTest, LinesReachTheFragmentOnceEachInTheirOrder) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar"});
  // The first line comes in two pieces 0.3 seconds apart and must be joined into one. The 150
  // lines come faster than they are handled, so lines lost, doubled or out of order would show.
  // The last piece has no line end and must still be saved, once the command has ended.
  Type(w.EditTallow, Script("pieces.sh",
                            "printf '<Wix><a'\nsleep 0.3\nprintf 'b/>\\n'\n"
                            "i=0; while [ $i -lt 150 ]; do echo \"<l$i/>\"; i=$((i+1)); done\n"
                            "printf 'tail'\n"));
  Harvest();
  // The script prints no XML declaration; the window puts it first. The other lines hold nothing
  // to rewrite, so they are expected as printed, with CR LF after each one, the unfinished last
  // one included.
  std::string expected = Declaration + "\r\n<Wix><ab/>\r\n";
  for (int i = 0; i < 150; ++i) expected += "<l" + std::to_string(i) + "/>\r\n";
  EXPECT_EQ(ReadFile(project + "/fragment_Bar.wxs"), expected + "tail\r\n");
}

TEST_F(HarvestRunTest, CommandThatCannotStartStopsTheRunWithTheRunnersText) {
  const std::string folder = project + "/Src/Bar";
  // Three ways not to start: a program that isn't found, an empty command, and a redirection sign
  // where the program's name should be. The empty one has a text of its own; the others name the
  // command with the folder already filled in.
  for (const std::string& commandTemplate : {std::string("no-such-harvester -d [each_above_path]"), std::string(""),
                                             std::string(">tallow -d [each_above_path]")}) {
    TQuarnelForm& w = StartOnProject();
    SetFolders({folder, project + "/Src/Foo"});
    Type(w.EditTallow, commandTemplate);
    Harvest();
    ASSERT_EQ(dialogs.size(), 2u) << '"' << commandTemplate << '"';
    EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs[1].Message, commandTemplate.empty()
                                      ? EEmptyCommand().what()
                                      : HarvestCommand(commandTemplate, folder) + " doesn't exist.");
    EXPECT_FALSE(fs::exists(project + "/fragment_Bar.wxs"));
    // Foo is second in the list. Its missing fragment would prove little alone, but with the
    // single error box it shows that the run ended at the first folder instead of trying the next.
    EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
    // Each template gets a window of its own, so this one goes before the next pass starts
    // another.
    window.reset();
  }
}

// Two folders with one fragment file: the run stops before the second overwrites the first.
TEST_F(HarvestRunTest, TwoFoldersWithOneFragmentFileStopTheRunBeforeOverwriting) {
  // The fragment's name comes from the last part of the path, so Src/Bar and Other/Bar both lead
  // to fragment_Bar.wxs.
  fs::create_directories(project + "/Other/Bar");
  WriteFile(project + "/Other/Bar/other.txt", "o");
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar", project + "/Other/Bar"});
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
  for (const std::string& named : {project + "/fragment_Bar.wxs", project + "/Src/Bar", project + "/Other/Bar"})
    EXPECT_NE(dialogs[1].Message.find(named), std::string::npos) << named << " in " << dialogs[1].Message;
  // The first folder was harvested and saved before the clash was met, so the file must hold
  // Src/Bar's text and nothing of the second folder.
  const std::string saved = ReadFile(project + "/fragment_Bar.wxs");
  EXPECT_NE(saved.find("Src/Bar/readme.txt"), std::string::npos);
  EXPECT_EQ(saved.find("other.txt"), std::string::npos);
  // A stopped run must not end in a summary, whose opening line this is.
  EXPECT_NE(w.MemoTallow->Lines()[0],
            "<!-- Add these Component definitions to your Wix Project in the Features sections... ");
}

TEST_F(HarvestRunTest, FragmentThatCannotBeWrittenStopsTheRunWithTheErrorBox) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar", project + "/Src/Foo"});
  // Fragments are written beside the project file, so a project in a folder that doesn't exist
  // makes the first save fail.
  Type(w.EditWXSPathFile, base / "no such folder/Product.wxs");
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
  EXPECT_NE(dialogs[1].Message.find("fragment_Bar.wxs"), std::string::npos) << dialogs[1].Message;
  EXPECT_EQ(w.MemoTallow->Lines()[0], Declaration);  // the folder's output stays
  // Bar's one component was counted as its lines came in, before the save failed. Foo would have
  // added three, so the run didn't reach it.
  EXPECT_EQ(ComponentRefs->size(), 1u);
}

// First-level folders that share the names before their dots: the clash names both and
// the file and points to Use Whole Folder Names; with it ticked (and kept over a restart)
// five fragments build an installer of exactly the tree.
TEST_F(HarvestRunTest, WholeFolderNamesHarvestFoldersWithDotsIntoTheirOwnFragments) {
  const std::string source = project + "/Tree";
  testing_support::MakeTree(source, testing_support::DottedFolders);
  TQuarnelForm& w = StartOnProject();
  SetFolders({source + "/1.0", source + "/1.1"});
  // The clash below depends on the option being off: the name then ends before the dot, and both
  // 1.0 and 1.1 become fragment_1.wxs.
  ASSERT_FALSE(w.WholeFolderNames1->Checked());
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs[1].Message,
            "The folders \"" + source + "/1.0\" and \"" + source +
                "/1.1\" would both be harvested into the fragment file \"" + project +
                "/fragment_1.wxs\". Use Whole Folder Names in the File menu gives each its own file.");

  ChooseMenu({"&File", "Use &Whole Folder Names"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.WholeFolderNames1->Checked(); }, 5000));
  Restart();
  // Taken anew because Restart puts another window in place; w belongs to the earlier one and must
  // not be used from here on.
  TQuarnelForm& again = *window;
  EXPECT_TRUE(again.WholeFolderNames1->Checked());
  // The menu item's own state and the tick that Qt shows are two things, and both must come back
  // after the restart.
  EXPECT_TRUE(QtActionOf(again.WholeFolderNames1)->isChecked());
  Type(again.EditRipBasePath, source);
  Click(again.ButtonLoadBasePathsToFragment);
  ASSERT_EQ(again.DirPath->Lines().Count(), 5);
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u) << dialogs.back().Message;
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation);

  std::vector<std::string> fragments;
  for (const std::string& folder : testing_support::DottedFolders) {
    const std::string file = "fragment_" + folder + ".wxs";
    const std::string prefix = IdSafeNameWithoutDots(folder) + "_";
    // The prefix is made from the whole folder name, so an id shows which of the folders with a
    // common beginning it belongs to.
    for (const std::string& id : testing_support::ElementIds(ReadFile(project + "/" + file), "Component"))
      EXPECT_TRUE(id.starts_with(prefix)) << id;
    fragments.push_back(file);
  }
  const std::vector<std::string> refs = testing_support::RefLines(again.MemoTallow->Lines().ToVector());
  // The memo holds the references among its other lines; picked out, they must match the run's own
  // list in order and number.
  EXPECT_EQ(refs, *ComponentRefs);
  EXPECT_EQ(refs.size(), 10u);
  WriteFile(projectFile, ProductWithRefs(refs));
  std::vector<std::string> listed;
  ASSERT_NO_FATAL_FAILURE(BuildInstaller(project, fragments, listed));
  const std::set<std::string> expected = InstalledPaths(source, {source});
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  EXPECT_EQ(listed.size(), expected.size());
}

// Closing the window while tallow runs: the settings are stored, the child ends, and no
// fragment is written for the unfinished folder.
TEST_F(HarvestRunTest, ClosingDuringARunEndsTheChildAndSavesNoFragment) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar", project + "/Src/Foo"});
  const std::string pidFile = base / "child.pid";
  // The process id is written under another name and then moved, so the timer never finds a
  // half-written file. With exec, sleep takes over the shell's process, and the stored id is that
  // of the process that goes on running.
  Type(w.EditTallow, Script("slow.sh", "echo started\necho $$ > '" + pidFile + ".part'\nmv '" + pidFile + ".part' '" +
                                           pidFile + "'\nexec sleep 60\n"));
  Type(w.EditFreqPrepend, "closing_");
  // Harvest doesn't return while the command runs, so the close has to come from within: the run
  // keeps handling events, and this timer fires among them.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (fs::exists(pidFile)) {
      // Stopped before the close, so that a tick arriving while the window closes doesn't close it
      // a second time.
      closer.stop();
      QtWidgetOf(&w)->close();
    }
  });
  closer.start(20);
  Harvest();
  EXPECT_FALSE(QtWidgetOf(&w)->isVisible());
  EXPECT_EQ(dialogs.size(), 1u);  // the confirmation only
  EXPECT_FALSE(fs::exists(project + "/closing_Bar.wxs"));
  EXPECT_FALSE(fs::exists(project + "/closing_Foo.wxs"));
  const pid_t child = std::stoi(ReadFile(pidFile));
  // Signal 0 sends nothing and only asks whether the process exists. An ended child still counts
  // as existing until it has been waited for, hence the wait of up to 5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return kill(child, 0) != 0; }, 5000)) << "the child still runs";
  platform::RegistryStore registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Zirvane\\app_tests\\QuarnelForm\\Setting", false));
  EXPECT_EQ(registry.ReadString("EditFreqPrepend"), "closing_");
}

// Closing while thousands of lines wait to be handled: the run ends at once, without
// working through them at the line handler's pace.
TEST_F(HarvestRunTest, ClosingWithThousandsOfLinesQueuedEndsTheRunAtOnce) {
  const std::string big = project + "/Src/Big";
  fs::create_directories(big);
  // The 5000 files give at least as many lines. At 5 ms each, working through them takes 25
  // seconds or more, well above the 10 seconds allowed after the close.
  for (int i = 0; i < 5000; ++i) WriteFile(big + "/f" + std::to_string(i) + ".txt", "");
  TQuarnelForm& w = StartOnProject();
  SetFolders({big});
  Type(w.EditTallow, std::string(QuotedTallowTemplate));
  std::chrono::steady_clock::time_point closedAt;
  int linesAtClose = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // More than 100 lines in the memo mean that the run is well under way while thousands are
    // still to come; closing earlier might meet a run with nothing queued.
    if (w.MemoTallow->Lines().Count() > 100) {
      closer.stop();
      // Taken just before the close, to be compared with the count after the run.
      linesAtClose = w.MemoTallow->Lines().Count();
      closedAt = std::chrono::steady_clock::now();
      QtWidgetOf(&w)->close();
    }
  });
  closer.start(5);
  Harvest();
  const auto afterClose = std::chrono::steady_clock::now() - closedAt;
  // Not one queued line was handled after the close (each would have cost its 5 ms pause).
  EXPECT_EQ(w.MemoTallow->Lines().Count(), linesAtClose);
  EXPECT_LT(afterClose, std::chrono::seconds(10)) << "the run went on after the close";
  EXPECT_FALSE(fs::exists(project + "/fragment_Big.wxs"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.DosCommand1->IsRunning(); }, 2000));
}

// The default command quotes the folder: on a project whose path has blanks (as most
// Windows paths do), with folders of blanks and shell signs in their names, every folder
// is harvested; Find Directories puts that default back over an edited template.
TEST_F(HarvestRunTest, DefaultTemplateHarvestsEveryFolderOfAProjectPathWithBlanks) {
  const std::string acme = base / "Acme Corp/Wix";
  for (const char* folder : {"Src/App Core/bin", "Src/R&D's (tools)", "Src/Docs"}) fs::create_directories(acme + "/" + folder);
  WriteFile(acme + "/Src/App Core/bin/app.exe", "a");
  WriteFile(acme + "/Src/R&D's (tools)/t.txt", "t");
  WriteFile(acme + "/Src/Docs/guide.txt", "g");
  WriteFile(acme + "/Product.wxs", "");
  TQuarnelForm& w = Start();
  Type(w.EditWXSPathFile, acme + "/Product.wxs");
  Type(w.EditRipBasePath, acme + "/Src");
  // A template that must not survive: the click on Find Directories has to replace it, or the
  // harvest would call a program that doesn't exist.
  Type(w.EditTallow, "my-harvester [each_above_path]");
  Click(w.ButtonLoadBasePathsToFragment);
  // Spelled out as well as compared with the constant, so that a change to the constant doesn't go
  // unnoticed.
  EXPECT_EQ(w.EditTallow->Text(), "tallow.exe -nologo -d \"[each_above_path]\" > [each_above_name.wxs]");
  EXPECT_EQ(w.EditTallow->Text(), WindowTallowTemplate);
  ASSERT_EQ(w.DirPath->Lines().Count(), 3);
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation) << dialogs[1].Message;
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(3));
  // The file name keeps the folder's signs as they are, while the Source attribute has the
  // ampersand and the apostrophe escaped, as XML requires within a value.
  for (const auto& [name, source] : {std::pair{"App Core", "Src/App Core/bin/app.exe"},
                                     std::pair{"R&D's (tools)", "Src/R&amp;D&apos;s (tools)/t.txt"},
                                     std::pair{"Docs", "Src/Docs/guide.txt"}})
    EXPECT_NE(ReadFile(acme + "/fragment_" + name + ".wxs").find("Source=\"" + std::string(source) + "\""),
              std::string::npos)
        << name;
}

// A template written without quotes passes a folder with blanks as several arguments:
// tallow refuses them. The completion message opens with the failed folders, then gives
// the usual text; each such folder keeps its older fragment; the others are harvested.
TEST_F(HarvestRunTest, FailedFolderIsReportedAndKeepsItsOlderFragment) {
  // Five folders at the first level, but Find Directories lists four: the one whose name begins
  // with a dot is left out. Hence "2 of 4" in the message.
  for (const char* folder : {"Tree/App Core/bin", "Tree/R&D's (tools)/sub", "Tree/.dot", "Tree/Docs", "Tree/Lib"})
    fs::create_directories(project + "/" + folder);
  WriteFile(project + "/Tree/App Core/bin/app.exe", "a");
  WriteFile(project + "/Tree/R&D's (tools)/sub/t.txt", "t");
  WriteFile(project + "/Tree/Docs/guide.txt", "g");
  WriteFile(project + "/Tree/Lib/lib.so", "l");
  // Stands for the result of an earlier run. The failed harvest of App Core must leave it byte for
  // byte as it is.
  WriteFile(project + "/fragment_App Core.wxs", "older fragment\r\n");
  TQuarnelForm& w = StartOnProject();
  Type(w.EditRipBasePath, project + "/Tree");
  Click(w.ButtonLoadBasePathsToFragment);
  ASSERT_EQ(w.DirPath->Lines().Count(), 4);
  Type(w.EditTallow, "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]");
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtWarning);
  const std::string& message = dialogs[1].Message;
  const std::vector<std::string> lines = Lines(ReplaceAll(message, "\r\n", "\n"));
  ASSERT_GE(lines.size(), 5u) << message;
  EXPECT_EQ(lines[0], "2 of 4 folders were not harvested:");
  const std::set<std::string> failed(lines.begin() + 1, lines.begin() + 3);
  EXPECT_EQ(failed.size(), 2u);
  EXPECT_EQ(std::count_if(failed.begin(), failed.end(),
                          [&](const std::string& l) {
                            return l.starts_with("  " + project + "/Tree/App Core (exit code 2); it printed \"tallow: ");
                          }),
            1)
      << message;
  EXPECT_EQ(std::count_if(failed.begin(), failed.end(),
                          [&](const std::string& l) {
                            return l.starts_with("  " + project + "/Tree/R&D's (tools) (exit code 2); it printed");
                          }),
            1)
      << message;
  EXPECT_TRUE(lines[3].ends_with("put double quotes around \"[each_above_path]\" in the tallow command.")) << message;
  // After the advice come an empty line and the usual completion text, counting only what
  // succeeded: one component each for Docs and Lib.
  EXPECT_TRUE(message.ends_with("the tallow command.\r\n\r\n" + CompletionMessage(2))) << message;
  EXPECT_EQ(ReadFile(project + "/fragment_App Core.wxs"), "older fragment\r\n");
  EXPECT_FALSE(fs::exists(project + "/fragment_R&D's (tools).wxs"));
  EXPECT_NE(ReadFile(project + "/fragment_Docs.wxs").find("Source=\"Tree/Docs/guide.txt\""), std::string::npos);
  EXPECT_EQ(ComponentRefs->size(), 2u);
  EXPECT_NE(std::find(ComponentRefs->begin(), ComponentRefs->end(), "      <ComponentRef Id=\"Docs_component0\" />"),
            ComponentRefs->end());
  const std::vector<std::string> memo = w.MemoTallow->Lines().ToVector();
  EXPECT_EQ(memo[0], "<!-- These folders were not harvested; no fragment file was written for them:");
  // The end of the first comment bounds the search, so the folder has to be named in the list of
  // failures and not somewhere further down.
  const auto commentEnd = std::find(memo.begin(), memo.end(), "-->");
  EXPECT_NE(std::find(memo.begin(), commentEnd, "  " + project + "/Tree/App Core (exit code 2), which printed:"),
            commentEnd);
  const std::vector<std::string> summary = SummaryLines(*ComponentRefs, HarvestCommands, w.EditWXSPathFile->Text());
  ASSERT_GE(memo.size(), summary.size());
  // How many lines the failures take depends on what tallow printed, so the usual summary is
  // compared from the end of the memo backwards. The size check before it keeps the subtraction
  // within the vector.
  EXPECT_EQ(std::vector<std::string>(memo.end() - static_cast<std::ptrdiff_t>(summary.size()), memo.end()), summary);
  const std::string candle = HarvestCommands.CandleCommand;
  // Only the harvested folders may be named. Both orders are accepted, because the order in which
  // the folders were found isn't fixed.
  EXPECT_TRUE(candle == "candle.exe fragment_Docs.wxs fragment_Lib.wxs " ||
              candle == "candle.exe fragment_Lib.wxs fragment_Docs.wxs ")
      << candle;
  // The summary opens at its top, where the failures and the references stand.
  auto* shown = static_cast<QPlainTextEdit*>(QtFaceOf(w.MemoTallow));
  // Without something to scroll, a position of 0 would prove nothing about where the summary
  // opens.
  ASSERT_GT(shown->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(shown->verticalScrollBar()->value(), 0);
}

TEST_F(HarvestRunTest, HarvesterThatExitsWithACodeOrIsKilledHasFailed) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar", project + "/Src/Foo"});
  // For both folders the script first prints a complete little document, so the output looks like
  // a success. Only the way the process ends differs: exit code 3 for Bar, and SIGKILL sent to
  // itself for Foo.
  Type(w.EditTallow, Script("fails.sh",
                            "echo '<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">'\n"
                            "echo '</Wix>'\n"
                            "case \"$1\" in *Bar) exit 3;; *) kill -KILL $$;; esac\n"));
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtWarning);
  EXPECT_NE(dialogs[1].Message.find("/Src/Bar (exit code 3); it printed \"<Wix "), std::string::npos)
      << dialogs[1].Message;
  EXPECT_NE(dialogs[1].Message.find("/Src/Foo (signal 9 (Killed))"), std::string::npos) << dialogs[1].Message;
  // What was printed before the failure must not be saved, however complete it looks.
  EXPECT_FALSE(fs::exists(project + "/fragment_Bar.wxs"));
  EXPECT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));
}

TEST_F(HarvestRunTest, NeverReplacesTheProjectTheIncludedUiOrAProduct) {
  fs::create_directories(project + "/Src/Product");
  fs::create_directories(project + "/Src/UI");
  WriteFile(projectFile, "<Wix><Product Id=\"*\"/></Wix>");
  WriteFile(project + "/UI.wxs", "<Wix><Fragment/></Wix>");
  WriteFile(project + "/fragment_Bar.wxs", "<Wix><Product Id=\"*\"/></Wix>");
  // Each case leads a harvest to a file it must not replace. With an empty prefix, the folder
  // Product gives Product.wxs, the project itself, and UI gives UI.wxs, which the ticked box
  // includes. With the usual prefix, Bar gives fragment_Bar.wxs, which already exists and holds a
  // Product element.
  struct Case {
    std::string folder, prefix;
    bool includeUi;
    std::string file;
  } cases[] = {
      {project + "/Src/Product", "", false, projectFile},
      {project + "/Src/UI", "", true, project + "/UI.wxs"},
      {project + "/Src/Bar", "fragment_", false, project + "/fragment_Bar.wxs"},
  };
  for (const Case& c : cases) {
    TQuarnelForm& w = StartOnProject();
    SetFolders({c.folder});
    Type(w.EditFreqPrepend, c.prefix);
    // Sets the state outright; a click would only turn round whatever state the box had.
    w.UICheckBox->SetChecked(c.includeUi);
    const std::string before = ReadFile(c.file);
    Harvest();
    ASSERT_EQ(dialogs.size(), 2u) << c.file;
    EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
    EXPECT_NE(dialogs[1].Message.find("\"" + c.folder + "\""), std::string::npos) << dialogs[1].Message;
    EXPECT_NE(dialogs[1].Message.find("\"" + c.file + "\""), std::string::npos) << dialogs[1].Message;
    // Compared with the text read just before the run, so even a rewrite with other content of the
    // same size would show.
    EXPECT_EQ(ReadFile(c.file), before);
    window.reset();
  }
}

// The window takes the project folder for its run as quarnel does: held by another run, it
// shows the error box and changes nothing; a commit that a killed quarnel cut off there is
// completed before the window's harvest, and the summary says so.
TEST_F(HarvestRunTest, HoldsTheProjectFolderAndCompletesACutOffCommitFirst) {
  TQuarnelForm& w = StartOnProject();
  SetFolders({project + "/Src/Bar"});
  {
    // Held only within this block. It has to be released before quarnel runs below, which takes
    // the same folder.
    const std::unique_ptr<platform::FolderLock> other = platform::FolderLock::TryTake(project + "/");
    ASSERT_NE(other, nullptr);
    Harvest();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs[1].Message, "another harvest is running in " + project + ".");
    EXPECT_FALSE(fs::exists(project + "/fragment_Bar.wxs"));
  }
  {
    // Set only for this block, so the command started here is cut off in its commit, while the
    // window's harvest afterwards runs without the variable.
    const testing_support::ScopedEnv kill("QUARNEL_COMMIT_KILL_AT", "2");
    const ProgramResult cut = RunCaptured({std::string(QUARNEL_BIN_DIR) + "/quarnel", "--project", projectFile,
                                           "--folder", project + "/Src/Bar", "--folder", project + "/Src/Foo"},
                                          project);
    // 137 is 128 + 9, the usual code for a process ended by SIGKILL.
    ASSERT_EQ(cut.exitCode, 137) << cut.err;
  }
  ASSERT_TRUE(fs::exists(project + "/.qcommit"));
  ASSERT_FALSE(fs::exists(project + "/fragment_Foo.wxs"));  // its rename was the one cut off
  // Only Bar is harvested this time. The fragment_Foo.wxs found at the end can therefore have come
  // only from completing the commit that was cut off, which is also why the summary speaks of 1
  // file.
  SetFolders({project + "/Src/Bar"});
  Harvest();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation) << dialogs[1].Message;
  EXPECT_EQ(w.MemoTallow->Lines()[0],
            "<!-- Completed the commit of an earlier harvest that was cut off: 1 fragment file put in place, so the "
            "fragments in " +
                project + "/ are those of one whole run. -->");
  EXPECT_TRUE(fs::exists(project + "/fragment_Foo.wxs"));
  // Once the commit is completed its record has to go, so that a later run doesn't find it again.
  EXPECT_FALSE(fs::exists(project + "/.qcommit"));
}

}  // namespace
