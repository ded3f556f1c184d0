// The console runner on POSIX: posix_spawn, two pipes and a reader thread.
#include "platform/ConsoleRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/ConsoleRunnerParts.h"
#include "platform/ProgramSearchParts.h"

extern char** environ;

namespace platform {

namespace {

// Sole owner of a descriptor, with -1 for none. A move leaves -1 behind, so each descriptor is
// closed once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  FileDescriptor read, write;
  bool Open() {
    int fds[2];
    // O_CLOEXEC keeps the pipe ends themselves out of started programs; only the copies made by
    // dup2 get through. A child that inherited the write end of its own input would never see that
    // input end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = FileDescriptor(fds[0]);
    write = FileDescriptor(fds[1]);
    return true;
  }
};

// Writes all bytes to a pipe; a reader that has gone away ends the write without SIGPIPE.
void WriteToPipe(int fd, std::string_view bytes) {
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // SIGPIPE is blocked for this thread only, so the rest of the process keeps its handling. A
  // write to a pipe without a reader then fails with EPIPE and leaves the signal pending.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  bool broken = false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      broken = errno == EPIPE;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The signal caused by this write must be taken off before the old mask returns, or it would be
  // delivered then. One that was pending beforehand is not ours and stays.
  if (broken && !alreadyPending) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

namespace search {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string CurrentFolderEntry() { return "."; }

// There are no folders to add to the search here, as programs are found through PATH.
std::vector<std::string> SystemFolders() { return {}; }

std::string PathVariable() {
  const char* path = std::getenv("PATH");
  // The default stands in only when PATH is not set; a PATH that is set but empty is passed on as
  // it is.
  return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

}  // namespace search

namespace {

// Does one successful read and feeds it to lines. It relies on the descriptor not blocking: an
// empty pipe then gives kNothing instead of waiting. Errors other than an interruption or an empty
// pipe count as the end.
ReadResult ReadPiece(int fd, std::vector<char>& buffer, PendingLines& lines) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      lines.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      return ReadResult::kData;
    }
    if (n == 0) return ReadResult::kEnd;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::kNothing : ReadResult::kEnd;
  }
}

// A started child: its process (leader of its own process group) and our pipe ends.
struct PosixChild final : ConsoleRunner::Child {
  pid_t pid = -1;
  FileDescriptor output;  // the child's standard output and error, not blocking
  FileDescriptor input;   // the child's standard input
  std::vector<char> buffer = std::vector<char>(1 << 17);
  std::mutex mutex;  // keeps Kill from signalling a pid that has been reaped
  bool reaped = false;

  ReadResult Read(PendingLines& lines, int timeoutMs) override {
    // poll also wakes when the last writer has closed the pipe; the read then returns 0 and the
    // result is kEnd. After an interruption the full timeout starts again.
    pollfd watch{output.Get(), POLLIN, 0};
    int ready;
    while ((ready = ::poll(&watch, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready < 0) return ReadResult::kEnd;
    return ready == 0 ? ReadResult::kNothing : ReadPiece(output.Get(), buffer, lines);
  }

  ReadResult ReadAvailable(PendingLines& lines) override { return ReadPiece(output.Get(), buffer, lines); }

  bool HasExited() override {
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so its pid cannot be reused and Reap can still
    // collect the status. With WNOHANG, a child that is still running shows as si_pid 0.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  }

  // The negative pid reaches the whole process group, including the child's own children that
  // stayed in it; the second signal reaches the child itself if it has changed its group.
  void Kill() override {
    std::lock_guard lock(mutex);
    if (reaped) return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }

  // Waits for the child's end (without holding the lock, so Kill can end it), reaps it and
  // tells how it ended.
  ExitStatus Reap() override {
    siginfo_t info{};
    // This wait leaves the child unreaped, so the pid stays valid for Kill in the meantime. The
    // waitpid below then returns at once, and reaped is set under the same lock, so Kill sees
    // either a valid pid or the flag.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    // Exit status 3 becomes {3, 0}, an end by signal 9 becomes {0, 9}.
    if (WIFSIGNALED(status)) return {0, WTERMSIG(status)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
  }

  void Write(std::string_view bytes) override { WriteToPipe(input.Get(), bytes); }
};

}  // namespace

std::unique_ptr<ConsoleRunner::Child> ConsoleRunner::Child::Spawn(const std::string& commandLine,
                                                                  std::string& failure) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  // An empty command line or a program that is not found gives null with failure untouched; the
  // later errors put the system's message there.
  if (args.empty()) return nullptr;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return nullptr;
  // The child's ends, in.read and out.write, stay in these locals and close on return. If this
  // process kept out.write open, the output would never reach its end.
  Pipe out, in;
  if (!out.Open() || !in.Open()) {
    failure = std::system_category().message(errno) + ".";
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.Get(), STDIN_FILENO);
  // Output and error share one pipe, so their text arrives in the order in which the child wrote
  // it.
  posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals are inherited by a started program. The empty mask and the default
  // actions keep this process's own signal settings out of the child.
  sigset_t noSignals, defaultSignals;
  sigemptyset(&noSignals);
  sigemptyset(&defaultSignals);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaultSignals, s);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 means a new group whose number is the child's pid, which Kill relies on when it
  // signals -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaultSignals);

  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until posix_spawn has
  // returned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto child = std::make_unique<PosixChild>();
  const int failed = ::posix_spawn(&child->pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and does not promise to set errno.
  if (failed) {
    failure = std::system_category().message(failed) + ".";
    return nullptr;
  }

  ::fcntl(out.read.Get(), F_SETFL, ::fcntl(out.read.Get(), F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
  ::fcntl(out.read.Get(), F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups for a fast child
#endif
  child->output = std::move(out.read);
  child->input = std::move(in.write);
  return child;
}

// Gives "exit code 3" or "signal 9 (Killed)"; the words in brackets come from the system and are
// left out when it has none.
std::string ExitStatus::Text() const {
  if (Signal == 0) return "exit code " + std::to_string(Code);
  const char* name = ::strsignal(Signal);
  return "signal " + std::to_string(Signal) + (name ? std::string(" (") + name + ")" : std::string());
}

}  // namespace platform
