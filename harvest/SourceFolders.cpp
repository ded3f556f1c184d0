/*
 * Lists the direct subfolders of a source folder and, separately, words the reason why it cannot
 * be listed.
 */
#include "harvest/SourceFolders.h"

#include "harvest/Names.h"
#include "platform/FolderSearch.h"
#include "platform/Paths.h"
#include "support/FileWorkUnit.h"

std::vector<std::string> SourceSubfolders(const std::string& source) {
  // The list lives outside this function, so filling it must come before the count and the reads.
  ListSubfolders(source);
  ResetFolderList();
  std::vector<std::string> folders(static_cast<std::size_t>(FolderListCount()));
  for (std::string& folder : folders) folder = NextFolderListItem();
  return folders;
}

std::string SourceFolderProblem(const std::string& source) {
  if (!IsExistingFolder(source)) return "the source folder \"" + source + "\" does not exist";
  std::string pattern = source;
  if (!platform::IsPathSplitChar(pattern.back())) pattern += platform::PathDelim;
  platform::FolderSearch search;
  platform::FolderEntry entry;
  // A search that finds nothing is a problem only when it also left an error.
  if (!search.FindFirst(pattern + "*", entry) && search.LastError())
    return "cannot read the source folder \"" + source + "\": " + search.LastError().message();
  return {};
}
