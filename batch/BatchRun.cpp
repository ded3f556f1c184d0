#include "batch/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "harvest/Fragment.h"
#include "harvest/GuidEx.h"
#include "harvest/StatableText.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "platform/Console.h"
#include "platform/ConsoleRunner.h"
#include "platform/CurrentFolder.h"
#include "platform/Interrupt.h"
#include "support/CalcWorkUnit.h"
#include "support/FileWorkUnit.h"

namespace {

constexpr std::chrono::milliseconds QuietPeriod{100};

// A run stopped by an interrupt: the harvester is ended and the staged fragments removed
// as the stack unwinds; quarnel exits with 128 plus the signal's number.
void ThrowIfInterrupted(const platform::InterruptWatch& interrupts) {
  if (const int signal = interrupts.Signal())
    throw TBatchFailure{
        static_cast<TBatchExit>(exInterrupted + signal),
        "stopped by signal " + std::to_string(signal) + "; the harvester was ended and no file was changed."};
}

// Wakes the run's thread when a folder's harvest has ended.
struct JobSignal {
  std::mutex mutex;
  std::condition_variable ended;
};

// One prepared folder harvested on a thread of its own: its harvester runs through a
// console runner whose complete lines come to this thread in batches, and each line goes
// into the folder. Destroying the job ends a harvester still running and waits for the
// thread.
class FolderJob {
 public:
  FolderJob(std::unique_ptr<THarvestFolder> folder, JobSignal& signal)
      : folder_(std::move(folder)), signal_(signal), thread_([this] { Run(); }) {}
  ~FolderJob() {
    Stop();
    thread_.join();
  }
  FolderJob(const FolderJob&) = delete;
  FolderJob& operator=(const FolderJob&) = delete;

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
      std::lock_guard lock(signal_.mutex);
      done_ = true;
    }
    signal_.ended.notify_all();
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
    runner.Start(folder_->Command(), {});
    {
      std::lock_guard lock(mutex_);
      runner_ = &runner;
      if (stopped_) runner.Stop();
    }
    struct Unpublish {
      FolderJob& job;
      ~Unpublish() {
        std::lock_guard lock(job.mutex_);
        job.runner_ = nullptr;
      }
    } unpublish{*this};
    queue.RunUntil([&] { return finished; });
    if (!startError.empty()) throw TBatchFailure{exHarvester, "cannot start the harvester: " + startError};
    folder_->End(status, guids);
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (runner_) runner_->Stop();
  }

  std::unique_ptr<THarvestFolder> folder_;
  JobSignal& signal_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> lines_{0};
  std::exception_ptr error_;
  std::mutex mutex_;  // guards runner_ and stopped_
  platform::ConsoleRunner* runner_ = nullptr;
  bool stopped_ = false;
  std::thread thread_;  // last: it starts once everything above is in place
};

// "[k/n] name: lines" on standard error, rewritten in place, when it is a terminal.
class ProgressLine {
 public:
  ProgressLine() : terminal_(platform::IsTerminal(platform::StandardStream::Error)) {}
  ~ProgressLine() { Clear(); }

