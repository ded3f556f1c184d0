#pragma once
// The check of a harvest that writes nothing: how the fragment a folder would get differs
// from the file in place.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "harvest/FragmentStream.h"

struct TFragmentCheck {
  enum class TOutcome {
    kSame,       // the file in place is what the harvest would write
    kNew,        // no fragment file stands there yet
    kFiles,      // files or folders would be added or removed
    kGuidsOnly,  // only GUID values would change
    kOther,      // something else would change (ids, sources, order, text)
  };
  std::string Folder, FragmentFile;
  TOutcome Outcome = TOutcome::kSame;
  std::vector<std::string> Added, Removed;  // install paths, as the fragments name them
  std::size_t GuidChanges = 0;
  std::vector<TComponentChange> Changed;  // components with new GUIDs as their files changed (KeepGuids)
};

// Compares the bytes a folder's fragment would have (and the paths it installs) with the
// earlier file: exactly, or apart from the values of Guid attributes.
TFragmentCheck CheckFragment(const TEarlierFragment& earlier, const std::string& bytes,
                             const std::vector<TInstallPath>& paths, bool exact);

// A check made as a folder's new fragment comes, line by line, with the file in place read
// alongside a line at a time: it holds only the install paths that one side has shown and
// the other not yet (at the end: those added and removed), never either fragment whole.
// Its outcome is CheckFragment's, but for GUID values compared line by line.
class TStreamedCheck {
 public:
  explicit TStreamedCheck(const std::string& earlierPath);
  ~TStreamedCheck();
  TStreamedCheck(const TStreamedCheck&) = delete;
  TStreamedCheck& operator=(const TStreamedCheck&) = delete;

  // The next line of the new fragment, encoded as the file would hold it, CR LF and all.
  void Line(std::string_view bytes);
  // Install paths of the new fragment, in any order.
  void Paths(std::vector<TInstallPath> paths);
  // The new fragment has ended: the rest of the file in place is read. exact: GUID values count.
  TFragmentCheck Finish(bool exact);
  // The file in place, as far as read, holds a <Product> start tag.
  bool HoldsProduct() const { return earlier_.HoldsProduct; }

 private:
  void EarlierLine(std::string_view bytes);
  void Meet(TInstallPath path, bool fromEarlier);

  TLineReader file_;
  TEarlierFragment earlier_;  // whether it is a fragment; the paths are taken out as they come
  std::unique_ptr<TEarlierScan> scan_;
  bool same_ = true, sameApartFromGuids_ = true, earlierEnded_ = false;
  std::size_t guidChanges_ = 0;
  // By key: the paths shown so far by one side only.
  std::unordered_map<std::string, std::deque<std::string>> newOnly_, earlierOnly_;
  std::vector<TInstallPath> unconfirmed_;  // the file's paths before it showed a <Fragment>
  std::vector<std::string_view> newGuids_, earlierGuids_;
  std::string newText_, earlierText_;
};

// The lines that report a check that found a difference: "<file> (<folder>): new fragment",
// "...: GUIDs would change: N", "...: would change in other ways than its files", or the
// file and folder line followed by "+ path" and "- path" lines, then a line per changed
// component: "~ App\bin: + new.dll, - old.dll". None for kSame.
std::vector<std::string> CheckReportLines(const TFragmentCheck& check);
