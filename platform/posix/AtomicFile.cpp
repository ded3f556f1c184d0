// The atomic-file service on POSIX: open(O_EXCL), write, fsync, rename.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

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

StagedFile::StagedFile(const std::string& target, FileAccess access)
    : target_(target), replaced_(ReplacedFile(target)) {
  const std::string folder = FolderOf(replaced_);
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + StagingName();
    file_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file_ >= 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  Throw(error, "cannot create a temporary file beside \"" + target_ + "\"");
}

StagedFile::~StagedFile() {
  if (!committed_) Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, -1)),
      committed_(std::exchange(other.committed_, true)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (!committed_) Discard();
    target_ = std::move(other.target_);
    replaced_ = std::move(other.replaced_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::exchange(other.file_, -1);
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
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

void StagedFile::Commit() {
  if (committed_) return;
  Finish();
  if (::rename(temporary_.c_str(), replaced_.c_str()) != 0) Throw(errno, "cannot replace \"" + target_ + "\"");
  committed_ = true;
  temporary_.clear();
  // The rename is durable once the folder is synced; at best effort, as the file is in place.
  const std::string folder = FolderOf(replaced_);
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

void StagedFile::Discard() noexcept {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace platform
