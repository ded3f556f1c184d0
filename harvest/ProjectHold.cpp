#include "harvest/ProjectHold.h"

#include <optional>
#include <system_error>

#include "harvest/Fragment.h"
#include "harvest/Names.h"
#include "platform/Paths.h"

namespace {

// The folder as it is named to the user: without its last delimiter, unless that is all
// there is to it ("/", or a drive's root).
std::string Named(std::string folder) {
  if (folder.size() > 1 && platform::IsPathSplitChar(folder.back()) &&
      !(platform::HasDriveDelim && folder[folder.size() - 2] == platform::DriveDelim))
    folder.pop_back();
  return folder;
}

}  // namespace

EHarvestRunning::EHarvestRunning(const std::string& folder)
    : std::runtime_error("another harvest is running in " + Named(folder)) {}

TProjectHold::TProjectHold(std::string_view projectFileText, bool writes) : folder_(ProjectFolder(projectFileText)) {
  // No folder, no fragment written there, no other run in it: the run finds out at its
  // first fragment, as it would without the hold.
  if (!IsExistingFolder(folder_)) return;
  try {
    lock_ = platform::FolderLock::TryTake(folder_);
  } catch (const std::system_error& e) {
    throw EFragmentWrite("Cannot hold the project folder \"" + folder_ + "\": " + e.code().message());
  }
  if (!lock_) throw EHarvestRunning(folder_);
  if (!writes) {
    pending_ = platform::HasCommitRecord(folder_);
    return;
  }
  try {
    completed_ = platform::CompleteCommit(folder_).value_or(0);
  } catch (const std::system_error& e) {
    throw EFragmentWrite("Cannot complete the commit of an earlier harvest in \"" + folder_ + "\": " + e.what());
  } catch (const std::runtime_error& e) {
    throw EFragmentWrite(std::string("Cannot complete the commit of an earlier harvest: ") + e.what());
  }
  lock_->RemoveStagingLeftovers();
}

std::string TProjectHold::CompletionNote() const {
  if (pending_)
    return "A harvest was cut off here while its fragments went into place; the next run that writes completes it. "
           "The check compares the files as they stand.";
  if (completed_ == 0) return {};
  return "Completed the commit of an earlier harvest that was cut off: " + std::to_string(completed_) +
         (completed_ == 1 ? " fragment file" : " fragment files") + " put in place, so the fragments in " + folder_ +
         " are those of one whole run.";
}
