#pragma once
// The running program's own file.
#include <string>

namespace platform {

// The full path of the running program file. Throws std::system_error when the system
// cannot tell.
std::string ProgramPath();

}  // namespace platform
