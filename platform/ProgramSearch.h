#pragma once
// Where a program named without a folder is looked for, by the rules of a path style, so
// that the search order of either system can be tested on any system. FindProgram
// (ConsoleRunner.h) searches so with what the running system gives.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"

namespace platform {

// True when a program name holds a folder ("bin/tallow", "C:tallow", "..\\tallow.exe"): it
// is taken as it stands, not searched for.
bool NamesAFolder(std::string_view name, PathStyle style = NativeStyle);

// The folders searched, in order: the running program's own folder (when the system tells
// it; POSIX: "" for a program in the root), the current folder,
// the system's folders, then those of the search path (PATH). POSIX splits that at ":", an
// empty entry standing for "."; Windows splits it at ";", removes double quotes, and leaves
// out every empty folder of the list.
std::vector<std::string> ProgramSearchOrder(const std::optional<std::string>& ownFolder, std::string_view currentFolder,
                                            const std::vector<std::string>& systemFolders, std::string_view searchPath,
                                            PathStyle style = NativeStyle);

// The file names tried, in order: Windows, the name with ".exe" added when it has no
// extension; POSIX, the name, then without ".exe" (any case) when it ends so.
std::vector<std::string> ProgramFileNames(std::string_view name, PathStyle style = NativeStyle);

// The file in a searched folder: POSIX always puts a "/" between; Windows none after a
// delimiter, a ":" or a "/".
std::string ProgramInFolder(std::string_view folder, std::string_view file, PathStyle style = NativeStyle);

}  // namespace platform
