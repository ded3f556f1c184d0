#pragma once
// The program's console side: its arguments and whether its standard streams are terminals.
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

enum class StandardStream { Input, Output, Error };

// True when the stream is a terminal, which shows text as it comes and takes the line
// control of "\r\033[K" (back to the line start, erase the line). Windows: a console, whose
// virtual-terminal processing this call turns on for an output stream; false when it
// cannot be turned on.
bool IsTerminal(StandardStream stream);

// The program's arguments, the program first, as the program's text (UTF-8). POSIX: argv
// as it stands. Windows: the process's UTF-16 command line, split as the C runtime splits
// it (argv holds the ANSI code page's form, which loses what that code page lacks).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes the program's text to a standard stream; the system's error when it cannot all be
// written. POSIX: the bytes as they stand. Windows: on a console through WriteConsoleW, so
// every character shows whatever the console's code page; redirected (a file, a pipe) as
// UTF-8; each line end as CR LF either way.
std::error_code WriteStandardText(StandardStream stream, std::string_view text);
inline std::error_code WriteStandardOutput(std::string_view text) {
  return WriteStandardText(StandardStream::Output, text);
}

}  // namespace platform
