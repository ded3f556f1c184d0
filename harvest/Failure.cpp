#include "harvest/Failure.h"

#include "harvest/Markup.h"
#include "harvest/Names.h"
#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

using platform::PathDelim;

// How many lines of a failed harvester's output the message of a folder that stopped the
// run shows.
constexpr std::size_t FailureLinesShown = 5;

// "double quotes around "[each_above_path]" in <commandField>."
std::string QuotingHint(std::string_view commandField) {
  return "double quotes around \"" + std::string(FolderPlaceholder) + "\" in " + std::string(commandField) + ".";
}

// A line of output as the failure report keeps it: its first 1000 bytes.
std::string FailureOutputLine(std::string_view line) {
  constexpr std::size_t kept = 1000;
  return line.size() <= kept ? std::string(line) : std::string(line.substr(0, kept)) + "...";
}

// What a name holds that its checks look for, in one pass over its bytes: "|" or ":"
// (twoNames), and what a harvester writes for a character it cannot state (mayHoldLost): "?"
// (as a code-page conversion writes it) or U+FFFD, the replacement character, either one
// perhaps as a character reference ("&").
struct TNameMarks {
  bool twoNames = false, mayHoldLost = false;
};

TNameMarks NameMarks(std::string_view name) {
  TNameMarks marks;
  for (std::size_t i = 0; i < name.size(); ++i) {
    switch (name[i]) {
      case '|':
      case ':':
        marks.twoNames = true;
        break;
      case '?':
      case '&':
        marks.mayHoldLost = true;
        break;
      case '\xEF':
        marks.mayHoldLost = marks.mayHoldLost || name.substr(i, 3) == "\xEF\xBF\xBD";
        break;
      default:
        break;
    }
  }
  return marks;
}

bool HoldsLostCharacter(const std::string& name) {
  return name.find('?') != std::string::npos || name.find("\xEF\xBF\xBD") != std::string::npos;
}

}  // namespace

void THarvestOutput::Begin(const std::string& folder) {
  folder_ = folder;
  sawWix_ = longLine_ = false;
  output_.clear();
  directories_.clear();
  depth_ = 0;
  unstatable_.clear();
}

void THarvestOutput::Line(std::string_view line) {
  if (output_.size() < FailureOutputLines) output_.push_back(FailureOutputLine(line));
  if (line.size() >= platform::MaxOutputLineLength) longLine_ = true;
  if (unstatable_.empty() && UnstatableAt(line) != std::string_view::npos)
    NoteUnstatable(line, "is not valid UTF-8 or holds a control character, which a fragment cannot state");
}

void THarvestOutput::StartTagClosed(TElement element, std::string_view, const TFileTagParts& parts, bool selfClosing,
                                    std::size_t) {
  if (element == TElement::kWix) sawWix_ = true;
  const bool opensFolder = element == TElement::kDirectory;
  if (!unstatable_.empty() || !(opensFolder || element == TElement::kFile) || !parts.HasName) return;
  const std::string_view name = parts.Name;
  const TNameMarks marks = NameMarks(name);
  // An installer reads "short|long" and, for a folder, "target:source".
  if (marks.twoNames)
    return NoteUnstatableName(opensFolder, parts, "holds \"|\" or \":\", which an installer reads as two names");
  // A name that came through wrong: the harvester put "?" or U+FFFD for a character it
  // could not state, so no file or folder of that name is on disk.
  if (marks.mayHoldLost) {
    const std::string unescaped = XmlUnescaped(name);
    if (HoldsLostCharacter(unescaped) && !platform::PathExists(NamedPath(opensFolder, unescaped, true)))
      return NoteUnstatableName(opensFolder, parts,
                                "is not the name on disk: the harvester could not state it (a \"?\" or U+FFFD "
                                "stands where it lost a character)");
  }
  if (depth_ > 0 && NoteCaseTwin(name)) return;
  // The folders open, for the path of a name that fails later.
  if (opensFolder && !selfClosing) {
    directories_.push_back(XmlUnescaped(name));
    if (depth_ == names_.size()) names_.emplace_back();
    names_[depth_++].Clear();
  }
}

void THarvestOutput::EndTag(TElement element, std::size_t, std::size_t) {
  if (element != TElement::kDirectory || !unstatable_.empty() || directories_.empty()) return;
  directories_.pop_back();
  --depth_;
}

// Whether the name, in the innermost folder open, differs only in case from one before it
// there (or is the same); then the folder fails.
bool THarvestOutput::NoteCaseTwin(std::string_view name) {
  bool added = false;
  const std::string_view earlier = names_[depth_ - 1].Add(name, added);
  if (added) return false;
  std::string folder = folder_;
  for (std::size_t i = 1; i < directories_.size(); ++i) folder.append(1, PathDelim).append(directories_[i]);
  const std::string first = PrintableText(XmlUnescaped(earlier)), second = PrintableText(XmlUnescaped(name));
  unstatable_ = first == second ? "the name \"" + first + "\" stands twice in \"" + PrintableText(folder) + "\""
                                : "the names \"" + first + "\" and \"" + second + "\" in \"" + PrintableText(folder) +
                                      "\" differ only in case, and Windows keeps only one of them";
  return true;
}

