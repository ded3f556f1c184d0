#pragma once
// A harvest run over a list of folders, several harvested at once, each on a thread of its
// own, everything the run decides taken in the order of the list, so that what it writes
// and reports is what a run of one folder after another gives. The batch program drives
// it, and so can the window: progress goes to a thread of the caller's choosing, and any
// thread can stop it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harvest/HarvestRun.h"
#include "harvest/RunStatus.h"

struct TParallelRunOptions {
  std::string ProjectFile;  // the project file text
  std::string Prefix{DefaultFragmentPrefix};
  std::string CommandTemplate{QuotedTallowTemplate};
  bool IncludeUi = false;
  bool Check = false;    // compare the fragments with the files in place; write nothing
  std::size_t Jobs = 1;  // folders harvested at once (0 counts as 1)
  THarvestOptions Harvest;
  // A failed folder stops the run (nothing changes). Without: it is recorded in
  // Harvest().Failures(), left out as THarvestRun leaves it out, and the run goes on; the
  // fragments of the other folders go into place at the end, as the window's run writes them.
  bool StopAtFailure = true;
};

// A folder's harvester could not be started or failed: the run stops, nothing changed.
class EHarvestFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder failed (THarvestOutput), and the run stops at a failure: what() is
// FolderFailedText; the front end tells it with HarvestFailureText.
class EFolderFailed : public EHarvestFailed {
 public:
  explicit EFolderFailed(THarvestFailure failure)
      : EHarvestFailed(FolderFailedText(failure)), failure_(std::move(failure)) {}
  const THarvestFailure& Failure() const { return failure_; }

 private:
  THarvestFailure failure_;
};

// A folder's harvester could not be started; Message() is the runner's text
// ("<command line> doesn't exist.").
class EHarvesterNotStarted : public EHarvestFailed {
 public:
  explicit EHarvesterNotStarted(const std::string& message)
      : EHarvestFailed("cannot start the harvester: " + message), message_(message) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// The run was stopped (TParallelRun::Stop) before its fragments went into place: the
// harvesters under way were ended and nothing changed.
class ERunStopped : public std::runtime_error {
 public:
  ERunStopped() : std::runtime_error("the harvest was stopped") {}
};

class TParallelRun {
 public:
  using TPost = std::function<void(std::function<void()>)>;
  struct Events {
    // Called when a folder is taken and when it starts, when one is done, and about every
    // 100 ms between.
    std::function<void(const TParallelProgress&)> OnProgress;
    // Runs each call of OnProgress on the thread of the caller's choosing; empty: on the
    // thread that runs Run.
    TPost Post;
  };

  explicit TParallelRun(TParallelRunOptions options, Events events = {});
  ~TParallelRun();
  TParallelRun(const TParallelRun&) = delete;
  TParallelRun& operator=(const TParallelRun&) = delete;

  // Harvests every folder of the list (a missing folder is passed over), then puts the
  // fragments into place (a check writes nothing; its results are in Harvest().Checks()).
  // The first failure in the order of the list stops the run as it would stop a run of
  // one folder after another: folders after it are not started, those under way are
  // ended, and nothing beside the project changes (unless options.StopAtFailure is off, when
  // only a harvester that cannot be started stops it). The caller holds the project folder
  // for the whole run (TProjectHold), which first completes a commit that a killed run cut
  // off there and removes what killed runs left staged. A stop that
  // comes once the renames have begun lets them finish. Throws EFragmentClash,
  // EProtectedFile, EEmptyCommand, EFragmentWrite, EHarvestFailed or ERunStopped. Run once.
  void Run(const std::vector<std::string>& folders);

  // From any thread: ends the run as soon as it can (Run throws ERunStopped).
  void Stop();

  // After Run: waits until the files that the fragments replaced are freed, which the
  // commit began on threads of their own (THarvestRun::FreeReplaced); the end of the run waits too.
  void FreeReplaced() noexcept { run_.FreeReplaced(); }

  // After Run: the summary, the failures, the counts and the checks.
  const THarvestRun& Harvest() const { return run_; }
  const std::vector<std::string>& ComponentRefs() const { return componentRefs_; }

 private:
  class Job;
  void Harvest(const std::vector<std::string>& folders);
  void Complete(Job& job);
  bool Stopped() const;
  void ThrowIfStopped() const;
  void Report(const Job* latest);

  const TParallelRunOptions options_;
  const Events events_;
  std::vector<std::string> componentRefs_;
  THarvestRun run_;  // staged fragments are removed unless Run commits them
  mutable std::mutex mutex_;
  std::condition_variable ended_;  // a job has ended, or the run was stopped
  bool stopped_ = false;
  std::deque<std::unique_ptr<Job>> running_;  // in the order of the list; ended first when the run stops
  TParallelProgress progress_;
  std::size_t doneLines_ = 0;  // the lines of the folders completed
};
