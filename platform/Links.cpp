// The parts of the link service that are the same on every platform; the backends give
// LinkTarget and ResolvedPath.
#include "platform/Links.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace platform {

bool LinkLeadsUp(const std::string& path) {
  constexpr PathStyle style = NativeStyle;
  constexpr bool windows = style == PathStyle::kWindows;
  constexpr char delim = PathDelimOf(style);
  std::string trimmed = path;
  const std::size_t root = windows ? 3 : 1;  // "C:\", "/"
  while (trimmed.size() > root && IsDelimiterChar(trimmed.back(), style)) trimmed.pop_back();
  const std::optional<std::string> target = LinkTarget(trimmed);
  if (!target || target->empty()) return false;
  if (!windows && target->front() != delim) return false;  // a dangling link's own text
  std::size_t split = LastPathSplit(trimmed, style);
  if (const std::size_t slash = trimmed.rfind('/');
      slash != std::string::npos && (split == std::string::npos || slash > split))
    split = slash;
  std::string parent = ResolvedPath(split == std::string::npos ? "." : trimmed.substr(0, split + 1));
  if (parent.empty()) return false;
  // Windows compares names without regard to case, as the system does.
  std::string up = *target;
  if (windows) {
    for (char& c : parent) c = AsciiLower(c);
    for (char& c : up) c = AsciiLower(c);
  }
  if (!up.empty() && up.back() == delim) up.pop_back();  // a root: "/", "C:\"
  // The target is the parent itself or a folder above it: the parent's path begins with it.
  return parent == up || (parent.size() > up.size() && parent.starts_with(up) && parent[up.size()] == delim);
}

}  // namespace platform
