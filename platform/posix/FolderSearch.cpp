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

bool IsFolderEntry(DIR* dir, const dirent& e) {
  if (e.d_type == DT_DIR) return true;
  if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return false;
  struct stat st;  // a link to a folder counts as a folder, as a junction does
  return fstatat(dirfd(dir), e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FolderSearch::FolderSearch() = default;
FolderSearch::~FolderSearch() = default;

void FolderSearch::Close() { state_.reset(); }

bool FolderSearch::FindFirst(const std::string& pattern, FolderEntry& entry) {
  Close();
  const std::size_t split = LastPathSplit(pattern);
  std::string folder = split == std::string::npos ? "." : pattern.substr(0, split + 1);
  std::string names = split == std::string::npos ? pattern : pattern.substr(split + 1);
  auto state = std::make_unique<State>();
  state->dir = opendir(folder.c_str());
  if (!state->dir) return false;
  if (names != "*.*" && names != "*") state->pattern = std::move(names);
  state_ = std::move(state);
  if (FindNext(entry)) return true;
  Close();
  return false;
}

bool FolderSearch::FindNext(FolderEntry& entry) {
  if (!state_) return false;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(state_->dir);
    if (!e) return false;
    if (!state_->pattern.empty() && fnmatch(state_->pattern.c_str(), e->d_name, 0) != 0) continue;
    entry.Name = e->d_name;
    entry.IsFolder = IsFolderEntry(state_->dir, *e);
    entry.IsHidden = e->d_name[0] == '.';
    entry.IsSystem = false;
    return true;
  }
}

}  // namespace platform
