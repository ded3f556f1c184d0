#include "harvest/FragmentCheck.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "harvest/Markup.h"
#include "support/CalcWorkUnit.h"

namespace {

constexpr std::string_view GuidAttribute = "Guid=\"";

// The text with the value of every Guid attribute that holds a GUID text taken out; the
// values go to guids in their order.
std::string WithoutGuids(std::string_view text, std::vector<std::string_view>& guids) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(GuidAttribute); at != std::string_view::npos; at = text.find(GuidAttribute, at + 1)) {
    const std::size_t value = at + GuidAttribute.size();
    if (value + 39 > text.size() || text[value + 38] != '"' || !IsGuidText(text.substr(value, 38))) continue;
    out.append(text.substr(from, value - from));
    guids.push_back(text.substr(value, 38));
    from = value + 38;
  }
  out.append(text.substr(from));
  return out;
}

bool ByKey(const TInstallPath& a, const TInstallPath& b) { return a.Key < b.Key; }

}  // namespace

TFragmentCheck CheckFragment(const TEarlierFragment& earlier, const std::string& bytes,
                             const std::vector<TInstallPath>& paths, bool exact) {
  TFragmentCheck check;
  if (!earlier.Exists) {
    check.Outcome = TFragmentCheck::TOutcome::kNew;
    return check;
  }
  if (earlier.Bytes == bytes) return check;
  std::vector<std::string_view> oldGuids, newGuids;
  const bool sameApartFromGuids =
      WithoutGuids(earlier.Bytes, oldGuids) == WithoutGuids(bytes, newGuids) && oldGuids.size() == newGuids.size();
  if (sameApartFromGuids && !exact) return check;

  std::vector<TInstallPath> before = earlier.Paths, after = paths;
  std::sort(before.begin(), before.end(), ByKey);
  std::sort(after.begin(), after.end(), ByKey);
  std::vector<TInstallPath> added, removed;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added), ByKey);
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed), ByKey);
  for (const TInstallPath& path : added) check.Added.push_back(path.Shown);
  for (const TInstallPath& path : removed) check.Removed.push_back(path.Shown);

  if (!check.Added.empty() || !check.Removed.empty()) {
    check.Outcome = TFragmentCheck::TOutcome::kFiles;
  } else if (sameApartFromGuids) {
    check.Outcome = TFragmentCheck::TOutcome::kGuidsOnly;
    for (std::size_t i = 0; i < oldGuids.size(); ++i) check.GuidChanges += oldGuids[i] != newGuids[i];
  } else {
    check.Outcome = TFragmentCheck::TOutcome::kOther;
  }
  return check;
}

std::vector<std::string> CheckReportLines(const TFragmentCheck& check) {
  const std::string head = StripFolderPart(check.FragmentFile) + " (" + check.Folder + ")";
  switch (check.Outcome) {
    case TFragmentCheck::TOutcome::kSame:
      return {};
    case TFragmentCheck::TOutcome::kNew:
      return {head + ": new fragment"};
    case TFragmentCheck::TOutcome::kGuidsOnly:
      return {head + ": GUIDs would change: " + std::to_string(check.GuidChanges)};
    case TFragmentCheck::TOutcome::kOther:
      return {head + ": would change in other ways than its files and GUIDs"};
    case TFragmentCheck::TOutcome::kFiles:
      break;
  }
  std::vector<std::string> lines{head + ":"};
  for (const std::string& path : check.Added) lines.push_back("+ " + path);
  for (const std::string& path : check.Removed) lines.push_back("- " + path);
  for (const TComponentChange& change : check.Changed) {
    std::string line = "~ " + change.Directory + ":";
    const char* separator = " ";
    for (const std::string& name : change.Added) line.append(std::exchange(separator, ", ")).append("+ " + name);
    for (const std::string& name : change.Removed) line.append(std::exchange(separator, ", ")).append("- " + name);
    lines.push_back(std::move(line));
  }
  return lines;
}
