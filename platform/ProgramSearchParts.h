#pragma once
// What the portable program search asks of each backend.
#include <string>
#include <vector>

namespace platform::search {

// True when path names a file that the system can start (POSIX: a regular file with
// execute permission; Windows: a file that is no folder).
bool IsExecutableFile(const std::string& path);
// The current folder as the search names it (POSIX "."; Windows its full path, "" when the
// system cannot tell).
std::string CurrentFolderEntry();
// The system's own folders that come before the search path (Windows: the system folder,
// the Windows folder's "System", the Windows folder; POSIX: none).
std::vector<std::string> SystemFolders();
// The search path (PATH); POSIX: "/usr/local/bin:/usr/bin:/bin" when it is not set.
std::string PathVariable();

}  // namespace platform::search
