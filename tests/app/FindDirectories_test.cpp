// "Find Directories" on real temporary trees, clicked as a user clicks it.
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

#include "tests/app/WindowTest.h"
#include "toolkit/qt/QtPeer.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::WindowTest;
namespace fs = std::filesystem;

// The text the click is expected to put into EditTallow.
const std::string DefaultTemplate = "tallow.exe -nologo -d \"[each_above_path]\" > [each_above_name.wxs]";

class FindDirectoriesTest : public WindowTest {
 protected:
  FindDirectoriesTest() {
    fs::create_directories(work / "project");
    WriteFile(work / "project/Product.wxs", "<Wix/>");
    // Three of the five folders should be listed: the dot in Gamma.1 does not lead the name, so it
    // counts as visible.
    for (const char* name : {"Alpha", "Beta Folder", "Gamma.1", ".hidden", ".config"})
      fs::create_directories(work / ("src/" + std::string(name)));
    // A second-level folder and two loose files, none of which may show up in the list.
    fs::create_directories(work / "src/Alpha/Nested");
    WriteFile(work / "src/readme.txt", "x");
    WriteFile(work / "src/.profile", "x");
  }

  // The visible first-level folders of src in the order the file system gives them.
  std::vector<std::string> FoldersAsFound(const std::string& prefix) const {
    std::vector<std::string> names;
    // Left unsorted, because the tests compare order as well as names and the iteration order of a
    // directory is unspecified, so no fixed list could be expected.
    for (const fs::directory_entry& e : fs::directory_iterator(work / "src")) {
      const std::string name = e.path().filename().string();
      if (e.is_directory() && name[0] != '.') names.push_back(prefix + name);
    }
    return names;
  }

  // Only fills in the two paths; each test makes its own click, after any further typing.
  TQuarnelForm& StartWith(const std::string& project, const std::string& source) {
    TQuarnelForm& w = Start();
    Type(w.EditWXSPathFile, project);
    Type(w.EditRipBasePath, source);
    return w;
  }

  TempFolder work;
};

TEST_F(FindDirectoriesTest, ListsTheVisibleFirstLevelFoldersAsFound) {
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", work / "src");
  // Text other than the default, so that the check below shows the click replaced it.
  Type(w.EditTallow, "my own template");
  Click(w.ButtonLoadBasePathsToFragment);
  EXPECT_EQ(w.DirPath->Lines().ToVector(), FoldersAsFound(work / "src/"));
  EXPECT_EQ(w.DirPath->Lines().Count(), 3);
  // canonical resolves symbolic links in the temporary path, which the reported current folder
  // would not contain.
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(work / "project").string());
  EXPECT_EQ(w.EditTallow->Text(), DefaultTemplate);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(FindDirectoriesTest, SourceEndingInTheDelimiterGivesOneDelimiterBeforeEachName) {
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", work / "src/");
  Click(w.ButtonLoadBasePathsToFragment);
  EXPECT_EQ(w.DirPath->Lines().ToVector(), FoldersAsFound(work / "src/"));
}

TEST_F(FindDirectoriesTest, RelativeSourceIsListedFromTheProjectFolder) {
  // "../src" is right only as seen from work/project, so the folders are found only if the project
  // folder becomes current before the listing.
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", "../src");
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> lines = w.DirPath->Lines().ToVector();
  EXPECT_EQ(lines, FoldersAsFound("../src/"));
  for (const std::string& line : lines) EXPECT_TRUE(fs::is_directory(line)) << line;  // from the new current folder
}

TEST_F(FindDirectoriesTest, MissingSourceFolderGivesAnEmptyListWithoutAMessage) {
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", work / "nowhere");
  // Gives the list a line to lose; otherwise a count of 0 would also hold if the click did
  // nothing.
  QTest::keyClicks(QtFaceOf(w.DirPath), "typed line");
  Click(w.ButtonLoadBasePathsToFragment);
  EXPECT_EQ(w.DirPath->Lines().Count(), 0);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(FindDirectoriesTest, ProjectFolderThatCannotBeMadeCurrentChangesNothing) {
  // An empty path, a folder that does not exist and a bare file name: none of them names a folder
  // that can be made current, and each must end in the same error.
  for (const std::string& project : {std::string(), work / "missing/Product.wxs", std::string("Product.wxs")}) {
    TQuarnelForm& w = StartWith(project, work / "src");
    QTest::keyClicks(QtFaceOf(w.DirPath), "kept line");
    Type(w.EditTallow, "kept template");
    // Read just before the click, since the current folder belongs to the whole process and may
    // come from an earlier test.
    const std::string folderBefore = platform::CurrentFolder();
    // Leaves only this click's messages to be counted below.
    dialogs.clear();
    Click(w.ButtonLoadBasePathsToFragment);
    ASSERT_EQ(dialogs.size(), 1u) << '"' << project << '"';
    EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtError);
    EXPECT_NE(dialogs[0].Message.find("No such file or directory"), std::string::npos) << dialogs[0].Message;
    EXPECT_EQ(w.DirPath->Lines().ToVector(), std::vector<std::string>{"kept line"});
    EXPECT_EQ(w.EditTallow->Text(), "kept template");
    EXPECT_EQ(platform::CurrentFolder(), folderBefore);
    // Closes this pass's window, so the next project starts with a fresh one and not with the kept
    // texts.
    window.reset();
  }
}

TEST_F(FindDirectoriesTest, SecondClickGivesTheSameListAndDropsTheUsersEdits) {
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", work / "src");
  Click(w.ButtonLoadBasePathsToFragment);
  const std::vector<std::string> first = w.DirPath->Lines().ToVector();
  QtFaceOf(w.DirPath)->setFocus();
  // Control+End puts the caret behind the last folder's line, so the typed text becomes a fourth
  // line and not part of the third.
  QTest::keyClick(QtFaceOf(w.DirPath), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(QtFaceOf(w.DirPath), "/typed/by/the/user");
  ASSERT_EQ(w.DirPath->Lines().Count(), 4);
  Click(w.ButtonLoadBasePathsToFragment);
  EXPECT_EQ(w.DirPath->Lines().ToVector(), first);
}

// More folders than the list shows, with names wider than it: the list opens at its
// first folder, scrolled neither down nor right, with the caret at the start.
TEST_F(FindDirectoriesTest, LongListShowsItsFirstFolderWithTheCaretAtTheStart) {
  // 40 folders besides the three of the fixture give the 43 lines expected below; the 90 letters
  // make each name wider than the list.
  for (int i = 0; i < 40; ++i)
    fs::create_directories(work / ("src/Folder " + std::to_string(i) + " " + std::string(90, 'w')));
  TQuarnelForm& w = StartWith(work / "project/Product.wxs", work / "src");
  Click(w.ButtonLoadBasePathsToFragment);
  ASSERT_EQ(w.DirPath->Lines().Count(), 43);
  auto* list = static_cast<QPlainTextEdit*>(QtFaceOf(w.DirPath));
  // Both scroll bars must have room to move, or their values would be 0 whatever the click did.
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
  ASSERT_GT(list->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
  // Asks which line is drawn at the top left corner, a check of what is visible that does not rest
  // on the scroll bar values.
  EXPECT_EQ(list->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
  EXPECT_EQ(w.DirPath->SelStart(), 0);
}

}  // namespace
