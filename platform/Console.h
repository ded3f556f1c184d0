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

// Writes the program's text to standard output as the system's console programs write
// theirs; the system's error when it cannot all be written. POSIX: the bytes as they stand. Windows: in
// the console's output code page (the OEM code page when there is no console), each line
// end as CR LF, which is what a console runner reading the output takes it to be.
std::error_code WriteStandardOutput(std::string_view text);

}  // namespace platform
