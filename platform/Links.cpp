// The parts of the link service that are the same on every platform; the backends give
// LinkTarget and ResolvedPath.
#include "platform/Links.h"

#include "platform/AsciiCase.h"

namespace platform {

LinkPlace PlaceOfLink(std::string_view path, PathStyle style) {
  const std::size_t root = style == PathStyle::kWindows ? 3 : 1;  // "C:\", "/"
  while (path.size() > root && IsDelimiterChar(path.back(), style)) path.remove_suffix(1);
  std::size_t split = LastPathSplit(path, style);
  if (const std::size_t slash = path.rfind('/');
      slash != std::string_view::npos && (split == std::string_view::npos || slash > split))
    split = slash;
  return {std::string(path),
          split == std::string_view::npos ? std::string(".") : std::string(path.substr(0, split + 1))};
}

bool IsAtOrAbove(std::string_view target, std::string_view parent, PathStyle style) {
  const char delim = PathDelimOf(style);
  if (target.empty() || parent.empty()) return false;
  if (style == PathStyle::kPosix && target.front() != delim) return false;
  std::string up(target), folder(parent);
  if (style == PathStyle::kWindows) {
    for (char& c : up) c = AsciiLower(c);
    for (char& c : folder) c = AsciiLower(c);
  }
  if (up.back() == delim) up.pop_back();  // a root: "/", "C:\"
  // The parent's path begins with the target's.
  return folder == up || (folder.size() > up.size() && folder.starts_with(up) && folder[up.size()] == delim);
}

bool LinkLeadsUp(const std::string& path) {
  const LinkPlace place = PlaceOfLink(path);
  const std::optional<std::string> target = LinkTarget(place.link);
  if (!target || target->empty()) return false;
  const std::string parent = ResolvedPath(place.folder);
  return IsAtOrAbove(*target, parent);
}

}  // namespace platform
