#pragma once
// The window's harvest at full speed: the parallel run of the harvest core on a thread of
// its own (its folders on threads of theirs), so that the main thread does nothing but
// show where the run stands and, at the end, what it brought.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harvest/ParallelRun.h"

class TFullSpeedHarvest {
 public:
  // Starts the run over the folders. ended runs once on the main thread when the run has
  // ended, unless this object is gone by then.
  TFullSpeedHarvest(TParallelRunOptions options, std::vector<std::string> folders, std::function<void()> ended);
  // Stops a run under way and waits for it: nothing of it is written then.
  ~TFullSpeedHarvest();
  TFullSpeedHarvest(const TFullSpeedHarvest&) = delete;
  TFullSpeedHarvest& operator=(const TFullSpeedHarvest&) = delete;

  // From the main thread: ends the run as soon as it can.
  void Stop();
  // Where the run stands now (before its first report: none taken of the folders).
  TParallelProgress Progress() const;

  // Once ended (on the main thread, from ended): waits for the run's thread, then rethrows
  // what ended the run, if anything did. The run's results are then in Results().
  void Finish();
  const TParallelRun& Results() const { return run_; }

 private:
  TParallelRun run_;
  mutable std::mutex mutex_;  // guards progress_
  TParallelProgress progress_;
  std::exception_ptr error_;
  // Lives as long as this object: the call of ended that the run's thread queues runs
  // only while it does.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  std::thread thread_;  // last: it starts once everything above is in place
};
