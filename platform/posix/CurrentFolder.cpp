/*
 * Wraps the process-wide current folder; failed calls throw std::system_error, and FullPath builds
 * on CurrentFolder to complete relative paths.
 */
#include "platform/CurrentFolder.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

void SetCurrentFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) throw std::system_error(errno, std::system_category(), folder);
}

std::string CurrentFolder() {
  std::vector<char> buffer(256);
  // getcwd fails with ERANGE while the buffer is too small, so it doubles: 256, 512, 1024 and so
  // on.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) throw std::system_error(errno, std::system_category(), "current folder");
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string FullPath(const std::string& path) {
  std::filesystem::path full(path);
  if (!path.starts_with('/')) full = CurrentFolder() / full;
  return full.lexically_normal().string();
}

}  // namespace platform
