#pragma once
// Running a built program as a user would, with its standard output and error captured.
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "tests/common/WindowsProcess.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace testing_support {

struct ProgramResult {
  int exitCode = -1;  // -1: ended by a signal
  std::string out, err;
};

#ifdef _WIN32
// Runs args[0] (a path) with the arguments in a folder, standard input empty.
inline ProgramResult RunCaptured(const std::vector<std::string>& args, const std::string& folder) {
  TempFolder capture;
  const std::string outPath = capture / "out", errPath = capture / "err";
  const HANDLE in = InheritedFile("NUL", false), out = InheritedFile(outPath, true), err = InheritedFile(errPath, true);
  int exitCode = -1;
  try {
    exitCode = WaitWindowsProgram(StartWindowsProgram(args, folder, in, out, err));
  } catch (...) {
    for (HANDLE h : {in, out, err}) ::CloseHandle(h);
    throw;
  }
  for (HANDLE h : {in, out, err}) ::CloseHandle(h);
  return {exitCode, ReadFile(outPath), ReadFile(errPath)};
}
#else
// Runs args[0] (a path) with the arguments in a folder, standard input empty.
inline ProgramResult RunCaptured(const std::vector<std::string>& args, const std::string& folder) {
  TempFolder capture;
  const std::string outPath = capture / "out", errPath = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + args[0]);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

#endif

}  // namespace testing_support
