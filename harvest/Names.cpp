/*
 * Works out the paths and the command line for harvesting one folder. Two helpers split a path at
 * its last delimiter, and the project folder, base name and fragment path are built from them.
 * Most of this is work on text alone; the check for an existing folder and the full path behind a
 * source folder go to the platform layer.
 */
#include "harvest/Names.h"

#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/CurrentFolder.h"
#include "platform/Files.h"
#include "platform/Paths.h"

using platform::LastPathSplit;
using platform::PathDelimOf;
using platform::PathStyle;

// The view points into the path given, which must outlive it. With NamePart it makes up the whole
// path again.
std::string_view FolderPartWithDelim(std::string_view path, PathStyle style) {
  const std::size_t split = LastPathSplit(path, style);
  return split == std::string_view::npos ? std::string_view{} : path.substr(0, split + 1);
}

std::string_view NamePart(std::string_view path, PathStyle style) {
  const std::size_t split = LastPathSplit(path, style);
  return split == std::string_view::npos ? path : path.substr(split + 1);
}

std::string Trimmed(std::string_view text) {
  // The cast keeps UTF-8 bytes above 127 from counting as negative, and so as blanks, where char
  // is signed.
  const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return std::string(text);
}

EEmptyCommand::EEmptyCommand()
    : std::runtime_error(
          "The command to run tallow is empty. Enter the tallow command line, with \"[each_above_path]\" where the "
          "folder goes, or click \"Find Directories\" to get the default command back.") {}

bool TemplateQuotesFolder(std::string_view commandTemplate) {
  const std::size_t at = commandTemplate.find(FolderPlaceholder);
  if (at == std::string_view::npos) return false;
  bool inQuotes = false;
  // An odd number of quotes before the placeholder means it stands inside a pair:
  // QuotedTallowTemplate has one there, DefaultTallowTemplate none.
  for (std::size_t i = 0; i < at; ++i)
    if (commandTemplate[i] == '"') inQuotes = !inQuotes;
  return inQuotes;
}

std::string ProjectWorkingFolder(std::string_view projectFileText, PathStyle style) {
  std::string_view folder = FolderPartWithDelim(projectFileText, style);
  const char delim = PathDelimOf(style);
  // Wraps to the largest value for an empty folder, so the emptiness test below must come before
  // any indexing; likewise last == 0 must be tested before last - 1 is used.
  const std::size_t last = folder.size() - 1;
  const bool keepDelim = folder.empty() || folder[last] != delim || last == 0 || folder[last - 1] == delim ||
                         (platform::HasDriveDelimIn(style) && folder[last - 1] == ':');
  if (!keepDelim) folder.remove_suffix(1);
  return std::string(folder);
}

std::string ProjectFolder(std::string_view projectFileText, PathStyle style) {
  std::string result = Trimmed(FolderPartWithDelim(projectFileText, style));
  if (result.empty() || result.back() != PathDelimOf(style)) result += PathDelimOf(style);
  return result;
}

std::string FolderBaseName(std::string_view folder, PathStyle style) {
  const std::string_view name = NamePart(folder, style);
  // Without a dot, rfind gives npos and the whole name stays; "a.b.c" gives "a.b" and ".config"
  // gives "".
  return std::string(name.substr(0, name.rfind('.')));
}

std::string FolderWholeName(std::string_view folder, PathStyle style) { return std::string(NamePart(folder, style)); }

std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder) {
  const std::size_t redirect = commandTemplate.find('>');
  // The cut is made before the folder goes in, so a ">" in the folder's own name survives.
  if (redirect != std::string_view::npos && redirect > 0) commandTemplate = commandTemplate.substr(0, redirect);

  // Backslashes wait until the next other character tells what they mean: before a double
  // quote, literal ones are doubled and the template's own run before its quote is kept.
  std::string command;
  command.reserve(commandTemplate.size() + folder.size());
  std::size_t literal = 0;      // backslashes that stand for themselves
  std::size_t templateRun = 0;  // the template's backslashes just before this point of it
  const auto put = [&](char c, bool fromFolder) {
    if (c == '\\') {
      ++(fromFolder ? literal : templateRun);
      return;
    }
    if (c == '"' && fromFolder) {
      // A quote from the folder must reach the argument as a character: a\"b has one backslash
      // waiting, so 2 * 1 + 1 = 3 are written before the quote.
      command.append(2 * (literal + templateRun) + 1, '\\');
    } else if (c == '"') {
      command.append(2 * literal + templateRun, '\\');
    } else {
      command.append(literal + templateRun, '\\');
    }
    command += c;
    literal = templateRun = 0;
  };
  for (std::size_t i = 0; i < commandTemplate.size();) {
    if (commandTemplate.substr(i).starts_with(FolderPlaceholder)) {
      literal += templateRun;  // not before a quote of the template: they stand for themselves
      templateRun = 0;
      for (const char c : folder) put(c, true);
      i += FolderPlaceholder.size();
    } else {
      put(commandTemplate[i++], false);
    }
  }
  // No quote follows at the end, so the waiting backslashes go out undoubled.
  command.append(literal + templateRun, '\\');
  return command;
}

bool IsExistingFolder(const std::string& path) { return platform::IsFolder(path); }

std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName,
                         PathStyle style) {
  return ProjectFolder(projectFileText, style).append(prefix).append(baseName).append(".wxs");
}

std::string SourceFolderOf(const std::string& folder) {
  // Trailing delimiters go first, or the split would fall after the folder's own name instead of
  // before it.
  std::string full = platform::FullPath(folder);
  while (!full.empty() && platform::IsPathSplitChar(full.back())) full.pop_back();
  const std::size_t split = platform::LastPathSplit(full);
  full.resize(split == std::string::npos ? 0 : split);
  while (!full.empty() && full.back() == platform::PathDelim) full.pop_back();
  // For "/App" the split is at 0, which leaves nothing; for "C:\App" it is at 2, and the loop
  // above strips only path delimiters, so "C:" keeps its colon.
  return full;
}

// Only the texts are compared, so both should come from SourceFolderOf to have the same form.
bool SameSourceFolder(std::string_view a, std::string_view b) {
  return platform::HasDriveDelim ? platform::EqualsIgnoringAsciiCase(a, b) : a == b;
}
