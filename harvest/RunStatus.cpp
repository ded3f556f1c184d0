/*
 * Builds the texts that tell where a harvest run stands or how it ended. Each text is put together
 * afresh from the progress or counts passed in, and nothing is kept between calls. The status
 * functions draw on shared pieces for a count with its noun, the folder's place in the list and
 * the elapsed time, which keeps their wording alike.
 */
#include "harvest/RunStatus.h"

#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/Paths.h"

namespace {

// "1 line", "2 lines"; the count grouped.
std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return GroupedNumber(count) + " " + std::string(count == 1 ? one : many);
}

// "folder 2 of 3: Foo"
std::string FolderPlace(const TRunProgress& progress) {
  return "folder " + std::to_string(progress.FolderNumber) + " of " + std::to_string(progress.FolderCount) + ": " +
         progress.FolderName;
}

// Expects 0 or more, since a minus sign would land after the zero; ElapsedText clamps negative
// times before it calls.
std::string TwoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::string GroupedNumber(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits from it to the end make whole groups of three:
    // in 1204 that is the 2, with three digits left. The test on i keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string ElapsedText(std::chrono::milliseconds elapsed) {
  const long long seconds = elapsed.count() < 0 ? 0 : elapsed.count() / 1000;
  // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds, hence "1:02:03".
  const long long hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
  if (hours == 0) return std::to_string(minutes) + ":" + TwoDigits(rest);
  return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(rest);
}

std::string FolderName(std::string_view folder) {
  std::string_view trimmed = folder;
  while (!trimmed.empty() && platform::IsPathSplitChar(trimmed.back())) trimmed.remove_suffix(1);
  const std::size_t split = platform::LastPathSplit(trimmed);
  const std::string_view name = split == std::string_view::npos ? trimmed : trimmed.substr(split + 1);
  // A path of delimiters only, such as "/", is trimmed to nothing and so comes back untrimmed.
  return std::string(name.empty() ? folder : name);
}

std::string RunningStatus(const TRunProgress& progress) {
  std::string text = FolderPlace(progress);
  // FolderPlace starts in lower case to fit inside the other sentences; here it opens the line.
  text[0] = 'F';
  return text + ", " + Counted(progress.Lines, "line", "lines") + ", " + ElapsedText(progress.Elapsed);
}

std::string DoneStatus(std::size_t components, std::size_t failedFolders, std::chrono::milliseconds elapsed) {
  std::string text = "Done with " + Counted(components, "component", "components") + " in " + ElapsedText(elapsed);
  if (failedFolders > 0) text += "; " + Counted(failedFolders, "folder", "folders") + " not harvested";
  return text;
}

std::string StoppedStatus(const TRunProgress& progress) {
  return "Stopped at " + FolderPlace(progress) + ", after " + ElapsedText(progress.Elapsed);
}

std::string ErrorStatus(const TRunProgress& progress) {
  return "Ended by an error at " + FolderPlace(progress) + ", after " + ElapsedText(progress.Elapsed);
}

std::string SideBySideStatus(const TParallelProgress& progress, std::chrono::milliseconds elapsed) {
  // Both counts are unsigned, so UnderWay must not exceed Taken, or the difference wraps to a huge
  // number. 7 taken with 4 under way gives 3 done.
  return GroupedNumber(progress.Taken - progress.UnderWay) + " of " + Counted(progress.Count, "folder", "folders") +
         " done, " + GroupedNumber(progress.UnderWay) + " under way, " + Counted(progress.Lines, "line", "lines") +
         ", " + ElapsedText(elapsed);
}

std::string TakenFolderStatus(const TParallelProgress& progress) {
  return "[" + std::to_string(progress.Taken) + "/" + std::to_string(progress.Count) + "] " +
         PrintableText(progress.Folder) + ": " + std::to_string(progress.FolderLines) + " lines";
}

std::string StoppedUnwrittenStatus(std::chrono::milliseconds elapsed) {
  return "Stopped after " + ElapsedText(elapsed) + "; no fragment file was written";
}

std::string ErrorUnwrittenStatus(std::chrono::milliseconds elapsed) {
  return "Ended by an error after " + ElapsedText(elapsed) + "; no fragment file was written";
}

std::string StoppedComment(int folderNumber, int folderCount, std::string_view folder) {
  // The folder goes through CommentSafe because XML allows no "--" inside a comment.
  std::string text = "<!-- The harvest was stopped at folder " + std::to_string(folderNumber) + " of " +
                     std::to_string(folderCount) + ", " + CommentSafe(folder) + ": no fragment file was written for it";
  // The last folder, such as 3 of 3, has none after it.
  if (folderNumber < folderCount) text += " nor for the folders listed after it";
  return text + ". -->";
}
