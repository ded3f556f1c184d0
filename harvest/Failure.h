#pragma once
// How a folder's harvest fails, told from how its harvester ended and what it printed, and
// the lines that report the failed folders.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Markup.h"
#include "harvest/NameSet.h"
#include "platform/ConsoleRunner.h"

// How many output lines of a failed folder the summary keeps.
inline constexpr std::size_t FailureOutputLines = 20;

// A folder whose harvest failed: no fragment was written for it.
struct THarvestFailure {
  enum TKind {
    fkEnded,     // the harvester exited with another code than 0, or was ended by a signal
    fkNoWix,     // it printed no <Wix> element
    fkName,      // it printed a name that a fragment cannot state
    fkLongLine,  // it printed a line that the runner cut (MaxOutputLineLength)
  };
  std::string Folder;
  TKind Kind = fkEnded;
  // "exit code 2", "signal 9 (Killed)", "printed no <Wix> element", "printed a line of
  // 1048576 bytes or more, cut there", or for a name
  // "the name \"/src/a\x01b\" is not valid UTF-8 or holds a control character, which a
  // fragment cannot state" or
  // "the name \"/src/a|b\" holds ..." or "the name \"C:\\src\\?uro.txt\" is not the name on
  // disk: ..." (the path with its non-printable bytes escaped).
  std::string Reason;
  std::vector<std::string> Output;  // the first lines the harvester printed, as printed (each cut at 1000 bytes)
  bool NeedsQuotes = false;         // the folder holds a blank the template did not quote
};

// What a folder's harvester printed, as far as the folder's failure depends on it: whether
// a <Wix> element began, the first lines (FailureOutputLines, each cut at 1000 bytes), the
// first name that a fragment cannot state or that came through wrong (a "?" or U+FFFD where
// no such name is on disk), with the path it stands for (two names of one folder that differ
// only in case count: Windows keeps only one of them), and whether a line
// was as long as the runner's longest (MaxOutputLineLength), and so cut.
class THarvestOutput {
 public:
  void Begin(const std::string& folder);
  // A complete line of output, before its markup goes to the handler below: the first
  // lines, a cut line, and a byte that a fragment cannot state.
  void Line(std::string_view line);
  // The markup scanner's handler (TMarkupScanner) for the lines given to Line: the <Wix>
  // element, the names of the Directory and File elements and the folders open.
  void StartTagOpened(TElement, std::size_t) {}
  void TagPart(TElement, std::size_t, std::size_t) {}
  void StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t end) {
    StartTagClosed(element, tag, NamedTagParts(element, tag), selfClosing, end);
  }
  // The same with the tag's parts read already (NamedTagParts).
  void StartTagClosed(TElement element, std::string_view tag, const TFileTagParts& parts, bool selfClosing,
                      std::size_t end);
  void EndTag(TElement element, std::size_t begin, std::size_t end);
  // The line, scanned, ends in the name of this element's start tag ("<Wix").
  void NameAtLineEnd(TElement element) {
    if (element == TElement::kWix) sawWix_ = true;
  }
  // How the folder fails, its harvester having ended so (the first lines move into the
  // failure); none when it succeeded.
  std::optional<THarvestFailure> FailureFor(const platform::ExitStatus& status, const std::string& commandTemplate);

 private:
  void NoteUnstatable(std::string_view line, std::string_view why);
  void NoteUnstatableName(bool opensFolder, const TFileTagParts& parts, std::string_view why);
  std::string NamedPath(bool opensFolder, const std::string& name, bool asNamed) const;
  bool NoteCaseTwin(std::string_view name);

  std::string folder_;
  bool sawWix_ = false, longLine_ = false;
  std::vector<std::string> output_;
  std::vector<std::string> directories_;  // the names of the <Directory> elements open now
  // The names in each open directory, folded as Windows compares them.
  std::vector<TFoldedNameSet> names_;
  std::size_t depth_ = 0;   // of names_ in use
  std::string unstatable_;  // how the first line a fragment cannot state fails
};

// The comment that opens the summary when folders failed: each folder with how it failed
// and the lines it printed; nothing when none failed.
std::vector<std::string> FailureCommentLines(const std::vector<THarvestFailure>& failures);

// The texts below end with the hint to quote the folder in the harvester command when a
// failed folder NeedsQuotes; commandField names where the front end sets that command
// ("--template", "the tallow command").

// The lines that open the completion message when folders failed, none when none did:
// "2 of 4 folders were not harvested:" (of the folderCount folders whose harvester ran),
// one line per folder (its path, how the harvester ended, the first line it printed), then
// the quoting hint when needed.
std::vector<std::string> FailureMessageLines(const std::vector<THarvestFailure>& failures, std::size_t folderCount,
                                             std::string_view commandField);

// "the harvest of \"<folder>\" failed: the harvester ended with exit code 2" (or how else
// it failed).
std::string FolderFailedText(const THarvestFailure& failure);
// The message of a failed folder that stopped the run: FolderFailedText, "no file was
// changed", the quoting hint when needed, and the first lines the harvester printed.
std::string HarvestFailureText(const THarvestFailure& failure, std::string_view commandField);
