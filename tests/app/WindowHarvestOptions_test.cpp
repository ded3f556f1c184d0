// The window's "Keep Component GUIDs" and "Write Component Groups", chosen in the File
// menu as a user chooses them, over real trees harvested by the tallow stand-in, and the
// installers wixl builds from the result. Each harvested folder costs the run's settle
// and pause, about two seconds.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "harvest/HarvestRun.h"
#include "tests/app/WindowTest.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildInstaller;
using testing_support::ComponentIdsByFolder;
using testing_support::InstalledPaths;
using testing_support::ProductWithRefs;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;

class HarvestOptionsTest : public WindowTest {
 protected:
  HarvestOptionsTest() : project(base / "Wix"), projectFile(project + "/Product.wxs") {
    for (const char* folder : {"Src/Foo/sub dir", "Src/Foo/empty", "Src/Bar/docs/old"})
      fs::create_directories(project + "/" + folder);
    for (const char* file : {"Src/Foo/a.txt", "Src/Foo/sub dir/x y.txt", "Src/Bar/readme.txt", "Src/Bar/docs/guide.txt",
                             "Src/Bar/docs/old/notes.txt"})
      WriteFile(project + "/" + file, file);
    WriteFile(projectFile, "");
    answer = [](const TDialogInfo& info) { return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk; };
  }

  TQuarnelForm& StartOnProject() {
    TQuarnelForm& w = Start();
    Type(w.EditWXSPathFile, projectFile);
    Type(w.EditRipBasePath, project + "/Src");
    ListFolders();
    return w;
  }
  // The template and the folder list, which a restart does not keep.
  void ListFolders() {
    Type(window->EditTallow, std::string(QuotedTallowTemplate));
    SetFolders({project + "/Src/Foo", project + "/Src/Bar"});
  }
  // Clicks "Quarnel Tallow": the run and its messages happen within the click.
  void Harvest() {
    dialogs.clear();
    Click(window->ButtonTallow);
    ASSERT_EQ(dialogs.size(), 2u) << dialogs.back().Message;
    ASSERT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation) << dialogs[1].Message;
  }
  // The summary's lines that hold the element.
  std::vector<std::string> SummaryLinesWith(const std::string& element) const {
    std::vector<std::string> lines;
    for (const std::string& line : window->MemoTallow->Lines().ToVector())
      if (line.find(element) != std::string::npos) lines.push_back(line);
    return lines;
  }
  std::set<std::string> Build(const std::vector<std::string>& refs, const std::vector<std::string>& definitions = {}) {
    WriteFile(projectFile, ProductWithRefs(refs));
    std::vector<std::string> listed;
    EXPECT_NO_FATAL_FAILURE(BuildInstaller(project, {"fragment_Foo.wxs", "fragment_Bar.wxs"}, listed, definitions));
    return {listed.begin(), listed.end()};
  }
  std::set<std::string> Tree() const { return InstalledPaths(project + "/Src", {project + "/Src"}); }

  TempFolder base;
  const std::string project, projectFile;
};

// Ticked in the menu, kept over a restart: the second harvest, after a file was added to an
// empty folder and a subfolder removed, keeps the GUIDs of the components still there.
TEST_F(HarvestOptionsTest, KeepComponentGuidsKeepsThemOverRunsAndRestarts) {
  TQuarnelForm& w = StartOnProject();
  ChooseMenu({"&File", "&Keep Component GUIDs"});
  ASSERT_TRUE(w.KeepComponentGUIDs1->Checked());
  ASSERT_NO_FATAL_FAILURE(Harvest());
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(5, true));
  EXPECT_EQ(
      SummaryLinesWith("<!-- Component GUIDs:"),
      std::vector<std::string>{"<!-- Component GUIDs: 0 kept, 0 changed, 5 new; components of the earlier fragments gone: 0 -->"});
  EXPECT_EQ(Build(SummaryLinesWith("<ComponentRef ")), Tree());
  const std::map<std::string, std::string> before = ComponentIdsByFolder(project);
  ASSERT_EQ(before.size(), 5u);

  Restart();
  ASSERT_TRUE(window->KeepComponentGUIDs1->Checked());
  EXPECT_EQ(window->EditWXSPathFile->Text(), projectFile);
  ListFolders();
  WriteFile(project + "/Src/Foo/empty/new.txt", "new");
  fs::remove_all(project + "/Src/Bar/docs/old");
  WriteFile(projectFile, "");
  ASSERT_NO_FATAL_FAILURE(Harvest());
  EXPECT_EQ(
      SummaryLinesWith("<!-- Component GUIDs:"),
      std::vector<std::string>{"<!-- Component GUIDs: 4 kept, 0 changed, 1 new; components of the earlier fragments gone: 1 -->"});
  EXPECT_EQ(Build(SummaryLinesWith("<ComponentRef ")), Tree());
  const std::map<std::string, std::string> after = ComponentIdsByFolder(project);
  ASSERT_EQ(after.size(), 5u);
  for (const auto& [folder, id] : after) {
    if (folder != "Foo/empty") {
      EXPECT_EQ(id, before.at(folder)) << folder;
    }
  }
  EXPECT_EQ(before.count("Foo/empty"), 0u);

  // Unticked: the Part's run, every GUID new and the Part's message.
  ChooseMenu({"&File", "&Keep Component GUIDs"});
  ASSERT_NO_FATAL_FAILURE(Harvest());
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(5));
  EXPECT_TRUE(SummaryLinesWith("<!-- Component GUIDs:").empty());
  for (const std::string& guid : testing_support::Guids(ReadFile(project + "/fragment_Foo.wxs")))
    for (const auto& [folder, id] : after) EXPECT_NE(guid, id);
}

