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
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Paths.h"
#include "platform/ProgramPath.h"

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The running program's folder, the current folder, then the folders of PATH.
std::vector<std::string> ProgramFolders() {
  std::vector<std::string> folders;
  try {
    const std::string self = ProgramPath();
    folders.push_back(self.substr(0, LastPathSplit(self)));
  } catch (const std::exception&) {
    // No own folder to search.
  }
  folders.emplace_back(".");
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    folders.emplace_back(folder.empty() ? "." : folder);
    if (colon == std::string_view::npos) return folders;
    rest.remove_prefix(colon + 1);
  }
}

std::string SearchProgram(const std::string& name) {
  if (name.find(PathDelim) != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  for (const std::string& folder : ProgramFolders()) {
    std::string candidate = folder + PathDelim + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

bool EndsWithExe(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string ending = name.substr(name.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending == ".exe";
}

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
  if (broken && !alreadyPending) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  std::string found = SearchProgram(name);
  if (found.empty() && EndsWithExe(name)) found = SearchProgram(name.substr(0, name.size() - 4));
  return found;
}

// What the reader thread hands to the front end's thread.
struct RunnerEvent {
  enum Kind { kLine, kBatch, kTerminated, kStartError } kind;
  OutputLine line{};  // the line, or the error's text
  ExitStatus status{};  // kTerminated
  OutputBatch batch{};  // kBatch
};

// The queue between the reader thread and the front end. One drain task at a time is
// with the dispatcher; it delivers the queued events in order until none is left.
struct ConsoleRunner::Channel {
  TaskDispatcher dispatch;
  Events events;
  std::mutex mutex;
  std::deque<RunnerEvent> queued;
  bool drainHanded = false;
  bool closed = false;  // the runner is gone (front-end thread only)

  static void Post(const std::shared_ptr<Channel>& channel, std::vector<RunnerEvent>&& batch) {
    {
      std::lock_guard lock(channel->mutex);
      std::move(batch.begin(), batch.end(), std::back_inserter(channel->queued));
      if (channel->drainHanded) return;
      channel->drainHanded = true;
    }
    channel->dispatch([channel] { Drain(channel); });
  }

  // Takes all queued events at once and delivers them; then the ones queued meanwhile.
  static void Drain(const std::shared_ptr<Channel>& channel) {
    std::deque<RunnerEvent> taken;
    while (channel->TakeAll(taken)) {
      while (!taken.empty()) {
        RunnerEvent event = std::move(taken.front());
        taken.pop_front();
        if (channel->closed) continue;
        try {
          channel->Deliver(event);
        } catch (...) {
          channel->ResumeLater(channel, taken);
          throw;
        }
      }
    }
  }

  bool TakeAll(std::deque<RunnerEvent>& taken) {
    std::lock_guard lock(mutex);
    if (queued.empty()) {
      drainHanded = false;
      return false;
    }
    taken.swap(queued);
    return true;
  }

  // A handler failed inside a drain: the events after it go in a new one.
  void ResumeLater(const std::shared_ptr<Channel>& self, std::deque<RunnerEvent>& rest) {
    {
      std::lock_guard lock(mutex);
      std::move(queued.begin(), queued.end(), std::back_inserter(rest));
      queued.swap(rest);
      if (queued.empty()) {
        drainHanded = false;
        return;
      }
    }
    dispatch([self] { Drain(self); });
  }

  void Deliver(const RunnerEvent& event) const {
    switch (event.kind) {
      case RunnerEvent::kLine:
        if (events.OnLine) events.OnLine(event.line.Text, event.line.OutputType);
        break;
      case RunnerEvent::kBatch:
        if (events.OnLines) events.OnLines(event.batch);
        break;
      case RunnerEvent::kTerminated:
        if (events.OnTerminated) events.OnTerminated(event.status);
        break;
      case RunnerEvent::kStartError:
        if (events.OnStartError) events.OnStartError(event.line.Text);
        break;
    }
  }
};

// A started child: its process (leader of its own process group) and our pipe ends.
struct ConsoleRunner::Child {
  pid_t pid = -1;
  FileDescriptor output;  // the child's standard output and error
  FileDescriptor input;   // the child's standard input
  std::mutex mutex;       // keeps Kill from signalling a pid that has been reaped
  bool reaped = false;

  bool HasExited() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  }

  void Kill() {
    std::lock_guard lock(mutex);
    if (reaped) return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }

  // Waits for the child's end (without holding the lock, so Kill can end it), reaps it and
  // tells how it ended.
  ExitStatus Reap() {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    if (WIFSIGNALED(status)) return {0, WTERMSIG(status)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
  }

  static std::unique_ptr<Child> Spawn(const std::string& commandLine);
};

std::unique_ptr<ConsoleRunner::Child> ConsoleRunner::Child::Spawn(const std::string& commandLine) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty()) return nullptr;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return nullptr;
  Pipe out, in;
  if (!out.Open() || !in.Open()) return nullptr;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t noSignals, defaultSignals;
  sigemptyset(&noSignals);
  sigemptyset(&defaultSignals);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaultSignals, s);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaultSignals);

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto child = std::make_unique<Child>();
  const int failed = ::posix_spawn(&child->pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return nullptr;

  ::fcntl(out.read.Get(), F_SETFL, ::fcntl(out.read.Get(), F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
  ::fcntl(out.read.Get(), F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups for a fast child
#endif
  child->output = std::move(out.read);
  child->input = std::move(in.write);
  return child;
}

ConsoleRunner::ConsoleRunner(TaskDispatcher dispatcher, Events events) : channel_(std::make_shared<Channel>()) {
  channel_->dispatch = std::move(dispatcher);
  channel_->events = std::move(events);
}

ConsoleRunner::~ConsoleRunner() {
  channel_->closed = true;
  Stop();
  JoinReader();
}

void ConsoleRunner::JoinReader() {
  if (reader_.joinable()) reader_.join();
}

void ConsoleRunner::Start(const std::string& commandLine, const Settings& settings) {
  if (running_) throw std::logic_error("The console runner is still running a command.");
  if (commandLine.empty()) return;
  JoinReader();
  child_ = Child::Spawn(commandLine);
  if (!child_) {
    Channel::Post(channel_, {{RunnerEvent::kStartError, {commandLine + " doesn't exist.", 0}}});
    return;
  }
  inputToOutput_ = settings.InputToOutput;
  running_ = true;
  reader_ = std::thread(&ConsoleRunner::ReadOutput, this, std::ref(*child_), settings);
}

void ConsoleRunner::SendLine(const std::string& line) {
  if (!running_) return;
  WriteToPipe(child_->input.Get(), line + "\n");
  if (!inputToOutput_) return;
  if (channel_->events.OnLines) {
    RunnerEvent event{RunnerEvent::kBatch};
    event.batch.Text = line;
    event.batch.Ends.push_back(line.size());
    std::vector<RunnerEvent> batch;
    batch.push_back(std::move(event));
    Channel::Post(channel_, std::move(batch));
  } else {
    Channel::Post(channel_, {{RunnerEvent::kLine, {line, 0}}});
  }
}

void ConsoleRunner::Stop() {
  if (running_) child_->Kill();
}

namespace {

using Clock = std::chrono::steady_clock;

// How often a quiet reader looks whether the child has ended while something it started
// keeps the output pipe open.
constexpr std::chrono::milliseconds ExitCheckPeriod{50};

// The limits of a run and the moments they count from.
struct TimeLimits {
  std::chrono::seconds afterBeginning, afterLastOutput;
  Clock::time_point started = Clock::now(), lastLine = started;

  std::optional<Clock::time_point> NextDeadline() const {
    std::optional<Clock::time_point> deadline;
    const auto consider = [&](std::chrono::seconds limit, Clock::time_point from) {
      if (limit.count() > 0 && (!deadline || from + limit < *deadline)) deadline = from + limit;
    };
    consider(afterBeginning, started);
    consider(afterLastOutput, lastLine);
    return deadline;
  }
  bool Passed(Clock::time_point now) const {
    const std::optional<Clock::time_point> deadline = NextDeadline();
    return deadline && now > *deadline;
  }
  int PollTimeoutMs(Clock::time_point now) const {
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(ExitCheckPeriod);
    if (const auto deadline = NextDeadline())
      wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now) + std::chrono::milliseconds(1),
                        std::chrono::milliseconds(1), wait);
    return static_cast<int>(wait.count());
  }
};

enum class ReadResult { kData, kNothing, kEnd };

// The lines read so far, one by one or as a batch, and what hands them over.
class PendingLines {
 public:
  explicit PendingLines(bool batched) : batched_(batched) {}

  void Feed(std::string_view piece) {
    if (batched_)
      splitter_.Feed(piece, batch_);
    else
      splitter_.Feed(piece, lines_);
  }
  void Finish() {
    if (batched_)
      splitter_.Finish(batch_);
    else
      splitter_.Finish(lines_);
  }
  bool HasComplete() const {
    return batched_ ? !batch_.Empty()
                    : std::any_of(lines_.begin(), lines_.end(), [](const OutputLine& l) { return l.OutputType == 0; });
  }
  // The events of the lines so far; they are then gone from here.
  std::vector<RunnerEvent> TakeEvents() {
    std::vector<RunnerEvent> events;
    if (batched_) {
      if (batch_.Empty()) return events;
      events.push_back({RunnerEvent::kBatch});
      events.back().batch = std::move(batch_);
      batch_ = OutputBatch{};
      return events;
    }
    events.reserve(lines_.size() + 1);
    for (OutputLine& line : lines_) events.push_back({RunnerEvent::kLine, std::move(line)});
    lines_.clear();
    return events;
  }

 private:
  const bool batched_;
  OutputLineSplitter splitter_;
  std::vector<OutputLine> lines_;
  OutputBatch batch_;
};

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

}  // namespace

std::string ExitStatus::Text() const {
  if (Signal == 0) return "exit code " + std::to_string(Code);
  const char* name = ::strsignal(Signal);
  return "signal " + std::to_string(Signal) + (name ? std::string(" (") + name + ")" : std::string());
}

void ConsoleRunner::ReadOutput(Child& child, Settings settings) {
  TimeLimits limits{std::chrono::seconds(settings.MaxTimeAfterBeginning),
                    std::chrono::seconds(settings.MaxTimeAfterLastOutput)};
  std::vector<char> buffer(1 << 18);
  PendingLines lines(static_cast<bool>(channel_->events.OnLines));
  bool ended = false;
  const auto postLines = [&] {
    if (lines.HasComplete()) limits.lastLine = Clock::now();
    std::vector<RunnerEvent> events = lines.TakeEvents();
    if (!events.empty()) Channel::Post(channel_, std::move(events));
  };
  for (;;) {
    pollfd watch{child.output.Get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, limits.PollTimeoutMs(Clock::now()));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      const ReadResult read = ReadPiece(child.output.Get(), buffer, lines);
      postLines();
      if (read == ReadResult::kEnd) break;
    } else if (ready == 0 && child.HasExited()) {
      // The child is gone but something it started holds the pipe: take what is there.
      while (ReadPiece(child.output.Get(), buffer, lines) == ReadResult::kData) postLines();
      break;
    }
    if (!ended && limits.Passed(Clock::now())) {
      child.Kill();
      ended = true;
    }
  }
  lines.Finish();
  const ExitStatus status = child.Reap();
  std::vector<RunnerEvent> last = lines.TakeEvents();
  last.push_back({RunnerEvent::kTerminated, {}, status});
  running_ = false;
  Channel::Post(channel_, std::move(last));
}

}  // namespace platform
