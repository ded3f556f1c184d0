#pragma once
// The process's current folder.
#include <string>

namespace platform {

// Makes folder the current folder. On failure throws std::system_error whose code is the
// system's error and whose what() is "<folder>: <the system's reason>".
void SetCurrentFolder(const std::string& folder);
// The current folder's full path. Throws std::system_error when the system cannot tell.
std::string CurrentFolder();
// The full path of a path taken from the current folder, without "." or ".." steps; what
// the system makes of it, whether it exists or not. Throws std::system_error when the
// system cannot tell.
std::string FullPath(const std::string& path);

}  // namespace platform
