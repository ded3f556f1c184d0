/*
 * Compares a newly made fragment with the earlier file and sorts the outcome into same, new,
 * changed files, changed GUIDs or other changes. CheckFragment works on both texts held whole,
 * while TStreamedCheck takes the new lines one at a time and reads the earlier file in step with
 * them. There, install paths from both sides cancel out by key as they arrive, and what is left
 * over was added or removed. Finish must come last, since it reads the rest of the earlier file
 * before it decides. CheckReportLines turns a result into lines for the user.
 */
#include "harvest/FragmentCheck.h"

#include <algorithm>
#include <iterator>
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
    // The value needs 38 characters and its closing quote, hence 39. A value that is no GUID text,
    // such as "*", stays in the output, so a change between it and a GUID counts as a change of
    // the text.
    if (value + 39 > text.size() || text[value + 38] != '"' || !IsGuidText(text.substr(value, 38))) continue;
    out.append(text.substr(from, value - from));
    guids.push_back(text.substr(value, 38));
    // Copying goes on from the closing quote, so a stripped attribute reads Guid="".
    from = value + 38;
  }
  out.append(text.substr(from));
  return out;
}

bool ByKey(const TInstallPath& a, const TInstallPath& b) { return a.Key < b.Key; }

// The text with the Guid values out, into out, and the values to guids.
void StripGuids(std::string_view text, std::string& out, std::vector<std::string_view>& guids) {
  // The vector is reused from line to line, and WithoutGuids only appends to it.
  guids.clear();
  out = WithoutGuids(text, guids);
}

// The paths left on one side, ordered by their keys.
std::vector<std::string> Remaining(std::unordered_map<std::string, std::deque<std::string>>& paths) {
  std::vector<std::pair<std::string, std::deque<std::string>>> sorted(std::make_move_iterator(paths.begin()),
                                                                      std::make_move_iterator(paths.end()));
  paths.clear();
  // A hash map has no useful order; sorting gives the same report for the same differences.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> shown;
  for (auto& [key, names] : sorted)
    for (std::string& name : names) shown.push_back(std::move(name));
  return shown;
}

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
  // The sizes are read after both calls have filled the vectors. They matter because a GUID taken
  // out looks like an empty value: Guid="" against a real GUID gives equal texts but counts of 0
  // and 1.
  const bool sameApartFromGuids =
      WithoutGuids(earlier.Bytes, oldGuids) == WithoutGuids(bytes, newGuids) && oldGuids.size() == newGuids.size();
  // Without exact, differing GUID values alone are no change.
  if (sameApartFromGuids && !exact) return check;

  std::vector<TInstallPath> before = earlier.Paths, after = paths;
  // set_difference needs both lists sorted by the same comparison. It counts duplicates: a key
  // held twice before and three times after gives one added path.
  std::sort(before.begin(), before.end(), ByKey);
  std::sort(after.begin(), after.end(), ByKey);
  std::vector<TInstallPath> added, removed;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added), ByKey);
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed), ByKey);
  for (const TInstallPath& path : added) check.Added.push_back(path.Shown);
  for (const TInstallPath& path : removed) check.Removed.push_back(path.Shown);

  // Files outrank GUIDs: once a path was added or removed, the GUID differences are not counted.
  if (!check.Added.empty() || !check.Removed.empty()) {
    check.Outcome = TFragmentCheck::TOutcome::kFiles;
  } else if (sameApartFromGuids) {
    check.Outcome = TFragmentCheck::TOutcome::kGuidsOnly;
    // Each comparison adds 0 or 1; both lists have the same length here.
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
    // The first name gets a space and later ones a comma, across both loops: bin with a.dll added
    // and b.dll removed gives "~ bin: + a.dll, - b.dll".
    const char* separator = " ";
    for (const std::string& name : change.Added) line.append(std::exchange(separator, ", ")).append("+ " + name);
    for (const std::string& name : change.Removed) line.append(std::exchange(separator, ", ")).append("- " + name);
    lines.push_back(std::move(line));
  }
  return lines;
}

TStreamedCheck::TStreamedCheck(const std::string& earlierPath) : file_(earlierPath) {
  if (file_.Readable()) scan_ = std::make_unique<TEarlierScan>(earlier_, TEarlierParts{false, false, true});
  // With no readable file there is no scan_, and this flag keeps Line and Finish from reaching
  // EarlierLine, which uses it.
  earlierEnded_ = !file_.Readable();
}

TStreamedCheck::~TStreamedCheck() = default;

