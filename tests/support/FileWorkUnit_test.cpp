/*
 * Checks the scan that lists a folder's direct subfolders, and the handing of a file to the
 * desktop opener. The scan tests build a small tree in a temporary folder, call ListSubfolders and
 * read the result back through FolderListCount and NextFolderListItem. The list and its cursor
 * belong to no object and outlast a call, so each of these tests begins with a scan of its own.
 * The opener test is built only off Windows and reads what a script on PATH recorded.
 */
#include "support/FileWorkUnit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// The count is the length of the whole list, not what is left to read, so this needs a cursor at
// the start and leaves it at the end.
std::vector<std::string> DrainFolderList() {
  std::vector<std::string> items;
  for (int i = FolderListCount(); i > 0; --i) items.push_back(NextFolderListItem());
  return items;
}

class ListSubfoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root / "alpha");
    fs::create_directory(root / "beta");
    fs::create_directory(root / "alpha" + platform::PathDelim + "nested");
    WriteFile(root / "file.txt", "not a folder");
#ifdef _WIN32
    fs::create_directory(root / ".git");  // hidden by its attribute
    ::SetFileAttributesW(fs::path(root / ".git").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
    fs::create_directory(root / "link");  // wine makes no links to folders
#else
    fs::create_directory(root / ".git");  // dot-named, and hidden on POSIX
    // A link to a folder is listed like a folder; the plain folder made on Windows keeps the
    // expected list the same there.
    fs::create_directory_symlink(root / "beta", root / "link");
#endif
  }
  TempFolder root;
};

TEST_F(ListSubfoldersTest, ListsOnlyOrdinaryFirstLevelFolders) {
  ListSubfolders(root.Path());
  std::vector<std::string> items = DrainFolderList();
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{root / "alpha", root / "beta", root / "link"}));
}

TEST_F(ListSubfoldersTest, TrailingDelimiterIsNotDoubled) {
  ListSubfolders(root.Path() + platform::PathDelim);
  std::vector<std::string> items = DrainFolderList();
  std::sort(items.begin(), items.end());
  ASSERT_EQ(items.size(), 3u);
  // A doubled delimiter would show here as two delimiters before "alpha".
  EXPECT_EQ(items[0], root / "alpha");
}

TEST_F(ListSubfoldersTest, CursorStopsAtTheEndAndResetStartsAgain) {
  ListSubfolders(root.Path());
  ASSERT_EQ(FolderListCount(), 3);
  const std::vector<std::string> first = DrainFolderList();
  EXPECT_EQ(NextFolderListItem(), "");
  EXPECT_EQ(NextFolderListItem(), "");
  EXPECT_EQ(FolderListCount(), 3);
  ResetFolderList();
  EXPECT_EQ(NextFolderListItem(), first[0]);
  ListSubfolders(root / "alpha");  // a new scan replaces the list and resets the cursor
  EXPECT_EQ(FolderListCount(), 1);
  EXPECT_EQ(NextFolderListItem(), root / "alpha" + platform::PathDelim + "nested");
}

TEST_F(ListSubfoldersTest, MissingFolderOrFileGivesAnEmptyList) {
  ListSubfolders(root.Path());
  // The list must hold something first, or the zero below would not prove that a failed scan
  // clears the old one.
  ASSERT_GT(FolderListCount(), 0);
  ListSubfolders(root / "missing");
  EXPECT_EQ(FolderListCount(), 0);
  EXPECT_EQ(NextFolderListItem(), "");
  ListSubfolders(root / "file.txt");
  EXPECT_EQ(FolderListCount(), 0);
}

#ifndef _WIN32  // the root and the desktop opener of POSIX
TEST(ListSubfolders, EmptyFolderTextListsTheRoot) {
  ListSubfolders("");
  const std::vector<std::string> items = DrainFolderList();
  EXPECT_NE(std::find(items.begin(), items.end(), "/usr"), items.end());
}

// A stand-in for the desktop opener on PATH records its arguments and working folder.
TEST(ShellOpen, PassesALongFileNameAsOneArgument) {
  TempFolder bin, work;
  const std::string record = bin / "record";
  // The script writes to a temporary name and then renames it, so the wait below never finds a
  // half-written record.
  WriteFile(bin / "xdg-open", "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; pwd; } > \"" + record +
                                  ".tmp\" && mv \"" + record + ".tmp\" \"" + record + "\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::optional<testing_support::ScopedEnv> path;
  path.emplace("PATH", bin.Path() + ":" + getenv("PATH"));

  // If a shell expanded this name, the $(...) part would create "pwned" in the working folder.
  const std::string file = work / (std::string(100, 'r') + " $(touch pwned); \"quoted\" 'it'.rtf");
  WriteFile(file, "{\\rtf1 }");
  ShellOpen(file, "", work.Path(), 5);
  path.reset();

  ASSERT_TRUE(testing_support::WaitForFile(record));
  EXPECT_EQ(ReadFile(record), "1\n" + file + "\n" + work.Path() + "\n");
  EXPECT_FALSE(fs::exists(work / "pwned"));
}
#endif

}  // namespace
