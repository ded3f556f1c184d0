#pragma once
// Starting real programs from Windows tests: CreateProcessW with a command line that the
// child's C runtime splits back into the arguments given.
#ifdef _WIN32
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ProgramPath.h"
#include "platform/windows/Text.h"

namespace testing_support {

// The argument quoted so that the C runtime's split gives it back as it is.
inline std::string QuotedArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  return quoted.append(2 * backslashes, '\\') + "\"";
}

inline std::string CommandLineOf(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + QuotedArgument(arg);
  return line;
}

// Starts args[0] (a path, or a name searched for as Windows searches it) in folder (when
// not empty) with the given standard handles (inherited; null: the test's own).
inline HANDLE StartWindowsProgram(const std::vector<std::string>& args, const std::string& folder = "",
                                  HANDLE in = nullptr, HANDLE out = nullptr, HANDLE err = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (in || out || err) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in ? in : ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out ? out : ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = err ? err : ::GetStdHandle(STD_ERROR_HANDLE);
  }
  std::wstring line = platform::windows::Wide(CommandLineOf(args));
  const std::wstring where = platform::windows::Wide(folder);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        folder.empty() ? nullptr : where.c_str(), &startup, &started))
    throw std::runtime_error("cannot start " + args[0]);
  ::CloseHandle(started.hThread);
  return started.hProcess;
}

// Waits for a started program and gives its exit code.
inline int WaitWindowsProgram(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return static_cast<int>(code);
}

// A file handle that children inherit: a file made for writing, or NUL for reading.
inline HANDLE InheritedFile(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = ::CreateFileW(platform::windows::Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return file;
}

// The folder of the running test program.
inline std::string OwnFolder() {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.rfind('\\'));
}

// The text with its carriage returns taken out.
inline std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace testing_support
#endif
