// Folder search on Windows: FindFirstFileW and FindNextFileW; hidden and system are the
// entries' attributes (a name beginning with "." is an ordinary name here).
#include "platform/FolderSearch.h"

#include "platform/windows/Text.h"

namespace platform {

// Owns the search handle. INVALID_HANDLE_VALUE marks that none is held, so the state of a failed
// FindFirstFileW closes nothing.
struct FolderSearch::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  ~State() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

namespace {

void Fill(const WIN32_FIND_DATAW& data, FolderEntry& entry) {
  const DWORD attributes = data.dwFileAttributes;
  entry.Name = windows::Utf8(data.cFileName);
  entry.IsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.IsHidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.IsSystem = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.IsLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A link to a file sets both IsLink and IsFile, because the reparse attribute is not looked at
  // here; folders and devices are never files.
  entry.IsFile = !entry.IsFolder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

// No (further) entry matched: that is no failure.
std::error_code Failure(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return {};
  return std::error_code(static_cast<int>(error), windows::ErrorCategory());
}

}  // namespace

FolderSearch::FolderSearch() = default;
FolderSearch::~FolderSearch() = default;

void FolderSearch::Close() { state_.reset(); }

bool FolderSearch::FindFirst(const std::string& pattern, FolderEntry& entry) {
  // Ends the earlier search first, so after a failed start FindNext finds no state_ instead of
  // going on with the old pattern.
  Close();
  error_.clear();
  WIN32_FIND_DATAW data;
  auto state = std::make_unique<State>();
  state->find = ::FindFirstFileW(windows::Wide(pattern).c_str(), &data);
  if (state->find == INVALID_HANDLE_VALUE) {
    error_ = Failure(::GetLastError());
    return false;
  }
  Fill(data, entry);
  // Kept only after success: a state_ that is set holds a valid handle.
  state_ = std::move(state);
  return true;
}

bool FolderSearch::FindNext(FolderEntry& entry) {
  error_.clear();
  // Without a search the result looks like the end of one: false with error_ clear. Callers tell a
  // real failure by error_.
  if (!state_) return false;
  WIN32_FIND_DATAW data;
  if (!::FindNextFileW(state_->find, &data)) {
    error_ = Failure(::GetLastError());
    return false;
  }
  Fill(data, entry);
  return true;
}

}  // namespace platform
