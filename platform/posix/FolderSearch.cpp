/*
 * Lists a folder's entries that match a wildcard pattern, one per call. FindFirst splits the
 * pattern into folder and name part, opens the folder and hands over to FindNext, which reads on
 * until a name matches and has SetKind fill in the entry's kind. The open folder lives in state_
 * between calls. False with error_ clear means no more matches; otherwise error_ tells what
 * failed.
 */
#include "platform/FolderSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/Paths.h"

namespace platform {

struct FolderSearch::State {
  DIR* dir = nullptr;
  std::string pattern;  // empty: every name
  ~State() {
    if (dir) closedir(dir);
  }
};

namespace {

// The kind of an entry: from the folder's listing when it tells, else from the entry itself
// and, for a link, from what it points to (a link to a folder counts as a folder, as a
// junction does).
void SetKind(DIR* dir, const dirent& e, FolderEntry& entry) {
  entry.IsFolder = e.d_type == DT_DIR;
  entry.IsFile = e.d_type == DT_REG;
  entry.IsLink = e.d_type == DT_LNK;
  if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return;
  struct stat st;
  if (e.d_type == DT_UNKNOWN) {
    if (fstatat(dirfd(dir), e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    entry.IsLink = S_ISLNK(st.st_mode);
    entry.IsFolder = S_ISDIR(st.st_mode);
    entry.IsFile = S_ISREG(st.st_mode);
    if (!entry.IsLink) return;
  }
  // A dangling link fails here and keeps IsLink alone set.
  if (fstatat(dirfd(dir), e.d_name, &st, 0) != 0) return;
  entry.IsFolder = S_ISDIR(st.st_mode);
  entry.IsFile = S_ISREG(st.st_mode);
}

}  // namespace

FolderSearch::FolderSearch() = default;
FolderSearch::~FolderSearch() = default;

void FolderSearch::Close() { state_.reset(); }

bool FolderSearch::FindFirst(const std::string& pattern, FolderEntry& entry) {
  Close();
  error_.clear();
  const std::size_t split = LastPathSplit(pattern);
  std::string folder = split == std::string::npos ? "." : pattern.substr(0, split + 1);
  std::string names = split == std::string::npos ? pattern : pattern.substr(split + 1);
  auto state = std::make_unique<State>();
  state->dir = opendir(folder.c_str());
  if (!state->dir) {
    error_ = std::error_code(errno, std::generic_category());
    return false;
  }
  // fnmatch would want a dot in the name for *.*, so both forms are kept as the empty pattern,
  // which also lets through a name such as Makefile.
  if (names != "*.*" && names != "*") state->pattern = std::move(names);
  state_ = std::move(state);
  if (FindNext(entry)) return true;
  Close();
  return false;
}

bool FolderSearch::FindNext(FolderEntry& entry) {
  error_.clear();
  if (!state_) return false;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared first.
    errno = 0;
    const dirent* e = readdir(state_->dir);
    if (!e) {
      if (errno != 0) error_ = std::error_code(errno, std::generic_category());
      return false;
    }
    if (!state_->pattern.empty() && fnmatch(state_->pattern.c_str(), e->d_name, 0) != 0) continue;
    entry.Name = e->d_name;
    SetKind(state_->dir, *e, entry);
    entry.IsHidden = e->d_name[0] == '.';
    entry.IsSystem = false;
    return true;
  }
}

}  // namespace platform
