/*
 * Resolves symbolic links: ResolvedPath gives an empty string on failure, which LinkTarget uses to
 * fall back on the link's own text.
 */
#include "platform/Links.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ResolvedPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.empty() ? "." : path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::optional<std::string> LinkTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  // realpath fails for a dangling link; the stored target is then returned unresolved, possibly
  // relative to the link's folder.
  if (std::string resolved = ResolvedPath(path); !resolved.empty()) return resolved;
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace platform
