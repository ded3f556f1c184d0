#pragma once
// Opening a file with the desktop's default application.
#include <functional>
#include <string>

namespace platform {

// The standard show-window code that activates the window and shows it in its current
// size and place (SW_SHOW).
inline constexpr int ShowInCurrentPlace = 5;

// How an open ended.
enum class ShellOpenOutcome {
  Opened,       // the opener reported success
  FileMissing,  // there is no such file
  NoOpener,     // no opener could be started
  Failed,       // the opener ran but could not open the file
};

using ShellOpenDone = std::function<void(ShellOpenOutcome)>;

// Asks the desktop to open file with its default action, with folder (when not empty) as
// the working folder, from which a relative file is taken. The texts reach the opener
// unchanged, as separate arguments; no command interpreter sees them.
// done, when given, is told once how the open ended: at once, on the calling thread, when
// the file is missing or no opener could be started; otherwise when the opener has ended,
// on a thread of its own. False when the open failed at once.
// POSIX: the opener is xdg-open, found on PATH, given the file as its one argument; it
// takes no parameters and no show mode, so those are not passed on. Its exit status 0 is
// Opened, 2 (no such file) FileMissing, any other status or a signal Failed. Where the
// desktop has no opener of its own, xdg-open runs the viewer itself and ends with it, so
// done then comes when the viewer closes.
bool ShellOpenFile(const std::string& file, const std::string& parameters, const std::string& folder, int showMode,
                   ShellOpenDone done = {});

}  // namespace platform
