// The atomic-file service on POSIX: open(O_EXCL), write, fsync, rename; flock on the
// folder keeps RemoveStagingLeftovers away from the temporary files of live writers, and
// an exclusive flock of it (FolderLock) keeps other processes out.
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/AtomicFileParts.h"
#include "platform/Paths.h"

namespace platform {

namespace {

[[noreturn]] void Throw(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// The file a rename should replace: the final target of a link, else the path itself.
std::string ReplacedFile(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  std::string path = target;
  for (int depth = 0; depth < 40; ++depth) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return path;
    std::string next(buffer, static_cast<std::size_t>(n));
    if (next.front() != PathDelim) {
      const std::size_t split = LastPathSplit(path);
      if (split != std::string::npos) next = path.substr(0, split + 1) + next;
    }
    path = std::move(next);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  const std::size_t split = LastPathSplit(path);
  return split == std::string::npos ? std::string() : path.substr(0, split + 1);
}

int OpenFolder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string StagingName() {
  unsigned char bytes[4];
  if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
    static unsigned counter = 0;
    const unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
  char name[16];
  std::snprintf(name, sizeof name, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
  return std::string(StagingPrefix) + name;
}

}  // namespace

std::string FinalTarget(const std::string& path) { return ReplacedFile(path); }

void SyncFolder(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

namespace atomic {

std::optional<FolderIdentity> IdentityOfFolder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FolderIdentity> IdentityOfHold(std::intptr_t token) {
  struct stat st;
  if (::fstat(static_cast<int>(token), &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::intptr_t OpenFolderAlone(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) Throw(errno, "cannot open the folder \"" + folder + "\"");
  int result;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return -1;
    Throw(error, "cannot lock the folder \"" + folder + "\"");
  }
  return fd;
}

std::intptr_t OpenFolderForWriters(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_SH) != 0)
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  return fd;
}

void CloseFolder(std::intptr_t token) { ::close(static_cast<int>(token)); }

std::intptr_t OpenFolderToClear(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

std::vector<std::string> EntryNames(std::intptr_t token, const std::string& /*folder*/) {
  std::vector<std::string> names;
  const int listFd = ::dup(static_cast<int>(token));
  if (DIR* entries = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
    while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
    ::closedir(entries);
  } else if (listFd >= 0) {
    ::close(listFd);
  }
  return names;
}

bool IsPlainFileIn(std::intptr_t token, const std::string& /*folder*/, const std::string& name) {
  struct stat st;
  return ::fstatat(static_cast<int>(token), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFileIn(std::intptr_t token, const std::string& /*folder*/, const std::string& name) {
  return ::unlinkat(static_cast<int>(token), name.c_str(), 0) == 0;
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RenameOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) Throw(errno, "cannot replace \"" + to + "\"");
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    Throw(errno, "cannot read \"" + path + "\"");
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    Throw(EINVAL, "\"" + path + "\" is no regular file of the size expected");
  }
  std::string bytes;
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      Throw(error, "cannot read \"" + path + "\"");
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace atomic

StagedFile::StagedFile(const std::string& target, FileAccess access, AtLink atLink)
    : target_(target), replaced_(atLink == AtLink::Follow ? ReplacedFile(target) : target) {
  const std::string folder = FolderOf(replaced_);
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
  folderLock_ = atomic::HoldForWriter(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + StagingName();
    file_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file_ >= 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
  Throw(error, "cannot create a temporary file beside \"" + target_ + "\"");
}

void StagedFile::Write(std::string_view bytes) {
  if (file_ < 0) Throw(EBADF, "cannot write \"" + target_ + "\"");
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(file_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Throw(errno, "cannot write \"" + target_ + "\"");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void StagedFile::Finish() {
  if (file_ < 0) return;
  const int fd = static_cast<int>(std::exchange(file_, -1));
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Throw(error, "cannot write \"" + target_ + "\"");
}

void StagedFile::Rename() {
  if (committed_) return;
  Finish();
  if (::rename(temporary_.c_str(), replaced_.c_str()) != 0) Throw(errno, "cannot replace \"" + target_ + "\"");
  committed_ = true;
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
}

void StagedFile::Commit() {
  if (committed_) return;
  Rename();
  // The rename is durable once the folder is synced; at best effort, as the file is in place.
  SyncFolder(FolderOf(replaced_));
}

void StagedFile::Keep() noexcept {
  if (file_ >= 0) ::close(static_cast<int>(std::exchange(file_, -1)));
  temporary_.clear();
  committed_ = true;  // nothing left for the destructor to remove
  atomic::LetGo(std::exchange(folderLock_, -1));
}

void StagedFile::Discard() noexcept {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
}

}  // namespace platform
