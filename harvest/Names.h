#pragma once
// The names and paths of one folder's harvest, and the command that harvests it: the rules
// the rest of the core builds on, depending on none of it.
//
// "Project file text" is the project file path as the user typed it (EditWXSPathFile,
// or quarnel's --project). Paths split at the delimiters of a path style, the platform's
// by default (platform/Paths.h).
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Paths.h"

inline constexpr std::string_view DefaultTallowTemplate =
    "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]";
// The batch program's default: the folder passed as one argument, blanks and all.
inline constexpr std::string_view QuotedTallowTemplate = "tallow.exe -nologo -d \"[each_above_path]\"";
inline constexpr std::string_view FolderPlaceholder = "[each_above_path]";
inline constexpr std::string_view DefaultFragmentPrefix = "fragment_";

// The folder that "Find Directories" makes current: the project file text up to its last
// delimiter, without that delimiter unless it is the first character or follows a drive
// delimiter or another path delimiter ("/a/b/p.wxs" gives "/a/b", "/p.wxs" gives "/",
// "p.wxs" gives "").
std::string ProjectWorkingFolder(std::string_view projectFileText, platform::PathStyle style = platform::NativeStyle);

// The project folder of the rewriting and of the fragment files: the text up to and
// including its last delimiter, trimmed of characters 0 to 32, ending in a path delimiter
// (an empty text gives the lone delimiter).
std::string ProjectFolder(std::string_view projectFileText, platform::PathStyle style = platform::NativeStyle);

// The part of a folder path after its last delimiter, without its extension ("Foo.Bar"
// gives "Foo"; a path ending in a delimiter gives "").
std::string FolderBaseName(std::string_view folder, platform::PathStyle style = platform::NativeStyle);
// The whole part after the last delimiter, dots included ("libglib2.0-bin").
std::string FolderWholeName(std::string_view folder, platform::PathStyle style = platform::NativeStyle);

// The text after the last delimiter (all of it when there is none).
std::string_view NamePart(std::string_view path, platform::PathStyle style = platform::NativeStyle);
// The text up to and including the last delimiter ("" when there is none).
std::string_view FolderPartWithDelim(std::string_view path, platform::PathStyle style = platform::NativeStyle);

// The text without the characters 0 to 32 at either end.
std::string Trimmed(std::string_view text);

// The template cut just before its first ">" (unless that ">" is its first character),
// then with every "[each_above_path]" replaced by the folder. The folder is put in so that
// SplitCommandLine gives it back as it stands: a double quote as \" with the backslashes
// before it doubled, and backslashes that would come to stand before a quote doubled, so
// that only its blanks and the template's own quotes decide the arguments it makes.
std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder);

// True when the template puts "[each_above_path]" inside double quotes, so that a folder
// with blanks reaches the harvester as one argument.
bool TemplateQuotesFolder(std::string_view commandTemplate);

// The command built for a folder is empty (or blank).
class EEmptyCommand : public std::runtime_error {
 public:
  EEmptyCommand();
};

// True when the text names an existing folder (a relative one from the current folder).
bool IsExistingFolder(const std::string& path);

// ProjectFolder, the prefix, the base name and ".wxs".
std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName,
                         platform::PathStyle style = platform::NativeStyle);

// The folder that a harvested folder's Sources are written below: its parent, as a full path
// (relative ones from the current folder) without a trailing delimiter ("/src/App" gives
// "/src", "C:\\App" gives "C:", "/App" gives ""). Throws std::system_error when the system
// cannot tell the full path.
std::string SourceFolderOf(const std::string& folder);

// True when two source folders name the same one (on Windows, letters A-Z without case).
bool SameSourceFolder(std::string_view a, std::string_view b);
