// File access on POSIX: the paths' bytes as they stand.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::filesystem::path NativePath(std::string_view path) { return std::filesystem::path(path); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

// Links are followed, so a link to a folder is kFolder; a dangling link is kNone, as is a path
// that stat fails on for another reason.
PathKind KindOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
  return PathKind::kOther;
}

// Device and inode together identify a file, so two spellings, symbolic links or hard links of one
// file match; false when either path cannot be examined.
bool IsSameExistingFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool HasReadOnlyAttribute(const std::string& /*path*/) { return false; }

std::error_code FileReader::Open(const std::string& path) {
  // A reader that is already open lets go of its file first, even if the new open then fails.
  Close();
  int fd = -1;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::error_code(errno, std::generic_category());
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // opened without waiting for a FIFO's writer
  file_ = fd;
  return {};
}

// Zero with error clear means the end of the file, or a size of zero; fewer bytes than asked for
// is not an error.
std::size_t FileReader::Read(char* buffer, std::size_t size, std::error_code& error) {
  error.clear();
  if (file_ < 0) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return 0;
  }
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file_), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    error = std::error_code(errno, std::generic_category());
    return 0;
  }
}

void FileReader::Close() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
}

}  // namespace platform
