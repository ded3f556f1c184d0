/*
 * Hands file opens to the platform layer and keeps one folder list for the whole process.
 * ListSubfolders replaces the list and rewinds it, NextFolderListItem then walks it, and
 * ResetFolderList starts the walk again. A new listing anywhere in the process therefore ends a
 * walk in progress.
 */
#include "support/FileWorkUnit.h"

#include <utility>
#include <vector>

#include "platform/FolderSearch.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"

namespace {

// The process-wide folder list: its entries and the index that NextFolderListItem hands
// out next. The count is the number of entries.
struct FolderList {
  std::vector<std::string> entries;
  std::size_t cursor = 0;
};

FolderList& TheFolderList() {
  static FolderList list;
  return list;
}

}  // namespace

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder, int showMode,
               platform::ShellOpenDone done) {
  platform::ShellOpenFile(file, parameters, folder, showMode, std::move(done));
}

void ListSubfolders(const std::string& folder) {
  FolderList& list = TheFolderList();
  list.entries.clear();
  list.cursor = 0;
  std::string base = folder;
  if (base.empty() || base.back() != platform::PathDelim) base += platform::PathDelim;
  platform::FolderSearch search;
  platform::FolderEntry entry;
  for (bool found = search.FindFirst(base + "*.*", entry); found; found = search.FindNext(entry)) {
    if (entry.IsHidden || entry.IsSystem) continue;
    // The test for a leading dot also drops the "." and ".." entries. Entries keep the given
    // folder as prefix, so a relative folder gives relative entries.
    if (entry.IsFolder && entry.Name[0] != '.') list.entries.push_back(base + entry.Name);
  }
}

void ResetFolderList() { TheFolderList().cursor = 0; }

int FolderListCount() { return static_cast<int>(TheFolderList().entries.size()); }

std::string NextFolderListItem() {
  FolderList& list = TheFolderList();
  // Empty text marks the end, and the cursor stays there until a reset or a new listing.
  if (list.cursor >= list.entries.size()) return {};
  return list.entries[list.cursor++];
}
