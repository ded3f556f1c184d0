// The parts of the console runner that are the same on every platform.
#include "platform/ConsoleRunner.h"

#include <stdexcept>

#include "platform/ConsoleRunnerParts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program: up to the first blank outside quotes; quotes are removed.
std::string TakeProgram(std::string_view text, std::size_t& i) {
  std::string program;
  bool inQuotes = false;
  for (; i < text.size() && (inQuotes || !IsBlank(text[i])); ++i) {
    if (text[i] == '"')
      inQuotes = !inQuotes;
    else
      program += text[i];
  }
  return program;
}

// One argument after the program, by the C runtime's quote and backslash rules.
std::string TakeArgument(std::string_view text, std::size_t& i) {
  std::string arg;
  bool inQuotes = false;
  while (i < text.size() && (inQuotes || !IsBlank(text[i]))) {
    std::size_t backslashes = 0;
    while (i < text.size() && text[i] == '\\') ++backslashes, ++i;
    if (i < text.size() && text[i] == '"') {
      arg.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        arg += '"';
      } else if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') {
        arg += '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
      ++i;
    } else if (backslashes > 0) {
      arg.append(backslashes, '\\');
    } else {
      arg += text[i++];
    }
  }
  return arg;
}

// Finds the LF, CR and NUL bytes of a text in order, each kind by a byte search that is
// repeated only once the search position has passed what it found, so that a text of many
// CRs is still searched in one pass per kind.
class LineStops {
 public:
  explicit LineStops(std::string_view text) : text_(text) {}
  // The index of the first LF, CR or NUL from i on, or the size of the text.
  std::size_t From(std::size_t i) { return std::min({Next(lf_, '\n', i), Next(cr_, '\r', i), Next(nul_, '\0', i)}); }

 private:
  std::size_t Next(std::size_t& found, char c, std::size_t i) {
    if (found < i || found == Unknown) {
      const void* hit = i < text_.size() ? std::memchr(text_.data() + i, c, text_.size() - i) : nullptr;
      found = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
    }
    return found;
  }
  static constexpr std::size_t Unknown = static_cast<std::size_t>(-1);
  std::string_view text_;
  std::size_t lf_ = Unknown, cr_ = Unknown, nul_ = Unknown;
};

}  // namespace

void TaskQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

bool TaskQueue::RunUntil(const std::function<bool()>& done) { return RunUntil(done, std::nullopt); }

bool TaskQueue::RunUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout) {
  return RunUntil(done, std::chrono::steady_clock::now() + timeout);
}

bool TaskQueue::RunUntil(const std::function<bool()>& done,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (!done()) {
    std::unique_lock lock(mutex_);
    const auto hasTask = [this] { return !tasks_.empty(); };
    if (!deadline)
      ready_.wait(lock, hasTask);
    else if (!ready_.wait_until(lock, *deadline, hasTask))
      return false;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
  }
  return true;
}

void TaskQueue::RunPending() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  while (!tasks.empty()) {
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    try {
      task();
    } catch (...) {
      // The tasks after it stay first in the queue, as RunUntil leaves them.
      std::lock_guard lock(mutex_);
      std::move(tasks_.begin(), tasks_.end(), std::back_inserter(tasks));
      tasks_.swap(tasks);
      throw;
    }
  }
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  if (i == commandLine.size()) return args;
  args.push_back(TakeProgram(commandLine, i));
  for (;;) {
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i == commandLine.size()) return args;
    args.push_back(TakeArgument(commandLine, i));
  }
}

std::string_view OutputLineSplitter::Fit(std::string_view segment) const {
  return segment.substr(0, MaxOutputLineLength - std::min(partial_.size(), MaxOutputLineLength));
}

template <class OnLine>
bool OutputLineSplitter::Split(std::string_view piece, OnLine line) {
  LineStops stops(piece);
  bool grew = false;
  std::size_t i = 0;
  while (i < piece.size()) {
    if (afterCr_) {
      afterCr_ = false;
      if (piece[i] == '\n') {
        ++i;
        continue;
      }
    }
    const std::size_t stop = stops.From(i);
    const std::string_view segment = Fit(piece.substr(i, stop - i));
    if (stop == piece.size()) {
      partial_.append(segment);
      grew = grew || !segment.empty();
      break;
    }
    i = stop + 1;
    if (piece[stop] == '\0') {
      partial_.append(segment);
      grew = grew || !segment.empty();
      continue;
    }
    line(segment);
    afterCr_ = piece[stop] == '\r';
    grew = false;
  }
  return grew;
}

void OutputLineSplitter::Feed(std::string_view piece, std::vector<OutputLine>& out) {
  std::size_t addedFrom = partial_.size();  // where this piece's part of the unfinished line begins
  const bool grew = Split(piece, [&](std::string_view segment) {
    partial_.append(segment);
    out.push_back({std::move(partial_), 0});
    partial_.clear();
    addedFrom = 0;
  });
  if (grew) out.push_back({partial_.substr(addedFrom), 1});
}

