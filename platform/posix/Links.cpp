#include "platform/Links.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

std::string ResolvedPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.empty() ? "." : path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::optional<std::string> LinkTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  if (std::string resolved = ResolvedPath(path); !resolved.empty()) return resolved;
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

bool LinkLeadsUp(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == PathDelim) trimmed.pop_back();
  const std::optional<std::string> target = LinkTarget(trimmed);
  if (!target || target->empty() || target->front() != PathDelim) return false;
  const std::size_t split = LastPathSplit(trimmed);
  const std::string parent = ResolvedPath(split == std::string::npos ? "." : trimmed.substr(0, split + 1));
  if (parent.empty()) return false;
  // The target is the parent itself or a folder above it: the parent's path begins with it.
  return parent == *target || *target == "/" ||
         (parent.size() > target->size() && parent.starts_with(*target) && parent[target->size()] == PathDelim);
}

}  // namespace platform
