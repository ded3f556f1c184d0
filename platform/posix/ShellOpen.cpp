/*
 * Opens a file through the desktop by spawning xdg-open, and reports the outcome through a
 * callback. Whatever fails before or at the spawn runs the callback on the caller's thread and
 * returns false. Once the child runs, the call returns true, and a detached thread waits for the
 * exit status and reports from there.
 */
#include "platform/ShellOpen.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

namespace {

constexpr int kNoSuchFile = 2;  // xdg-open's status for a file that does not exist

ShellOpenOutcome OutcomeOf(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ShellOpenOutcome::Opened;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoSuchFile) return ShellOpenOutcome::FileMissing;
  return ShellOpenOutcome::Failed;
}

bool EndsAtOnce(ShellOpenOutcome outcome, const ShellOpenDone& done) {
  if (done) done(outcome);
  return false;
}

}  // namespace

bool ShellOpenFile(const std::string& file, const std::string& /*parameters*/, const std::string& folder,
                   int /*showMode*/, ShellOpenDone done) {
  // The check has to look where the child will: "a.txt" with folder "/tmp" is tested as
  // "/tmp/a.txt", while xdg-open gets plain "a.txt" and starts in /tmp.
  const std::string where = !file.empty() && file.front() != '/' && !folder.empty() ? folder + "/" + file : file;
  struct stat info {};
  if (file.empty() || stat(where.c_str(), &info) != 0) return EndsAtOnce(ShellOpenOutcome::FileMissing, done);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return EndsAtOnce(ShellOpenOutcome::NoOpener, done);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return EndsAtOnce(ShellOpenOutcome::NoOpener, done);
  std::thread([pid, done = std::move(done)] {
    int status = 0;
    pid_t ended = -1;
    // A signal can interrupt the wait, so EINTR waits again.
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done) done(ended == pid ? OutcomeOf(status) : ShellOpenOutcome::Failed);
  }).detach();
  return true;
}

}  // namespace platform
