#pragma once
// The parts of the console runner that every backend shares: the events and their queue to
// the front end, the time limits, the lines read so far, the child as the reader sees it,
// and the reader's loop (in ConsoleRunner.cpp). Included by the runner's sources only.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <iterator>

#include "platform/ConsoleRunner.h"

namespace platform {

// What the reader thread hands to the front end's thread.
struct RunnerEvent {
  enum Kind { kLine, kBatch, kTerminated, kStartError } kind;
  OutputLine line{};    // the line, or the error's text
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

  // The batches of lines circulate: the reader fills one, the front end gives it back once
  // delivered, and the reader waits while MaxBatches are out, so that a front end slower
  // than its child holds up the child instead of gathering its output.
  static constexpr int MaxBatches = 3;
  std::vector<OutputBatch> spare;
  int batchesOut = 0;
  bool closing = false;  // the runner is being destroyed: the reader no longer waits
  std::condition_variable batchBack;

  // Lines handed over one by one are held back by their bytes: the reader waits while more
  // than MaxQueuedLineBytes of them are queued and not yet delivered (an event counting
  // LineEventBytes beside its text, so that empty lines count too).
  static constexpr std::size_t MaxQueuedLineBytes = std::size_t{4} << 20;
  static constexpr std::size_t LineEventBytes = 32;
  std::size_t queuedLineBytes = 0;

  static std::size_t LineBytes(const RunnerEvent& event) {
    return event.kind == RunnerEvent::kLine ? event.line.Text.size() + LineEventBytes : 0;
  }
  // Waits up to timeout until there is room for more lines; false when there is none yet.
  bool WaitForRoom(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return batchBack.wait_for(lock, timeout, [this] { return queuedLineBytes <= MaxQueuedLineBytes || closing; });
  }
  void Delivered(RunnerEvent& event) {
    if (event.kind == RunnerEvent::kBatch) return GiveBack(std::move(event.batch));
    const std::size_t bytes = LineBytes(event);
    if (bytes == 0) return;
    {
      std::lock_guard lock(mutex);
      queuedLineBytes -= bytes;
    }
    batchBack.notify_one();
  }

  OutputBatch TakeBatch() {
    std::unique_lock lock(mutex);
    batchBack.wait(lock, [this] { return batchesOut < MaxBatches || closing; });
    ++batchesOut;
    if (spare.empty()) return {};
    OutputBatch batch = std::move(spare.back());
    spare.pop_back();
    return batch;
  }
  // A batch for the front end's own thread, which must never wait for itself.
  OutputBatch TakeBatchNow() {
    std::lock_guard lock(mutex);
    ++batchesOut;
    return {};
  }
  void GiveBack(OutputBatch&& batch) {
    batch.Clear();
    {
      std::lock_guard lock(mutex);
      --batchesOut;
      spare.push_back(std::move(batch));
    }
    batchBack.notify_one();
  }
  void Close() {
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    batchBack.notify_all();
  }

