#pragma once
// Symbolic links (on Windows, reparse points: symbolic links and junctions).
#include <optional>
#include <string>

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

}  // namespace platform
