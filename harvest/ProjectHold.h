#pragma once
// One harvest at a time in a project folder: the hold a run (quarnel's or the window's) takes
// on the folder of its fragment files for its whole length, and what the run does first
// with it: the commit of a run that was cut off among its renames is carried out, then the
// temporary files of runs that were killed are removed.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

// Another run holds the project folder; nothing was changed.
class EHarvestRunning : public std::runtime_error {
 public:
  explicit EHarvestRunning(const std::string& folder);
};

class TProjectHold {
 public:
  // Takes the project folder of the project file text (ProjectFolder). A run that writes
  // then completes a commit cut off there and removes the leftovers of killed writers; a
  // check leaves the folder as it is, and notes a cut-off commit (CommitPending). Throws EHarvestRunning, and
  // EFragmentWrite when the folder cannot be opened or a cut-off commit cannot be completed.
  TProjectHold(std::string_view projectFileText, bool writes);

  const std::string& Folder() const { return folder_; }
  // A check found the record of a cut-off commit, which it leaves for the next run that writes.
  bool CommitPending() const { return pending_; }
  // The fragment files that a cut-off commit put in place now (0: there was none).
  std::size_t CompletedFiles() const { return completed_; }
  // What the run says about it: "" when nothing was completed, else "Completed the commit
  // of an earlier harvest that was cut off: N fragment files put in place, so the
  // fragments in <folder> are those of one whole run." For a check that found one: "A
  // harvest was cut off here while its fragments went into place; the next run that writes
  // completes it. The check compares the files as they stand."
  std::string CompletionNote() const;

 private:
  std::string folder_;
  std::unique_ptr<platform::FolderLock> lock_;
  std::size_t completed_ = 0;
  bool pending_ = false;
};
