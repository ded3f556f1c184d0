/*
 * Runs a harvest on a thread of its own and hands its end back to the main thread. The run's
 * progress reports are copied under a mutex that Progress also takes. An exception is kept in
 * error_, which Finish reads after joining the thread, so that it needs no lock.
 */
#include "app/FullSpeedHarvest.h"

#include <utility>

#include "toolkit/ErrorGuard.h"

namespace {

TParallelRun::Events ProgressInto(std::mutex& mutex, TParallelProgress& progress) {
  TParallelRun::Events events;
  events.OnProgress = [&mutex, &progress](const TParallelProgress& now) {
    std::lock_guard lock(mutex);
    progress = now;
  };
  return events;  // no Post: stored on the run's thread, read by the main thread's timer
}

TParallelProgress NoneTaken(std::size_t count) {
  TParallelProgress progress;
  progress.Count = count;
  return progress;
}

}  // namespace

// progress_ is initialised before thread_, so the folder count is read before the thread's lambda
// moves the list away.
TFullSpeedHarvest::TFullSpeedHarvest(TParallelRunOptions options, std::vector<std::string> folders,
                                     std::function<void()> ended)
    : run_(std::move(options), ProgressInto(mutex_, progress_)),
      progress_(NoneTaken(folders.size())),
      thread_([this, folders = std::move(folders), ended = std::move(ended), alive = std::weak_ptr<char>(alive_)] {
        // An exception that left the thread's function would end the program.
        try {
          run_.Run(folders);
        } catch (...) {
          error_ = std::current_exception();
        }
        QueueOnMainThread([alive, ended] {
          if (!alive.expired()) ended();
        });
      }) {}

TFullSpeedHarvest::~TFullSpeedHarvest() {
  run_.Stop();
  if (thread_.joinable()) thread_.join();
}

void TFullSpeedHarvest::Stop() { run_.Stop(); }

TParallelProgress TFullSpeedHarvest::Progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void TFullSpeedHarvest::Finish() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
}
