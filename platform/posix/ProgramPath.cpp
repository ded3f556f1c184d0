/*
 * Reads the running program's path from the /proc/self/exe link, in a buffer that grows.
 */
#include "platform/ProgramPath.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace platform {

std::string ProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw std::system_error(errno, std::system_category(), "/proc/self/exe");
    // readlink cuts a long path without an error, so a completely filled buffer counts as too
    // small.
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
