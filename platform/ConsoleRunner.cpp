// The parts of the console runner that are the same on every platform.
#include "platform/ConsoleRunner.h"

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

// The index of the first LF, CR or NUL from i on, or the size of the text.
std::size_t LineBreakOrNul(std::string_view text, std::size_t i) {
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) <= '\r' && (c == '\n' || c == '\r' || c == '\0')) return i;
  }
  return i;
}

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

bool TaskQueue::RunUntil(const std::function<bool()>& done, std::optional<std::chrono::steady_clock::time_point> deadline) {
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

void OutputLineSplitter::Feed(std::string_view piece, std::vector<OutputLine>& out) {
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
    const std::size_t stop = LineBreakOrNul(piece, i);
    partial_.append(piece.substr(i, stop - i));
    grew = grew || stop > i;
    if (stop == piece.size()) break;
    i = stop + 1;
    if (piece[stop] == '\0') continue;
    out.push_back({std::move(partial_), 0});
    partial_.clear();
    afterCr_ = piece[stop] == '\r';
    grew = false;
  }
  if (grew) out.push_back({partial_, 1});
}

void OutputLineSplitter::Finish(std::vector<OutputLine>& out) {
  if (!partial_.empty()) out.push_back({std::move(partial_), 0});
  partial_.clear();
  afterCr_ = false;
}

}  // namespace platform