void OutputLineSplitter::Finish(std::vector<OutputLine>& out) {
  if (!partial_.empty()) out.push_back({std::move(partial_), 0});
  partial_.clear();
  afterCr_ = false;
}

void OutputLineSplitter::Feed(std::string_view piece, OutputBatch& out) {
  Split(piece, [&](std::string_view segment) {
    out.Text.append(partial_).append(segment);
    out.Ends.push_back(out.Text.size());
    partial_.clear();
  });
}

void OutputLineSplitter::Finish(OutputBatch& out) {
  if (!partial_.empty()) {
    out.Text.append(partial_);
    out.Ends.push_back(out.Text.size());
  }
  partial_.clear();
  afterCr_ = false;
}

ConsoleRunner::ConsoleRunner(TaskDispatcher dispatcher, Events events) : channel_(std::make_shared<Channel>()) {
  channel_->dispatch = std::move(dispatcher);
  channel_->events = std::move(events);
}

ConsoleRunner::~ConsoleRunner() {
  channel_->closed = true;
  channel_->Close();
  Stop();
  JoinReader();
  if (running_) child_->Reap();  // started here and never read to its end
}

void ConsoleRunner::JoinReader() {
  if (reader_.joinable()) reader_.join();
}

bool ConsoleRunner::Spawn(const std::string& commandLine, const Settings& settings) {
  if (running_) throw std::logic_error("The console runner is still running a command.");
  if (commandLine.empty()) return false;
  JoinReader();
  std::string failure;
  child_ = Child::Spawn(commandLine, failure);
  if (!child_) {
    const std::string message =
        failure.empty() ? commandLine + " doesn't exist." : commandLine + " could not be started: " + failure;
    Channel::Post(channel_, {{RunnerEvent::kStartError, {message, 0}}});
    return false;
  }
  inputToOutput_ = settings.InputToOutput;
  running_ = true;
  return true;
}

void ConsoleRunner::Start(const std::string& commandLine, const Settings& settings) {
  if (Spawn(commandLine, settings))
    reader_ = std::thread([this, settings] { ReadOutput(*child_, settings); });
}

void ConsoleRunner::StartHere(const std::string& commandLine, const Settings& settings) {
  if (Spawn(commandLine, settings)) hereSettings_ = settings;
}

void ConsoleRunner::ReadHere(const std::function<void()>& deliver) {
  if (!running_ || reader_.joinable()) return;
  try {
    ReadOutput(*child_, hereSettings_, deliver);
  } catch (...) {
    if (running_) {
      child_->Kill();
      child_->Reap();
      running_ = false;
    }
    throw;
  }
}

// The echo is queued before the child can see the line, so that it comes before whatever
// the child answers (and before the end event).
void ConsoleRunner::SendLine(const std::string& line) {
  if (!running_) return;
  if (inputToOutput_) EchoSentLine(line);
  child_->Write(line + "\n");
}

void ConsoleRunner::EchoSentLine(const std::string& line) {
  if (channel_->events.OnLines) {
    RunnerEvent event{RunnerEvent::kBatch};
    event.batch = channel_->TakeBatchNow();  // given back once delivered, as the reader's are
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

void ConsoleRunner::ReadOutput(Child& child, Settings settings, const std::function<void()>& delivered) {
  TimeLimits limits{std::chrono::seconds(settings.MaxTimeAfterBeginning),
                    std::chrono::seconds(settings.MaxTimeAfterLastOutput)};
  const PendingLines::Batches batches{[this] { return channel_->TakeBatch(); },
                                      [this](OutputBatch&& batch) { channel_->GiveBack(std::move(batch)); }};
  PendingLines lines(channel_->events.OnLines ? &batches : nullptr);
  lines.SetDecoder(child.LineDecoder());
  bool ended = false;
  const auto postLines = [&] {
    if (lines.HasComplete()) limits.lastLine = Clock::now();
    std::vector<RunnerEvent> events = lines.TakeEvents();
    if (events.empty()) return;
    Channel::Post(channel_, std::move(events));
    if (delivered) delivered();
  };
  for (;;) {
    // A front end behind its child holds up the reading, and so the child, on its pipe.
    while (!channel_->WaitForRoom(ExitCheckPeriod)) {
      limits.lastLine = Clock::now();  // not quiet: its output waits for the front end
      if (!ended && limits.Passed(Clock::now())) {
        child.Kill();
        ended = true;
      }
    }
    const ReadResult read = child.Read(lines, limits.PollTimeoutMs(Clock::now()));
    if (read == ReadResult::kData) postLines();
    if (read == ReadResult::kEnd) break;
    if (read == ReadResult::kNothing && child.HasExited()) {
      // The child is gone but something it started holds the pipe: take what is there.
      while (child.ReadAvailable(lines) == ReadResult::kData) postLines();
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
  if (delivered) delivered();
}

}  // namespace platform
