// quarnel against the window on one tree: the window harvests it as a user clicks it, then
// quarnel harvests it again with the same settings, and both leave the same fragment files,
// byte for byte apart from their GUIDs, and the same summary. Each folder costs the
// window's settle and pause, about two seconds.
#include <filesystem>
#include <map>
#include <set>

#include "harvest/HarvestRun.h"
#include "support/CalcWorkUnit.h"
#include "tests/app/WindowTest.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Guids;
using testing_support::Lines;
using testing_support::MaskGuids;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;

// A project folder Wix with Product.wxs, and the source Wix/Src: Foo (nested folders, an
// empty one, "&" and blanks in file names), "Program Files" and "R&D" (a nested folder),
// beside a dot-named folder and a loose file that neither front end harvests.
class BatchMatchesWindowTest : public WindowTest {
 protected:
  BatchMatchesWindowTest() : project(base / "Wix"), projectFile(project + "/Product.wxs"), source(project + "/Src") {
    fs::create_directories(source + "/Foo/sub dir/deeper");
    fs::create_directories(source + "/Foo/empty");
    fs::create_directories(source + "/Program Files/Tool");
    fs::create_directories(source + "/R&D/Notes & Drafts");
    fs::create_directories(source + "/.cache");
    WriteFile(source + "/Foo/a.txt", "a");
    WriteFile(source + "/Foo/b&c.txt", "bc");
    WriteFile(source + "/Foo/sub dir/x y.txt", "xy");
    WriteFile(source + "/Foo/sub dir/deeper/z.dll", "z");
    WriteFile(source + "/Program Files/Tool/tool.exe", "t");
    WriteFile(source + "/Program Files/read me.txt", "r");
    WriteFile(source + "/R&D/Notes & Drafts/plan.txt", "p");
    WriteFile(source + "/.cache/c.txt", "c");
    WriteFile(source + "/loose.txt", "l");
    WriteFile(projectFile, "<Wix/>");
    answer = [](const TDialogInfo& info) { return info.Kind == TMsgDlgType::mtConfirmation ? mrYes : mrOk; };
  }

  // The fragment files in the project folder by name, with their bytes.
  std::map<std::string, std::string> Fragments() const {
    std::map<std::string, std::string> fragments;
    for (const fs::directory_entry& entry : fs::directory_iterator(project))
      if (entry.path() != projectFile && entry.path().extension() == ".wxs")
        fragments[entry.path().filename().string()] = ReadFile(entry.path().string());
    return fragments;
  }
  void RemoveFragments() const {
    for (const auto& [name, bytes] : Fragments()) fs::remove(project + "/" + name);
  }

  TempFolder base;
  const std::string project, projectFile, source;
};

TEST_F(BatchMatchesWindowTest, FragmentsAndSummaryEqualTheWindowsApartFromGuids) {
  const std::string prefix = "wix_", commandTemplate = "tallow.exe -nologo -d \"[each_above_path]\"";

  TQuarnelForm& w = Start();
  Type(w.EditWXSPathFile, projectFile);
  Type(w.EditRipBasePath, source);
  Type(w.EditFreqPrepend, prefix);
  Click(w.UICheckBox);
  ASSERT_TRUE(w.UICheckBox->Checked());
  Click(w.ButtonLoadBasePathsToFragment);
  ASSERT_EQ(w.DirPath->Lines().Count(), 3);
  Type(w.EditTallow, commandTemplate);
  Click(w.ButtonTallow);
  ASSERT_EQ(dialogs.size(), 2u) << dialogs.back().Message;
  ASSERT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation) << dialogs[1].Message;
  const std::vector<std::string> windowSummary = w.MemoTallow->Lines().ToVector();
  const std::string windowCompletion = dialogs[1].Message;
  const std::map<std::string, std::string> windowFragments = Fragments();
  ASSERT_EQ(windowFragments.size(), 3u);
  RemoveFragments();

  const ProgramResult batch =
      RunCaptured({std::string(QUARNEL_BIN_DIR) + "/quarnel", "--project", projectFile, "--source", source, "--prefix",
                   prefix, "--include-ui", "--template", commandTemplate},
                  base.Path());
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(Lines(batch.out), windowSummary);
  EXPECT_EQ(batch.err, ReplaceAll(windowCompletion, "\r\n", "\n") + "\n");

  const std::map<std::string, std::string> batchFragments = Fragments();
  std::vector<std::string> windowNames, batchNames;
  for (const auto& [name, bytes] : windowFragments) windowNames.push_back(name);
  for (const auto& [name, bytes] : batchFragments) batchNames.push_back(name);
  ASSERT_EQ(batchNames, windowNames);
  std::size_t components = 0;
  for (const auto& [name, windowBytes] : windowFragments) {
    const std::string& batchBytes = batchFragments.at(name);
    EXPECT_EQ(MaskGuids(batchBytes), MaskGuids(windowBytes)) << name;
    const std::set<std::string> windowGuids = Guids(windowBytes), batchGuids = Guids(batchBytes);
    EXPECT_EQ(batchGuids.size(), windowGuids.size()) << name;
    for (const std::string& guid : batchGuids) EXPECT_EQ(windowGuids.count(guid), 0u) << guid << " in " << name;
    components += windowGuids.size();
  }
  EXPECT_EQ(components, 6u);  // one component per folder that holds files
  EXPECT_EQ(windowCompletion, CompletionMessage(components));
}

// With stable ids both derive every id and GUID from the install paths: the same bytes.
TEST_F(BatchMatchesWindowTest, WithStableIdsTheFragmentsAreTheSameBytes) {
  WriteFile(projectFile, testing_support::ProductWithRefs({}));
  TQuarnelForm& w = Start();
  Type(w.EditWXSPathFile, projectFile);
  Type(w.EditRipBasePath, source);
  ChooseMenu({"&File", "&Stable Ids"});
  Click(w.ButtonLoadBasePathsToFragment);
  Type(w.EditTallow, std::string(QuotedTallowTemplate));
  Click(w.ButtonTallow);
  ASSERT_EQ(dialogs.size(), 2u) << dialogs.back().Message;
  ASSERT_EQ(dialogs[1].Kind, TMsgDlgType::mtInformation) << dialogs[1].Message;
  const std::vector<std::string> windowSummary = w.MemoTallow->Lines().ToVector();
  const std::map<std::string, std::string> windowFragments = Fragments();
  ASSERT_EQ(windowFragments.size(), 3u);
  RemoveFragments();

  const ProgramResult batch = RunCaptured(
      {std::string(QUARNEL_BIN_DIR) + "/quarnel", "--project", projectFile, "--source", source, "--stable-ids"},
      base.Path());
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(Lines(batch.out), windowSummary);
  EXPECT_EQ(Fragments(), windowFragments);
}

}  // namespace