  static void Post(const std::shared_ptr<Channel>& channel, std::vector<RunnerEvent>&& batch) {
    {
      std::lock_guard lock(channel->mutex);
      for (const RunnerEvent& event : batch) channel->queuedLineBytes += LineBytes(event);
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
        struct Done {
          Channel& channel;
          RunnerEvent& event;
          ~Done() { channel.Delivered(event); }
        } done{*channel, event};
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

// The lines read so far, one by one or as a batch, and what hands them over.
class PendingLines {
 public:
  // The channel's batches, when the lines go in batches: taken as needed, handed over with
  // the events, and one left unsent given back at the end.
  struct Batches {
    std::function<OutputBatch()> take;
    std::function<void(OutputBatch&&)> giveBack;
  };
  // Turns the bytes of a line into the program's text: true with the text in out, false
  // when the bytes are the text already. partial: the line goes on in a later piece.
  using Decoder = std::function<bool(std::string_view line, std::string& out, bool partial)>;

  explicit PendingLines(const Batches* batches) : batched_(batches != nullptr), batches_(batches) {}
  // Each line's bytes go through the decoder (set before the first piece).
  void SetDecoder(Decoder decoder) { decode_ = std::move(decoder); }
  ~PendingLines() {
    if (haveBatch_) batches_->giveBack(std::move(batch_));
  }
  PendingLines(const PendingLines&) = delete;
  PendingLines& operator=(const PendingLines&) = delete;

  void Feed(std::string_view piece) {
    if (batched_) {
      OutputBatch& batch = Batch();
      const std::size_t from = batch.Count();
      splitter_.Feed(piece, batch);
      DecodeFrom(batch, from);
    } else {
      const std::size_t from = lines_.size();
      splitter_.Feed(piece, lines_);
      DecodeFrom(from);
    }
  }
  void Finish() {
    if (batched_) {
      OutputBatch& batch = Batch();
      const std::size_t from = batch.Count();
      splitter_.Finish(batch);
      DecodeFrom(batch, from);
    } else {
      const std::size_t from = lines_.size();
      splitter_.Finish(lines_);
      DecodeFrom(from);
    }
  }
  bool HasComplete() const {
    return batched_ ? haveBatch_ && !batch_.Empty()
                    : std::any_of(lines_.begin(), lines_.end(), [](const OutputLine& l) { return l.OutputType == 0; });
  }
  // The events of the lines so far; they are then gone from here.
  std::vector<RunnerEvent> TakeEvents() {
    std::vector<RunnerEvent> events;
    if (batched_) {
      if (!haveBatch_ || batch_.Empty()) return events;
      events.push_back({RunnerEvent::kBatch});
      events.back().batch = std::move(batch_);
      haveBatch_ = false;
      return events;
    }
    events.reserve(lines_.size() + 1);
    for (OutputLine& line : lines_) events.push_back({RunnerEvent::kLine, std::move(line)});
    lines_.clear();
    return events;
  }

 private:
  void DecodeFrom(std::size_t from) {
    if (!decode_) return;
    for (std::size_t i = from; i < lines_.size(); ++i)
      if (decode_(lines_[i].Text, decoded_, lines_[i].OutputType != 0)) lines_[i].Text.swap(decoded_);
  }
  // The lines from index from on, decoded; the batch's text is rebuilt from the first line
  // that changes.
  void DecodeFrom(OutputBatch& batch, std::size_t from) {
    if (!decode_) return;
    std::size_t first = from;
    while (first < batch.Count() && !decode_(batch.Line(first), decoded_, false)) ++first;
    if (first == batch.Count()) return;
    const std::size_t start = first == 0 ? 0 : batch.Ends[first - 1];
    std::string rest = std::move(decoded_);
    std::vector<std::size_t> lengths{rest.size()};
    for (std::size_t i = first + 1; i < batch.Count(); ++i) {
      const std::string_view line = batch.Line(i);
      if (decode_(line, decoded_, false))
        rest += decoded_;
      else
        rest += line;
      lengths.push_back(rest.size());
    }
    batch.Text.resize(start);
    batch.Text += rest;
    for (std::size_t i = first; i < batch.Count(); ++i) batch.Ends[i] = start + lengths[i - first];
  }

  OutputBatch& Batch() {
    if (!haveBatch_) batch_ = batches_->take();
    haveBatch_ = true;
    return batch_;
  }

  const bool batched_;
  const Batches* batches_;
  OutputLineSplitter splitter_;
  std::vector<OutputLine> lines_;
  OutputBatch batch_;
  bool haveBatch_ = false;  // batch_ is taken from the channel (and goes back with the events)
  Decoder decode_;
  std::string decoded_;
};

enum class ReadResult { kData, kNothing, kEnd };

// A started child as the runner sees it; each backend makes its own in Spawn.
struct ConsoleRunner::Child {
  virtual ~Child() = default;
  // Waits up to timeoutMs for output and feeds one piece of it to lines: kData, kNothing
  // when none came in time, kEnd when the output is closed.
  virtual ReadResult Read(PendingLines& lines, int timeoutMs) = 0;
  // Feeds one piece of the output that is there already, without waiting.
  virtual ReadResult ReadAvailable(PendingLines& lines) = 0;
  virtual bool HasExited() = 0;
  // Ends the child and everything it started; nothing once it has been reaped.
  virtual void Kill() = 0;
  // Waits for the child's end and tells how it ended.
  virtual ExitStatus Reap() = 0;
  // Writes to the child's standard input; a child that has closed it takes nothing.
  virtual void Write(std::string_view bytes) = 0;
  // How the bytes of each output line become the program's text; none: they are it already.
  virtual PendingLines::Decoder LineDecoder() const { return {}; }

  // The child of the command line, or null when it cannot be started: then failure is the
  // system's reason, or empty when no such program is found.
  static std::unique_ptr<Child> Spawn(const std::string& commandLine, std::string& failure);
};

}  // namespace platform