  void Folder(std::size_t index, std::size_t count, const std::string& folder) {
    index_ = index;
    count_ = count;
    folder_ = folder;
    lines_ = 0;
    Show();
  }
  // The folder shown has printed this many lines: shown at most every 100 ms.
  void Lines(std::size_t lines) {
    lines_ = lines;
    Refresh();
  }
  void Refresh() {
    if (terminal_ && lines_ != linesShown_ && Clock::now() - shownAt_ >= QuietPeriod) Show();
  }
  void Clear() {
    if (showing_) std::fputs("\r\033[K", stderr);
    showing_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  void Show() {
    if (!terminal_) return;
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s: %zu lines", index_, count_, PrintableText(folder_).c_str(), lines_);
    std::fflush(stderr);
    showing_ = true;
    shownAt_ = Clock::now();
    linesShown_ = lines_;
  }

  const bool terminal_;   // standard error is a terminal
  bool showing_ = false;  // a progress line stands on it
  std::size_t index_ = 0, count_ = 0, lines_ = 0, linesShown_ = 0;
  std::string folder_;
  Clock::time_point shownAt_{};
};

void EnterProjectFolder(const std::string& projectFile) {
  const std::string folder = ProjectWorkingFolder(projectFile);
  if (folder.empty())
    throw TBatchFailure{exProjectFolder, "the project file \"" + projectFile + "\" names no folder to make current"};
  try {
    platform::SetCurrentFolder(folder);
  } catch (const std::system_error& e) {
    throw TBatchFailure{exProjectFolder, std::string("cannot make the project folder current: ") + e.what()};
  }
}

// The paths of the command line made absolute against the folder quarnel was started
// in, and without "." and ".." steps (as the harvester makes the paths it prints), before
// the project's folder becomes the current one.
TBatchOptions WithAbsolutePaths(const TBatchOptions& options) {
  namespace fs = std::filesystem;
  std::string start;
  const auto absolute = [&](std::string& path) {
    if (path.empty()) return;
    if (fs::path(path).is_absolute()) {
      path = fs::path(path).lexically_normal().string();
      return;
    }
    if (start.empty()) {
      try {
        start = platform::CurrentFolder();
      } catch (const std::system_error& e) {
        throw TBatchFailure{exFailed, std::string("cannot tell the folder quarnel was started in: ") + e.what()};
      }
    }
    path = (fs::path(start) / path).lexically_normal().string();
  };
  TBatchOptions result = options;
  absolute(result.project);
  absolute(result.source);
  for (std::string& folder : result.folders) absolute(folder);
  return result;
}

// The source folder's first-level subfolders, as "Find Directories" lists them.
std::vector<std::string> SourceSubfolders(const std::string& source) {
  if (!IsExistingFolder(source))
    throw TBatchFailure{exSourceFolder, "the source folder \"" + source + "\" does not exist"};
  std::error_code unreadable;
  std::filesystem::directory_iterator(source, unreadable);
  if (unreadable)
    throw TBatchFailure{exSourceFolder, "cannot read the source folder \"" + source + "\": " + unreadable.message()};
  ListSubfolders(source);
  ResetFolderList();
  std::vector<std::string> folders(static_cast<std::size_t>(FolderListCount()));
  for (std::string& folder : folders) folder = NextFolderListItem();
  return folders;
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

// How many lines of a failed harvester's output the error message shows.
constexpr std::size_t FailureLinesShown = 5;

std::string FailureText(const THarvestFailure& failure) {
  std::string text = "the harvest of \"" + PrintableText(failure.Folder) + "\" failed: ";
  switch (failure.Kind) {
    case THarvestFailure::fkEnded:
      text += "the harvester ended with " + failure.How;
      break;
    case THarvestFailure::fkNoWix:
    case THarvestFailure::fkLongLine:
      text += "the harvester " + failure.How;
      break;
    case THarvestFailure::fkName:
      text += failure.How;
      break;
  }
  text += "; no file was changed.";
  if (failure.NeedsQuotes) text += " Put double quotes around \"[each_above_path]\" in --template.";
  if (failure.Output.empty()) return text + " It printed nothing.";
  text += " It printed:";
  for (std::size_t i = 0; i < failure.Output.size() && i < FailureLinesShown; ++i)
    text += "\n  " + PrintableText(failure.Output[i]);
  return text;
}

// Prepares a folder of the run, as the failure that stops the run when it cannot be.
std::unique_ptr<THarvestFolder> PrepareFolder(THarvestRun& run, const std::string& folder,
                                              const TBatchOptions& options) {
  try {
    return run.Prepare(folder, options.project, options.prefix, options.commandTemplate);
  } catch (const EFragmentClash& e) {
    throw TBatchFailure{exFragmentClash, std::string(e.what()) +
                                             (e.WholeNamesSeparate() ? " --whole-names gives each its own file." : "")};
  } catch (const EProtectedFile& e) {
    throw TBatchFailure{exFragmentClash, e.what()};
  } catch (const EEmptyCommand& e) {
    throw TBatchFailure{exUsage, e.what()};
  } catch (const EFragmentWrite& e) {
    throw TBatchFailure{exFragmentWrite, e.what()};
  }
}

// The run: up to options.jobs folders harvested at once, each on its own thread, prepared
// and completed on this thread in the order of the list, so that everything it writes and
// prints is what a run of one folder after another gives. The first failure in that order
// stops the run, as it would stop a run of one folder after another: folders after it are
// not started, those under way are ended, and nothing beside the project changes.
class BatchHarvest {
 public:
  BatchHarvest(const TBatchOptions& options, platform::InterruptWatch& interrupts)
      : options_(options),
        interrupts_(interrupts),
        run_(componentRefs_, options.check ? THarvestRun::TWrite::kCheck : THarvestRun::TWrite::kStaged) {
    THarvestOptions harvest;
    harvest.WholeNames = options.wholeNames;
    harvest.KeepGuids = options.keepGuids;
    harvest.ComponentGroups = options.componentGroups;
    harvest.Exclusions = options.exclusions;
    run_.Start(options.includeUi, harvest);
    // An interrupt wakes the wait for the folders under way.
    interrupts_.SetHandler([this] {
      { std::lock_guard lock(signal_.mutex); }
      signal_.ended.notify_all();
    });
  }
  ~BatchHarvest() { interrupts_.SetHandler(nullptr); }

  void Run(const std::vector<std::string>& folders) {
    const std::size_t jobs = std::max<std::size_t>(1, options_.jobs);
    std::optional<TBatchFailure> unprepared;  // a folder that could not be prepared, after those under way
    std::size_t next = 0;
    const FolderJob* latest = nullptr;  // the job of the folder last shown in the progress line
    for (;;) {
      while (!unprepared && running_.size() < jobs && next < folders.size()) {
        ThrowIfInterrupted(interrupts_);
        const std::string& folder = folders[next++];
        progress_.Folder(next, folders.size(), folder);
        latest = nullptr;
        if (!IsExistingFolder(folder)) continue;
        try {
          running_.push_back(std::make_unique<FolderJob>(PrepareFolder(run_, folder, options_), signal_));
          latest = running_.back().get();
        } catch (const TBatchFailure& failure) {
          unprepared = failure;
        }
      }
      if (running_.empty()) break;
      FolderJob& first = *running_.front();
      for (;;) {
        std::unique_lock lock(signal_.mutex);
        const bool done =
            signal_.ended.wait_for(lock, QuietPeriod, [&] { return first.Done() || interrupts_.Signal() != 0; });
        lock.unlock();
        // The jobs' destruction ends their harvesters and removes their staged fragments.
        ThrowIfInterrupted(interrupts_);
        if (latest) progress_.Lines(latest->Lines());
        if (done) break;
      }
      const std::unique_ptr<FolderJob> job = std::move(running_.front());
      running_.pop_front();
      if (latest == job.get()) latest = nullptr;
      Complete(*job);
    }
    if (unprepared) throw *unprepared;
  }

  // Every folder is harvested: the fragments go into place, then the summary. An
  // interrupt that comes once the renames have begun lets them finish.
  void Finish() {
    ThrowIfInterrupted(interrupts_);
    if (options_.check) return FinishCheck();
    try {
      run_.Commit();
    } catch (const EFragmentWrite& e) {
      throw TBatchFailure{exFragmentWrite, e.what()};
    }
    progress_.Clear();
    PrintLines(run_.Summary(options_.project));
    const std::string message = CompletionMessage(componentRefs_.size(), options_.keepGuids);
    std::fputs((ReplaceAll(message, "\r\n", "\n") + "\n").c_str(), stderr);
  }

 private:
  // Nothing was written: the differences on standard output, exWouldChange when there are any.
  void FinishCheck() {
    progress_.Clear();
    std::size_t changed = 0;
    for (const TFragmentCheck& check : run_.Checks()) {
      const std::vector<std::string> lines = CheckReportLines(check);
      PrintLines(lines);
      changed += !lines.empty();
    }
    const std::size_t count = run_.Checks().size();
    if (changed > 0)
      throw TBatchFailure{exWouldChange, std::to_string(changed) + " of " + std::to_string(count) +
                                             " fragment files would change; nothing was written"};
    std::fprintf(stderr, "%zu fragment files checked: none would change.\n", count);
  }

  void Complete(FolderJob& job) {
    try {
      job.Rethrow();
      if (!run_.Complete(job.Folder())) throw TBatchFailure{exHarvester, FailureText(run_.Failures().back())};
    } catch (const EFragmentWrite& e) {
      throw TBatchFailure{exFragmentWrite, e.what()};
    }
  }

  const TBatchOptions& options_;
  platform::InterruptWatch& interrupts_;
  std::vector<std::string> componentRefs_;
  THarvestRun run_;  // staged fragments are removed unless Finish commits them
  ProgressLine progress_;
  JobSignal signal_;
  std::deque<std::unique_ptr<FolderJob>> running_;  // in the order of the list; ended first when the run stops
};

}  // namespace

void RunBatchHarvest(const TBatchOptions& givenOptions) {
  platform::InterruptWatch interrupts;  // before the runner starts any thread
  const TBatchOptions options = WithAbsolutePaths(givenOptions);
  EnterProjectFolder(options.project);
  // What a run that was killed left staged beside the project (never a live run's); a
  // check leaves the folder as it is.
  if (!options.check) platform::RemoveStagingLeftovers(ProjectFolder(options.project));
  const std::vector<std::string> folders = options.folders.empty() ? SourceSubfolders(options.source) : options.folders;
  BatchHarvest harvest(options, interrupts);
  harvest.Run(folders);
  harvest.Finish();
}
