#include "harvest/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "harvest/GuidEx.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleRunner.h"

namespace {

constexpr std::chrono::milliseconds ProgressPeriod{100};

}  // namespace

// One prepared folder harvested on a thread of its own: its harvester runs through a
// console runner that this thread reads, a batch of complete lines at a time, and each
// line goes into the folder. Destroying the job ends a harvester still running and waits
// for the thread.
class TParallelRun::Job {
 public:
  Job(std::unique_ptr<THarvestFolder> folder, TParallelRun& run)
      : folder_(std::move(folder)), run_(run), thread_([this] { Run(); }) {}
  ~Job() {
    Stop();
    thread_.join();
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  bool Done() const { return done_; }
  std::size_t Lines() const { return lines_; }
  THarvestFolder& Folder() { return *folder_; }
  // Once done: throws what stopped the folder's harvest, if anything did.
  void Rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void Run() {
    try {
      Harvest();
    } catch (...) {
      error_ = std::current_exception();
    }
    {
      std::lock_guard lock(run_.mutex_);
      done_ = true;
    }
    run_.ended_.notify_all();
  }

  void Harvest() {
    platform::TaskQueue queue;  // outlives the runner, whose reader posts into it
    bool finished = false;
    platform::ExitStatus status;
    std::string startError;
    const TGuidTextSource guids = NewGuidText;
    platform::ConsoleRunner::Events events;
    events.OnLines = [&](const platform::OutputBatch& batch) {
      for (std::size_t i = 0; i < batch.Count(); ++i) folder_->Line(batch.Line(i), guids);
      lines_ = folder_->LineCount();
    };
    events.OnTerminated = [&](const platform::ExitStatus& ended) {
      finished = true;
      status = ended;
    };
    events.OnStartError = [&](const std::string& message) {
      finished = true;
      startError = message;
    };
    platform::ConsoleRunner runner(queue.Dispatcher(), std::move(events));
    runner.StartHere(folder_->Command(), {});
    {
      std::lock_guard lock(mutex_);
      runner_ = &runner;
      if (stopped_) runner.Stop();
    }
    struct Unpublish {
      Job& job;
      ~Unpublish() {
        std::lock_guard lock(job.mutex_);
        job.runner_ = nullptr;
      }
    } unpublish{*this};
    // What the folder needs from its fragment file in place is read while its harvester
    // starts; its first lines wait in the pipe meanwhile.
    if (runner.Running()) folder_->Open();
    runner.ReadHere([&] { queue.RunPending(); });
    queue.RunPending();  // a start error
    if (!startError.empty()) throw EHarvesterNotStarted(startError);
    if (!finished) throw std::logic_error("the harvester's end was not reported");
    folder_->End(status, guids);
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (runner_) runner_->Stop();
  }

  std::unique_ptr<THarvestFolder> folder_;
  TParallelRun& run_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> lines_{0};
  std::exception_ptr error_;
  std::mutex mutex_;  // guards runner_ and stopped_
  platform::ConsoleRunner* runner_ = nullptr;
  bool stopped_ = false;
  std::thread thread_;  // last: it starts once everything above is in place
};

TParallelRun::TParallelRun(TParallelRunOptions options, Events events)
    : options_(std::move(options)),
      events_(std::move(events)),
      run_(componentRefs_, options_.Check ? THarvestRun::TGoal::kCheck : THarvestRun::TGoal::kWrite) {
  run_.Start(options_.IncludeUi, options_.Harvest);
}

TParallelRun::~TParallelRun() = default;

void TParallelRun::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  ended_.notify_all();
}

bool TParallelRun::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void TParallelRun::ThrowIfStopped() const {
  if (Stopped()) throw ERunStopped();
}

void TParallelRun::Run(const std::vector<std::string>& folders) {
  try {
    Harvest(folders);
    // Every folder is harvested: the fragments go into place.
    ThrowIfStopped();
    if (!options_.Check) run_.Commit();
  } catch (...) {
    // The jobs' destruction ends their harvesters; the staged fragments are removed.
    running_.clear();
    run_.Discard();
    throw;
  }
}

void TParallelRun::Harvest(const std::vector<std::string>& folders) {
  const std::size_t jobs = std::max<std::size_t>(1, options_.Jobs);
  std::exception_ptr unprepared;  // a folder that could not be prepared, after those under way
  std::size_t next = 0;
  const Job* latest = nullptr;  // the job of the folder taken last
  progress_ = {};
  progress_.Count = folders.size();
  for (;;) {
    while (!unprepared && running_.size() < jobs && next < folders.size()) {
      ThrowIfStopped();
      const std::string& folder = folders[next++];
      latest = nullptr;
      progress_.Taken = next;
      progress_.Folder = folder;
      progress_.FolderLines = 0;
      Report(latest);
      if (IsExistingFolder(folder) && !run_.SkipsLinkUp(folder)) {
        try {
          running_.push_back(std::make_unique<Job>(
              run_.PrepareToOpen(folder, options_.ProjectFile, options_.Prefix, options_.CommandTemplate), *this));
          latest = running_.back().get();
          Report(latest);
        } catch (...) {
          unprepared = std::current_exception();
        }
      }
    }
    if (running_.empty()) break;
    Job& first = *running_.front();
    for (;;) {
      std::unique_lock lock(mutex_);
      const bool done = ended_.wait_for(lock, ProgressPeriod, [&] { return first.Done() || stopped_; });
      lock.unlock();
      ThrowIfStopped();
      Report(latest);
      if (done) break;
    }
    const std::unique_ptr<Job> job = std::move(running_.front());
    running_.pop_front();
    if (latest == job.get()) latest = nullptr;
    Complete(*job);
    // The folders of a tree tend to be alike: once the first is in, room for as many
    // ComponentRef lines per folder still to come and an eighth more, so that the list is
    // not moved again and again as it grows.
    if (progress_.Done == 0 && folders.size() > 1)
      componentRefs_.reserve(componentRefs_.size() * folders.size() * 9 / 8);
    doneLines_ += job->Lines();
    ++progress_.Done;
    Report(latest);
  }
  if (unprepared) std::rethrow_exception(unprepared);
}

void TParallelRun::Complete(Job& job) {
  job.Rethrow();
  if (!run_.Complete(job.Folder()) && options_.StopAtFailure) throw EFolderFailed(run_.Failures().back());
}

void TParallelRun::Report(const Job* latest) {
  if (!events_.OnProgress) return;
  if (latest) progress_.FolderLines = latest->Lines();
  progress_.UnderWay = running_.size();
  progress_.Lines = doneLines_;
  for (const std::unique_ptr<Job>& job : running_) progress_.Lines += job->Lines();
  if (!events_.Post) return events_.OnProgress(progress_);
  events_.Post([onProgress = events_.OnProgress, progress = progress_] { onProgress(progress); });
}
