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
#include <utility>
#include <vector>

#include "platform/AtomicFileParts.h"
#include "platform/Paths.h"

namespace platform {

namespace {

[[noreturn]] void Throw(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// O_CLOEXEC matters for the locks as well: a flock belongs to the open file, so a started program
// that inherited the descriptor would keep the lock after this process closed it.
int OpenFolder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

// The final target of a link (each link on the way read in turn), else the path itself.
std::string FinalTarget(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  std::string path = target;
  for (int depth = 0; depth < 40; ++depth) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target without an error, so a full buffer may hold only part of it. The
    // last known path is returned instead of a wrong one.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return path;
    std::string next(buffer, static_cast<std::size_t>(n));
    // A relative target counts from the folder of the link, not from the current folder: the link
    // "/data/current" with the target "v2/file" leads to "/data/v2/file".
    if (next.front() != PathDelim) {
      const std::size_t split = LastPathSplit(path);
      if (split != std::string::npos) next = path.substr(0, split + 1) + next;
    }
    path = std::move(next);
    // A target that does not exist yet also ends the walk, so its path is returned. The limit of
    // 40 steps ends links that lead in a circle.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  }
  return path;
}

// Syncing the folder makes a rename in it last through a power loss; syncing the file alone does
// not cover its name. This is best effort, and failures are not reported.
void SyncFolder(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

namespace atomic {

// Device and inode number together name a folder whatever path leads to it, so two spellings or a
// link to it give the same pair.
std::optional<FolderIdentity> IdentityOfFolder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Asks the open descriptor, not the path. If the folder has been renamed or replaced since, this
// still describes the one that is held.
std::optional<FolderIdentity> IdentityOfHold(std::intptr_t token) {
  struct stat st;
  if (::fstat(static_cast<int>(token), &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Returns -1 only when another holder has the folder locked; any other failure throws. The lock
// lasts until CloseFolder closes the token.
std::intptr_t OpenFolderAlone(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) Throw(errno, "cannot open the folder \"" + folder + "\"");
  int result;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return -1;
    Throw(error, "cannot lock the folder \"" + folder + "\"");
  }
  return fd;
}

// Any number of writers can share the lock. This call waits while an exclusive lock is held, and
// because flock treats each open separately, a hold from OpenFolderAlone in the same process makes
// it wait too.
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

// The exclusive lock is granted only when no writer holds the shared one, so success means that no
// live writer owns the temporary files. It does not wait; -1 means the folder is to be left alone.
std::intptr_t OpenFolderToClear(const std::string& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

std::vector<std::string> EntryNames(std::intptr_t token, const std::string& /*folder*/) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so a duplicate is handed over. The token stays
  // open, and with it the lock, which ends only when the last duplicate is closed.
  const int listFd = ::dup(static_cast<int>(token));
  if (DIR* entries = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
    while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
    ::closedir(entries);
  } else if (listFd >= 0) {
    ::close(listFd);
  }
  return names;
}

// Looks the name up in the held folder itself, so a change of the folder's path cannot lead
// elsewhere. A symbolic link is not followed and does not count as plain, nor do the "." and ".."
// that EntryNames lists.
bool IsPlainFileIn(std::intptr_t token, const std::string& /*folder*/, const std::string& name) {
  struct stat st;
  return ::fstatat(static_cast<int>(token), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFileIn(std::intptr_t token, const std::string& /*folder*/, const std::string& name) {
  return ::unlinkat(static_cast<int>(token), name.c_str(), 0) == 0;
}

// O_EXCL makes the check for an existing name and the creation one step, so two writers cannot get
// the same file. exists tells a name that is taken, where another name may work, from other
// failures; error and exists are set only on failure. The umask can narrow the mode further.
std::intptr_t CreateNewFile(const std::string& path, FileAccess access, std::error_code& error, bool& exists) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, access == FileAccess::OwnerOnly ? 0600 : 0666);
  if (fd >= 0) return fd;
  error = std::error_code(errno, std::generic_category());
  exists = errno == EEXIST;
  return -1;
}

std::error_code WriteAll(std::intptr_t file, std::string_view bytes) {
  if (file < 0) return std::error_code(EBADF, std::generic_category());
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::error_code(errno, std::generic_category());
    }
    // write may take only part of the bytes: if 4 of 10 are written, the next round goes on with
    // the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code FlushAndClose(std::intptr_t file) {
  const int fd = static_cast<int>(file);
  // The file is closed even when the sync failed, and the first error is the one reported. The
  // sync must come before MoveOver, or a crash could leave the final name on incomplete data.
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

void CloseFile(std::intptr_t file) { ::close(static_cast<int>(file)); }

// Only starts the writing of this range and does not wait for it, so that less is left for the
// later fsync. It makes nothing durable by itself, and its result is ignored.
void StartWriteBack(std::intptr_t file, std::uint64_t from, std::uint64_t size) {
#ifdef __linux__
  ::sync_file_range(static_cast<int>(file), static_cast<off_t>(from), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)from, (void)size;
#endif
}

std::intptr_t HoldReplacedFile(const std::string& path) {
  // An open descriptor keeps the old file's data alive after a rename has replaced its name, so
  // the space is freed at the close and not during the rename. O_NONBLOCK keeps the open from
  // waiting on a FIFO, which the type check then turns away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  return fd;
}

std::uint32_t RandomNumber() {
  unsigned char bytes[4];
  if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
    static unsigned counter = 0;
    const unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// rename swaps the name in one step, so a reader sees either the old file or the new one. Both
// paths must be on the same file system, or it fails.
std::error_code MoveOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return std::error_code(errno, std::generic_category());
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Only a missing file gives the empty result. Every other failure throws, including a symbolic
    // link at the path, which O_NOFOLLOW refuses.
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

}  // namespace platform