// The path of the name in the folders open (the first of them is the folder harvested,
// which an element opening the first folder names itself; asNamed: that element's path is
// the folder's with the name printed in place of its last part).
std::string THarvestOutput::NamedPath(bool opensFolder, const std::string& name, bool asNamed) const {
  std::string path = folder_;
  if (directories_.empty() && opensFolder) {
    if (asNamed) {
      const std::size_t split = platform::LastPathSplit(folder_);
      path = (split == std::string::npos ? std::string() : folder_.substr(0, split + 1)) + name;
    }
  } else {
    for (std::size_t i = 1; i < directories_.size(); ++i) path.append(1, PathDelim).append(directories_[i]);
    path.append(1, PathDelim).append(name);
  }
  return path;
}

// The path that the line names: its Source, else its Name in the folders open.
void THarvestOutput::NoteUnstatable(std::string_view line, std::string_view why) {
  std::string_view value;
  std::string path;
  bool found = false;
  if (value = LineAttribute(line, "Source", found); found) {
    path = XmlUnescaped(value);
  } else if (value = LineAttribute(line, "Name", found); found) {
    path = NamedPath(HoldsTag(line, "<Directory", false), XmlUnescaped(value), false);
  } else {
    unstatable_ = "printed a line that a fragment cannot state: \"" + PrintableText(line) + "\"";
    return;
  }
  unstatable_ = "the name \"" + PrintableText(path) + "\" " + std::string(why);
}

// The same for the name of a Directory or File element.
void THarvestOutput::NoteUnstatableName(bool opensFolder, const TFileTagParts& parts, std::string_view why) {
  const std::string path =
      parts.HasSource ? XmlUnescaped(parts.Source) : NamedPath(opensFolder, XmlUnescaped(parts.Name), false);
  unstatable_ = "the name \"" + PrintableText(path) + "\" " + std::string(why);
}

std::optional<THarvestFailure> THarvestOutput::FailureFor(const platform::ExitStatus& status,
                                                          const std::string& commandTemplate) {
  if (status.Succeeded() && !longLine_ && unstatable_.empty() && sawWix_) return std::nullopt;
  const bool blank = folder_.find_first_of(" \t") != std::string::npos;
  THarvestFailure failure{folder_, THarvestFailure::fkEnded, status.Text(), std::move(output_),
                          blank && !TemplateQuotesFolder(commandTemplate)};
  output_.clear();
  if (status.Succeeded()) {
    if (longLine_) {
      failure.Kind = THarvestFailure::fkLongLine;
      failure.Reason =
          "printed a line of " + std::to_string(platform::MaxOutputLineLength) + " bytes or more, cut there";
    } else if (!unstatable_.empty()) {
      failure.Kind = THarvestFailure::fkName;
      failure.Reason = unstatable_;
    } else {
      failure.Kind = THarvestFailure::fkNoWix;
      failure.Reason = "printed no <Wix> element";
    }
  }
  return failure;
}

std::vector<std::string> FailureCommentLines(const std::vector<THarvestFailure>& failures) {
  std::vector<std::string> lines;
  if (failures.empty()) return lines;
  lines.emplace_back("<!-- These folders were not harvested; no fragment file was written for them:");
  for (const THarvestFailure& failure : failures) {
    lines.push_back("  " + CommentSafe(PrintableText(failure.Folder)) + " (" + CommentSafe(failure.Reason) +
                    "), which printed:");
    for (const std::string& output : failure.Output) lines.push_back("    " + CommentSafe(PrintableText(output)));
  }
  lines.emplace_back("-->");
  return lines;
}

std::vector<std::string> FailureMessageLines(const std::vector<THarvestFailure>& failures, std::size_t folderCount,
                                             std::string_view commandField) {
  std::vector<std::string> lines;
  if (failures.empty()) return lines;
  lines.push_back(std::to_string(failures.size()) + " of " + std::to_string(folderCount) +
                  (folderCount == 1 ? " folder" : " folders") + (failures.size() == 1 ? " was" : " were") +
                  " not harvested:");
  bool needsQuotes = false;
  for (const THarvestFailure& failure : failures) {
    const std::string first = failure.Output.empty() ? "nothing" : "\"" + PrintableText(failure.Output.front()) + "\"";
    lines.push_back("  " + PrintableText(failure.Folder) + " (" + failure.Reason + "); it printed " + first + ".");
    needsQuotes = needsQuotes || failure.NeedsQuotes;
  }
  if (needsQuotes)
    lines.push_back("A folder path with blanks reaches tallow as several arguments: put " + QuotingHint(commandField));
  return lines;
}

std::string FolderFailedText(const THarvestFailure& failure) {
  std::string text = "the harvest of \"" + PrintableText(failure.Folder) + "\" failed: ";
  switch (failure.Kind) {
    case THarvestFailure::fkEnded:
      return text + "the harvester ended with " + failure.Reason;
    case THarvestFailure::fkNoWix:
    case THarvestFailure::fkLongLine:
      return text + "the harvester " + failure.Reason;
    case THarvestFailure::fkName:
      break;
  }
  return text + failure.Reason;
}

std::string HarvestFailureText(const THarvestFailure& failure, std::string_view commandField) {
  std::string text = FolderFailedText(failure) + "; no file was changed.";
  if (failure.NeedsQuotes) text += " Put " + QuotingHint(commandField);
  if (failure.Output.empty()) return text + " It printed nothing.";
  text += " It printed:";
  for (std::size_t i = 0; i < failure.Output.size() && i < FailureLinesShown; ++i)
    text += "\n  " + PrintableText(failure.Output[i]);
  return text;
}
