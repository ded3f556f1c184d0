/*
 * Turns a program name into the path of a file the system can start, or an empty string when there
 * is none. FindProgram gathers the folders from ProgramPath and the backend's search functions,
 * lets ProgramSearchOrder line them up, and tests the candidates that ProgramInFolder joins from
 * them and ProgramFileNames. These helpers work on text alone, by the path style they are given;
 * asking the system is left to FindProgram.
 */
#include "platform/ProgramSearch.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/AsciiCase.h"
#include "platform/ConsoleRunner.h"
#include "platform/ProgramPath.h"
#include "platform/ProgramSearchParts.h"

namespace platform {

namespace {

bool HasExtension(std::string_view name, PathStyle style) {
  // A dot counts only after the last split, so "C:\a.b\tool" has no extension, while "tool." has
  // one.
  const std::size_t dot = name.rfind('.'), split = LastPathSplit(name, style);
  return dot != std::string_view::npos && (split == std::string_view::npos || dot > split);
}

}  // namespace

bool NamesAFolder(std::string_view name, PathStyle style) {
  return LastPathSplit(name, style) != std::string_view::npos || name.find('/') != std::string_view::npos;
}

std::vector<std::string> ProgramSearchOrder(const std::optional<std::string>& ownFolder, std::string_view currentFolder,
                                            const std::vector<std::string>& systemFolders, std::string_view searchPath,
                                            PathStyle style) {
  const bool windows = style == PathStyle::kWindows;
  std::vector<std::string> folders;
  if (ownFolder) folders.push_back(*ownFolder);
  folders.emplace_back(currentFolder);
  folders.insert(folders.end(), systemFolders.begin(), systemFolders.end());
  const char separator = windows ? ';' : ':';
  // Runs at least once: an empty search path is one empty entry, "." on POSIX and dropped on
  // Windows.
  for (std::string_view rest = searchPath;;) {
    const std::size_t end = rest.find(separator);
    std::string folder(rest.substr(0, end));
    if (windows) std::erase(folder, '"');
    folders.push_back(folder.empty() && !windows ? "." : std::move(folder));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // Covers the own and current folder too. POSIX keeps an empty own folder, which ProgramInFolder
  // turns into "/tool".
  if (windows) std::erase_if(folders, [](const std::string& folder) { return folder.empty(); });
  return folders;
}

std::vector<std::string> ProgramFileNames(std::string_view name, PathStyle style) {
  if (style == PathStyle::kWindows) return {HasExtension(name, style) ? std::string(name) : std::string(name) + ".exe"};
  std::vector<std::string> names{std::string(name)};
  // The length test keeps a bare ".exe" from yielding an empty name.
  if (name.size() > 4 && EndsWithIgnoringAsciiCase(name, ".exe")) names.emplace_back(name.substr(0, name.size() - 4));
  return names;
}

std::string ProgramInFolder(std::string_view folder, std::string_view file, PathStyle style) {
  std::string path(folder);
  if (style == PathStyle::kPosix || path.empty() || (!IsPathSplitChar(path.back(), style) && path.back() != '/'))
    path += PathDelimOf(style);
  return path.append(file);
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (NamesAFolder(name)) return search::IsExecutableFile(name) ? name : std::string();
  std::optional<std::string> own;
  try {
    const std::string self = ProgramPath();
    // Cuts before the delimiter: "/opt/x/tool" gives "/opt/x", "/tool" gives "".
    own = self.substr(0, LastPathSplit(self));
  } catch (const std::exception&) {
    // No own folder to search.
  }
  const std::vector<std::string> folders =
      ProgramSearchOrder(own, search::CurrentFolderEntry(), search::SystemFolders(), search::PathVariable());
  // Names are the outer loop: "tool.exe" is tried in every folder before "tool" in the first.
  for (const std::string& file : ProgramFileNames(name))
    for (const std::string& folder : folders)
      if (std::string candidate = ProgramInFolder(folder, file); search::IsExecutableFile(candidate)) return candidate;
  return {};
}

}  // namespace platform