void TStreamedCheck::Line(std::string_view bytes) {
  std::string_view earlier;
  if (earlierEnded_ || !file_.Next(earlier)) {
    earlierEnded_ = true;
    // The new fragment has more lines than the file, so it differs in more than GUIDs.
    same_ = sameApartFromGuids_ = false;
    return;
  }
  if (bytes != earlier) {
    same_ = false;
    // Once a line differs in more than its GUIDs this stays false, and later lines skip the costly
    // stripping; guidChanges_ is then no longer used.
    if (sameApartFromGuids_) {
      StripGuids(bytes, newText_, newGuids_);
      StripGuids(earlier, earlierText_, earlierGuids_);
      if (newText_ != earlierText_ || newGuids_.size() != earlierGuids_.size()) {
        sameApartFromGuids_ = false;
      } else {
        for (std::size_t i = 0; i < newGuids_.size(); ++i) guidChanges_ += newGuids_[i] != earlierGuids_[i];
      }
    }
  }
  // Reached for equal lines too: the scan needs the earlier file's every line to find its paths
  // and a product.
  EarlierLine(earlier);
}

void TStreamedCheck::EarlierLine(std::string_view bytes) {
  if (!earlier_.HoldsProduct) earlier_.HoldsProduct = PieceHoldsProduct(bytes, bytes.back() != '\n');
  scan_->Line(bytes);
  // Takes the paths this line brought and leaves the list empty, so none is met twice.
  std::vector<TInstallPath> paths = std::exchange(earlier_.Paths, {});
  if (!earlier_.IsFragment) {  // only a fragment's paths count; its <Fragment> may come later
    unconfirmed_.insert(unconfirmed_.end(), std::make_move_iterator(paths.begin()),
                        std::make_move_iterator(paths.end()));
    return;
  }
  // Paths held back before the file proved to be a fragment are met first, and once only.
  if (!unconfirmed_.empty()) {
    for (TInstallPath& path : std::exchange(unconfirmed_, {})) Meet(std::move(path), true);
  }
  for (TInstallPath& path : paths) Meet(std::move(path), true);
}

void TStreamedCheck::Paths(std::vector<TInstallPath> paths) {
  // Against no file, or one that cannot be read, the check reports a new fragment: no paths.
  if (!file_.Exists() || (file_.Regular() && !file_.Readable())) return;
  for (TInstallPath& path : paths) Meet(std::move(path), false);
}

// Cancels a path against one with the same key from the other side, or stores it until one comes,
// so either side may run ahead. A key is never waiting in both maps. Two new paths and one earlier
// path with the same key leave one in newOnly_, whatever their order.
void TStreamedCheck::Meet(TInstallPath path, bool fromEarlier) {
  auto& other = fromEarlier ? newOnly_ : earlierOnly_;
  const auto met = other.find(path.Key);
  if (met != other.end()) {
    met->second.pop_front();
    // Emptied entries are erased because a key's presence means that a path is waiting.
    if (met->second.empty()) other.erase(met);
    return;
  }
  (fromEarlier ? earlierOnly_ : newOnly_)[std::move(path.Key)].push_back(std::move(path.Shown));
}

TFragmentCheck TStreamedCheck::Finish(bool exact) {
  std::string_view earlier;
  // Lines left in the file have no new counterpart, so the fragments differ. They are still
  // scanned, as they may hold removed paths or a product.
  while (!earlierEnded_ && file_.Next(earlier)) {
    same_ = sameApartFromGuids_ = false;
    EarlierLine(earlier);
  }
  earlierEnded_ = true;
  TFragmentCheck check;
  // A file that cannot be read counts as none, as ReadEarlierFragment gives it.
  if (!file_.Exists() || (file_.Regular() && !file_.Readable())) {
    check.Outcome = TFragmentCheck::TOutcome::kNew;
    return check;
  }
  if (same_ || (sameApartFromGuids_ && !exact)) return check;
  check.Added = Remaining(newOnly_);
  // A file never found to be a fragment reports no removed paths, while the new ones all count as
  // added.
  check.Removed = earlier_.IsFragment ? Remaining(earlierOnly_) : std::vector<std::string>{};
  if (!check.Added.empty() || !check.Removed.empty()) {
    check.Outcome = TFragmentCheck::TOutcome::kFiles;
  } else if (sameApartFromGuids_) {
    check.Outcome = TFragmentCheck::TOutcome::kGuidsOnly;
    check.GuidChanges = guidChanges_;
  } else {
    check.Outcome = TFragmentCheck::TOutcome::kOther;
  }
  return check;
}
