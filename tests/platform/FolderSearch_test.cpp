#include "platform/FolderSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/platform/TempFolder.h"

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
  for (bool more = search.FindFirst(pattern, entry); more; more = search.FindNext(entry)) found[entry.Name] = entry;
  EXPECT_FALSE(search.FindNext(entry));  // stays at the end
  return found;
}

TEST(FolderSearch, ReportsFoldersAndHiddenEntries) {
  TempFolder root;
  fs::create_directory(root / "sub");
  fs::create_directory(root / ".config");
  WriteFile(root / "notes.txt", "");
  WriteFile(root / ".profile", "");
  const auto found = SearchAll(root / "*.*");
  ASSERT_EQ(found.size(), 6u);  // with "." and ".."
  EXPECT_TRUE(found.at("sub").IsFolder);
  EXPECT_FALSE(found.at("sub").IsHidden);
  EXPECT_TRUE(found.at(".config").IsFolder);
  EXPECT_TRUE(found.at(".config").IsHidden);
  EXPECT_FALSE(found.at("notes.txt").IsFolder);
  EXPECT_TRUE(found.at(".profile").IsHidden);
  EXPECT_TRUE(found.at("..").IsFolder);
  for (const auto& [name, entry] : found) EXPECT_FALSE(entry.IsSystem) << name;
}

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

TEST(FolderSearch, MissingFolderFindsNothing) {
  TempFolder root;
  FolderSearch search;
  FolderEntry entry;
  EXPECT_FALSE(search.FindFirst(root / "missing/*.*", entry));
  EXPECT_FALSE(search.FindNext(entry));
}

}  // namespace
