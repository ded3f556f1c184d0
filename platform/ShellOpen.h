#pragma once
// Opening a file with the desktop's default application.
#include <string>

namespace platform {

// Asks the desktop to open file with its default action, with folder (when not empty) as
// the working folder. False when the opener could not be started. The texts reach the
// opener unchanged, as separate arguments; no command interpreter sees them.
// POSIX: the opener is xdg-open, found on PATH, given the file as its one argument; it
// takes no parameters and no show mode, so those are not passed on. Its exit is
// collected in the background.
bool ShellOpenFile(const std::string& file, const std::string& parameters, const std::string& folder, int showMode);

}  // namespace platform