// Ticked in the menu, kept over a restart: ids from the install paths, one file per
// component, GUIDs named by the paths in the UpgradeCode's namespace, so the harvest after
// the restart writes the same bytes. A project without an UpgradeCode stops the run with
// the reason, writing nothing.
TEST_F(HarvestOptionsTest, StableIdsGiveTheSameFragmentsOverRunsAndRestarts) {
  WriteFile(projectFile, ProductWithRefs({}));
  TQuarnelForm& w = StartOnProject();
  ChooseMenu({"&File", "&Stable Ids"});
  ASSERT_TRUE(w.StableIds1->Checked());
  ASSERT_NO_FATAL_FAILURE(Harvest());
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(5, true));
  const std::string foo = ReadFile(project + "/fragment_Foo.wxs"), bar = ReadFile(project + "/fragment_Bar.wxs");
  EXPECT_NE(foo.find("<Component Id=\"Foo_cmp_Foo_sub_dir_x_y.txt_"), std::string::npos) << foo;
  EXPECT_NE(foo.find("<File Id=\"Foo_fil_Foo_a.txt_"), std::string::npos) << foo;
  EXPECT_EQ(testing_support::Guids(foo + bar).size(), 5u);
  EXPECT_EQ(Build(SummaryLinesWith("<ComponentRef ")), Tree());

  Restart();
  ASSERT_TRUE(window->StableIds1->Checked());
  ListFolders();
  WriteFile(projectFile, ProductWithRefs({}));
  ASSERT_NO_FATAL_FAILURE(Harvest());
  EXPECT_EQ(ReadFile(project + "/fragment_Foo.wxs"), foo);
  EXPECT_EQ(ReadFile(project + "/fragment_Bar.wxs"), bar);

  WriteFile(projectFile, "<Wix/>");
  WriteFile(project + "/Src/Foo/added.txt", "added");
  dialogs.clear();
  Click(window->ButtonTallow);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TMsgDlgType::mtError);
  EXPECT_NE(dialogs[1].Message.find("has no <Product> with an UpgradeCode"), std::string::npos) << dialogs[1].Message;
  EXPECT_EQ(ReadFile(project + "/fragment_Foo.wxs"), foo);
}

TEST_F(HarvestOptionsTest, WriteComponentGroupsGivesOneGroupReferencePerFragment) {
  TQuarnelForm& w = StartOnProject();
  ChooseMenu({"&File", "Write Component &Groups"});
  ASSERT_TRUE(w.WriteComponentGroups1->Checked());
  ASSERT_NO_FATAL_FAILURE(Harvest());
  const std::vector<std::string> groups = SummaryLinesWith("<ComponentGroupRef ");
  EXPECT_EQ(groups, (std::vector<std::string>{"      <ComponentGroupRef Id=\"fragment_Foo\" />",
                                              "      <ComponentGroupRef Id=\"fragment_Bar\" />"}));
  EXPECT_TRUE(SummaryLinesWith("<ComponentRef ").empty());
  EXPECT_EQ(dialogs[1].Message, CompletionMessage(5));
  EXPECT_NE(ReadFile(project + "/fragment_Bar.wxs").find("        <ComponentGroup Id=\"fragment_Bar\">\r\n"),
            std::string::npos);
  EXPECT_EQ(Build(groups), Tree());
}

// File > Source Variable... as a user answers its box, over a tree with blanks, "&" and
// names beyond ASCII: every Source of both fragments is written from the variable, the candle line defines it as the source folder, and wixl
// builds the fragments with -D into an installer of exactly the tree.
TEST_F(HarvestOptionsTest, SourceVariableWritesTheSourcesFromIt) {
  SetInputHook([](const TInputInfo& info) {
    return std::optional<std::string>(info.Title == "Source Variable" ? "SourceDir" : "");
  });
  struct HookEnds {
    ~HookEnds() { SetInputHook(nullptr); }
  } hookEnds;
  fs::create_directories(project + "/Src/Foo/R&D/\u00dcn\u00efc\u00f8d\u00e9");
  WriteFile(project + "/Src/Foo/R&D/\u00dcn\u00efc\u00f8d\u00e9/na\u00efve \u00fc.bin", std::string("\0\x01\xff\r\n", 5));
  StartOnProject();
  ChooseMenu({"&File", "Source &Variable..."});
  ASSERT_NO_FATAL_FAILURE(Harvest());
  for (const char* name : {"fragment_Foo.wxs", "fragment_Bar.wxs"}) {
    const std::string fragment = ReadFile(project + "/" + name);
    EXPECT_EQ(fragment.find(base.Path()), std::string::npos) << fragment;
    EXPECT_EQ(fragment.find(" Source=\"Src/"), std::string::npos) << fragment;
  }
  EXPECT_NE(ReadFile(project + "/fragment_Foo.wxs").find("Source=\"$(var.SourceDir)/Foo/sub dir/x y.txt\""),
            std::string::npos);
  EXPECT_EQ(SummaryLinesWith("candle.exe "),
            std::vector<std::string>{"candle.exe -dSourceDir=" + project + "/Src fragment_Foo.wxs fragment_Bar.wxs  "
                                     "Product.wxs"});
  EXPECT_EQ(Build(SummaryLinesWith("<ComponentRef "), {"SourceDir=Src"}), Tree());
  // For the install under wine (tests/windows/msi_install.sh): the project with its tree and
  // the summary, kept where it asks.
  if (const char* keep = std::getenv("QUARNEL_KEEP_WINDOW_HARVEST")) {
    fs::copy(project, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string summary;
    for (const std::string& line : window->MemoTallow->Lines().ToVector()) summary += line + "\n";
    WriteFile(std::string(keep) + "/summary.txt", summary);
  }
}

}  // namespace
