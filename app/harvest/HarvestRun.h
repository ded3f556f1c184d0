#pragma once
// The pieces of a harvest run that need no window: the paths and the command of one
// folder, the candle and light command lines, the summary and the completion message,
// and the check that no two folders of a run write the same fragment file.
//
// "Project file text" is the project file path as the user typed it (EditWXSPathFile,
// or quarnel's --project). Paths split at the platform's delimiters (platform/Paths.h).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view DefaultTallowTemplate = "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]";
inline constexpr std::string_view FolderPlaceholder = "[each_above_path]";
inline constexpr std::string_view DefaultFragmentPrefix = "fragment_";

// The folder that "Find Directories" makes current: the project file text up to its last
// delimiter, without that delimiter unless it is the first character or follows a drive
// delimiter or another path delimiter ("/a/b/p.wxs" gives "/a/b", "/p.wxs" gives "/",
// "p.wxs" gives "").
std::string ProjectWorkingFolder(std::string_view projectFileText);

// The project folder of the rewriting and of the fragment files: the text up to and
// including its last delimiter, trimmed of characters 0 to 32, ending in a path delimiter
// (an empty text gives the lone delimiter).
std::string ProjectFolder(std::string_view projectFileText);

// The part of a folder path after its last delimiter, without its extension ("Foo.Bar"
// gives "Foo"; a path ending in a delimiter gives "").
std::string FolderBaseName(std::string_view folder);

// The template with every "[each_above_path]" replaced by the folder, cut just before its
// first ">" unless that ">" is the first character.
std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder);

// ProjectFolder, the prefix, the base name and ".wxs".
std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName);

// The candle and light command lines, grown by one file name per saved fragment. A file
// name holding a blank or one of &()[]{}^=;!'+,`~ stands in double quotes.
struct THarvestCommands {
  std::string CandleCommand;
  std::string LightCommand;

  // The fixed starts, with the UI files when includeUi.
  void Start(bool includeUi);
  // Adds a saved fragment's file name to both lines (as .wixobj to the light line).
  void AddFragment(std::string_view fragmentPath);
};

// The summary that replaces the output after a run: the ComponentRef lines, then the
// candle and light batch for the project.
std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText);

// The text of the completion message (lines separated by CR LF).
std::string CompletionMessage(std::size_t componentCount);

// Two folders of one run would write the same fragment file.
class EFragmentClash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fragment files claimed so far in one run.
class TFragmentClaims {
 public:
  // Records that folder is harvested into fragmentPath. Throws EFragmentClash, naming the
  // file and both folders, when an earlier folder of the run claimed the same file (the
  // same text, or another name of the same existing file).
  void Claim(const std::string& fragmentPath, const std::string& folder);
  void Clear() { claims_.clear(); }

 private:
  struct Claimed {
    std::string path;
    std::string folder;
  };
  std::vector<Claimed> claims_;
};
