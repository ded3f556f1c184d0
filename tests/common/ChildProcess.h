#pragma once
// Starting real programs from tests, without a shell.
#ifdef _WIN32
#include "tests/common/WindowsProcess.h"

namespace testing_support {

// Starts the program (searched as Windows searches it) with the arguments; throws when it
// cannot start.
inline HANDLE StartProgram(const std::vector<std::string>& args) { return StartWindowsProgram(args); }
// The exit code of a program started by StartProgram.
inline int WaitProgram(HANDLE process) { return WaitWindowsProgram(process); }
inline int RunProgram(const std::vector<std::string>& args) { return WaitProgram(StartProgram(args)); }

}  // namespace testing_support
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts the program (searched on PATH) with the arguments; throws when it cannot start.
inline pid_t StartProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// The exit code of a program started by StartProgram; -1 when it did not exit normally.
inline int WaitProgram(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunProgram(const std::vector<std::string>& args) { return WaitProgram(StartProgram(args)); }

// True when the process has ended: no such process, or one that is only waiting to be
// reaped by whoever adopted it.
inline bool Gone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace testing_support
#endif
