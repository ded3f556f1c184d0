#pragma once
// Symbolic links (on Windows, reparse points: symbolic links and junctions).
#include <optional>
#include <string>
#include <string_view>

#include "platform/Paths.h"

namespace platform {

// Where the link at path leads: its final target, absolute, with every link on the way
// resolved (the link's own text when the target does not exist). None when path is no
// link, or when nothing stands there.
std::optional<std::string> LinkTarget(const std::string& path);

// The existing file or folder at path, absolute, with every link on the way resolved; empty
// when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

// True when the link at path leads to the folder it stands in or to one of the folders
// above that one (a first-level "Up -> .."), so that following it would walk that folder
// again.
bool LinkLeadsUp(const std::string& path);

// The rules of LinkLeadsUp in a path style, so that those of either system run on any
// system. Where a link stands: its path without trailing delimiters (a root keeps its
// own), and the folder it stands in ("." for a bare name).
struct LinkPlace {
  std::string link, folder;
};
LinkPlace PlaceOfLink(std::string_view path, PathStyle style = NativeStyle);
// True when target, a link's final target, is parent (the resolved folder the link stands
// in) or a folder above it. Windows compares without regard to case; POSIX takes no target
// that is not absolute (a link that leads nowhere gives its own text).
bool IsAtOrAbove(std::string_view target, std::string_view parent, PathStyle style = NativeStyle);

}  // namespace platform
