/*
 * Fills temporary folders with files, folders and links, runs name patterns over them and checks
 * which entries come back and with what flags. Most tests go through one helper that drives a
 * search from FindFirst through FindNext to its end and collects the entries by name. What counts
 * as hidden depends on the system, attributes on Windows and a leading dot elsewhere, so those
 * tests exist in two forms; the link test is built for POSIX only.
 */
#include "platform/FolderSearch.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <map>
#include <string>

#include "tests/common/TempFolder.h"

namespace {

using platform::FolderEntry;
using platform::FolderSearch;
using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Every entry the search gives, by name.
std::map<std::string, FolderEntry> SearchAll(const std::string& pattern) {
  std::map<std::string, FolderEntry> found;
  FolderSearch search;
  FolderEntry entry;
  // One entry object is filled again at each step, so a copy is stored under its name before the
  // next call. A FindFirst that finds nothing skips the loop and gives an empty map.
  for (bool more = search.FindFirst(pattern, entry); more; more = search.FindNext(entry)) found[entry.Name] = entry;
  EXPECT_FALSE(search.FindNext(entry));  // stays at the end
  return found;
}

#ifdef _WIN32
// Hidden is the hidden attribute; a name beginning with "." is an ordinary name.
TEST(FolderSearch, ReportsFoldersAndTheHiddenAndSystemAttributes) {
  TempFolder root;
  fs::create_directory(root / "sub");
  fs::create_directory(root / "secret");
  WriteFile(root / "notes.txt", "");
  WriteFile(root / ".profile", "");
  WriteFile(root / "boot.ini", "");
  ::SetFileAttributesW(fs::path(root / "secret").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(fs::path(root / "notes.txt").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(fs::path(root / "boot.ini").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM);
  // "*.*" selects every name, also those without a dot such as "sub".
  const auto found = SearchAll(root / "*.*");
  // Five entries are made above, and the folder itself and its parent add two. The assertion
  // guards the at() calls below, which throw for a name that isn't there.
  ASSERT_EQ(found.size(), 7u);  // with "." and ".."
  EXPECT_TRUE(found.at("sub").IsFolder);
  EXPECT_FALSE(found.at("sub").IsHidden);
  EXPECT_TRUE(found.at("secret").IsFolder);
  EXPECT_TRUE(found.at("secret").IsHidden);
  EXPECT_FALSE(found.at("notes.txt").IsFolder);
  EXPECT_TRUE(found.at("notes.txt").IsFile);
  EXPECT_TRUE(found.at("notes.txt").IsHidden);
  EXPECT_FALSE(found.at(".profile").IsHidden);
  EXPECT_TRUE(found.at("boot.ini").IsSystem);
  EXPECT_FALSE(found.at("sub").IsSystem);
  EXPECT_TRUE(found.at("..").IsFolder);
  for (const auto& [name, entry] : found) EXPECT_FALSE(entry.IsLink) << name;
}
#else
TEST(FolderSearch, ReportsFoldersAndHiddenEntries) {
  TempFolder root;
  fs::create_directory(root / "sub");
  fs::create_directory(root / ".config");
  WriteFile(root / "notes.txt", "");
  WriteFile(root / ".profile", "");
  // The Windows meaning of "*.*" holds here as well: "sub" has no dot and is still found.
  const auto found = SearchAll(root / "*.*");
  ASSERT_EQ(found.size(), 6u);  // with "." and ".."
  EXPECT_TRUE(found.at("sub").IsFolder);
  EXPECT_FALSE(found.at("sub").IsHidden);
  EXPECT_TRUE(found.at(".config").IsFolder);
  EXPECT_TRUE(found.at(".config").IsHidden);
  EXPECT_FALSE(found.at("notes.txt").IsFolder);
  EXPECT_TRUE(found.at(".profile").IsHidden);
  EXPECT_TRUE(found.at("..").IsFolder);
  // POSIX has no system attribute, so the flag stays false for every entry.
  for (const auto& [name, entry] : found) EXPECT_FALSE(entry.IsSystem) << name;
}

// IsFolder and IsFile describe what a link leads to, and IsLink the entry itself, so a link to a
// folder has both IsFolder and IsLink set. The broken link leads to nothing and is neither file
// nor folder, yet it is still listed.
TEST(FolderSearch, TellsLinksAndFilesApart) {
  TempFolder root;
  fs::create_directory(root / "sub");
  WriteFile(root / "file", "");
  fs::create_directory_symlink(root / "sub", root / "to-folder");
  fs::create_symlink(root / "file", root / "to-file");
  fs::create_symlink(root / "missing", root / "broken");
  const auto found = SearchAll(root / "*");
  EXPECT_TRUE(found.at("to-folder").IsFolder && found.at("to-folder").IsLink && !found.at("to-folder").IsFile);
  EXPECT_TRUE(found.at("to-file").IsFile && found.at("to-file").IsLink);
  EXPECT_TRUE(!found.at("broken").IsFile && !found.at("broken").IsFolder && found.at("broken").IsLink);
  EXPECT_TRUE(found.at("file").IsFile && !found.at("file").IsLink);
  EXPECT_TRUE(found.at("sub").IsFolder && !found.at("sub").IsLink && !found.at("sub").IsFile);
}
#endif

TEST(FolderSearch, NamePatternSelectsEntries) {
  TempFolder root;
  WriteFile(root / "a.wxs", "");
  WriteFile(root / "b.wxs", "");
  WriteFile(root / "c.txt", "");
  const auto found = SearchAll(root / "*.wxs");
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(found.count("a.wxs") && found.count("b.wxs"));
  EXPECT_TRUE(SearchAll(root / "*.none").empty());
}

TEST(FolderSearch, MissingFolderFindsNothingAndTellsWhy) {
  TempFolder root;
  FolderSearch search;
  FolderEntry entry;
  // The / binds tighter than the +, so the path is built first and the delimiter and pattern are
  // appended to it.
  EXPECT_FALSE(search.FindFirst(root / "missing" + platform::PathDelim + "*.*", entry));
  EXPECT_TRUE(search.LastError());
  // FindNext may be called after a failed FindFirst and just finds nothing.
  EXPECT_FALSE(search.FindNext(entry));
  // No entry that matches is no failure.
  EXPECT_FALSE(search.FindFirst(root / "*.none", entry));
  // The same search object is used again, so this also shows that the earlier error is cleared by
  // a new FindFirst.
  EXPECT_FALSE(search.LastError());
}

}  // namespace
