// Reading a program file's version block on POSIX: the portable parser over pread.
#include "platform/VersionResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<VersionBlock> ReadVersionBlock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // pread may deliver fewer bytes than asked, so the loop goes on until n is 0; meeting the end of
  // the file first gives false, even though part of out is then filled.
  const ImageReader read = [fd](std::uint64_t offset, void* out, std::size_t n) {
    auto* to = static_cast<std::uint8_t*>(out);
    while (n > 0) {
      const ssize_t got = pread(fd, to, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      to += got;
      offset += static_cast<std::uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
    return true;
  };
  struct stat st;
  std::optional<VersionBlock> block;
  // A folder or a pipe leaves block empty. The reader borrows fd, so closing has to wait until
  // parsing is over.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    block = VersionBlockOfFile(static_cast<std::uint64_t>(st.st_size), read);
  close(fd);
  return block;
}

}  // namespace platform
