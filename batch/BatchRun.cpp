#include "batch/BatchRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/harvest/Fragment.h"
#include "app/harvest/GuidEx.h"
#include "app/harvest/StatableText.h"
#include "app/harvest/TallowLine.h"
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
    throw TBatchFailure{static_cast<TBatchExit>(exInterrupted + signal),
                        "stopped by signal " + std::to_string(signal) +
                            "; the harvester was ended and no file was changed."};
}

// Runs one harvester command at a time and hands its complete lines to a handler.
class HarvesterRunner {
 public:
  explicit HarvesterRunner(platform::InterruptWatch& interrupts)
      : interrupts_(interrupts),
        runner_(queue_.Dispatcher(),
                {[this](const std::string& line, int type) {
                   if (type == 0) onLine_(line);
                 },
                 [this](const platform::ExitStatus& status) {
                   finished_ = true;
                   status_ = status;
                 },
                 [this](const std::string& message) {
                   finished_ = true;
                   startError_ = message;
                 }}) {
    // An interrupt wakes the queue, which then stops waiting for the harvester.
    interrupts_.SetHandler([this] { queue_.Post([] {}); });
  }
  ~HarvesterRunner() { interrupts_.SetHandler(nullptr); }

  // Returns how the command ended; onQuiet runs whenever no event came for a while.
  // Throws TBatchFailure when the command cannot be started, or when an interrupt came
  // (the runner's destruction then ends the harvester's process group).
  platform::ExitStatus Run(const std::string& command, std::function<void(const std::string&)> onLine,
                           const std::function<void()>& onQuiet) {
    onLine_ = std::move(onLine);
    finished_ = false;
    runner_.Start(command, {});
    const auto done = [this] { return finished_ || interrupts_.Signal() != 0; };
    while (!queue_.RunUntil(done, QuietPeriod)) onQuiet();
    ThrowIfInterrupted(interrupts_);
    if (!startError_.empty()) throw TBatchFailure{exHarvester, "cannot start the harvester: " + startError_};
    return status_;
  }

 private:
  platform::InterruptWatch& interrupts_;
  platform::TaskQueue queue_;  // outlives the runner, whose reader posts into it
  std::function<void(const std::string&)> onLine_;
  bool finished_ = false;
  platform::ExitStatus status_;
  std::string startError_;
  platform::ConsoleRunner runner_;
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
  // Shown again at most every 100 ms, and at the latest when 100 ms have passed since a
  // line arrived that it does not show yet (through Refresh).
  void Line() {
    ++lines_;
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

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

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
  if (!IsFolder(source)) throw TBatchFailure{exSourceFolder, "the source folder \"" + source + "\" does not exist"};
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
    case THarvestFailure::fkEnded: text += "the harvester ended with " + failure.How; break;
    case THarvestFailure::fkNoWix: text += "the harvester " + failure.How; break;
    case THarvestFailure::fkName: text += failure.How; break;
  }
  text += "; no file was changed.";
  if (failure.NeedsQuotes) text += " Put double quotes around \"[each_above_path]\" in --template.";
  if (failure.Output.empty()) return text + " It printed nothing.";
  text += " It printed:";
  for (std::size_t i = 0; i < failure.Output.size() && i < FailureLinesShown; ++i)
    text += "\n  " + PrintableText(failure.Output[i]);
  return text;
}

class BatchHarvest {
 public:
  BatchHarvest(const TBatchOptions& options, platform::InterruptWatch& interrupts)
      : options_(options), interrupts_(interrupts), run_(componentRefs_, THarvestRun::TWrite::kStaged),
        harvester_(interrupts) {
    run_.Start(options.includeUi, options.wholeNames);
  }

  void Folder(const std::string& folder) {
    ThrowIfInterrupted(interrupts_);
    if (!IsFolder(folder)) return;
    std::string command;
    try {
      command = run_.BeginFolder(folder, options_.project, options_.prefix, options_.commandTemplate);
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
    std::vector<std::string> fragment{std::string(FragmentDeclaration)};
    const platform::ExitStatus status = harvester_.Run(
        command,
        [&](const std::string& line) {
          fragment.push_back(run_.Line(line, NewGuidText));
          progress_.Line();
        },
        [this] { progress_.Refresh(); });
    try {
      if (!run_.EndFolder(status, fragment)) throw TBatchFailure{exHarvester, FailureText(run_.Failures().back())};
    } catch (const EFragmentWrite& e) {
      throw TBatchFailure{exFragmentWrite, e.what()};
    }
    ThrowIfInterrupted(interrupts_);
  }

  ProgressLine& Progress() { return progress_; }

  // Every folder is harvested: the fragments go into place, then the summary. An
  // interrupt that comes once the renames have begun lets them finish.
  void Finish() {
    ThrowIfInterrupted(interrupts_);
    try {
      run_.Commit();
    } catch (const EFragmentWrite& e) {
      throw TBatchFailure{exFragmentWrite, e.what()};
    }
    progress_.Clear();
    PrintLines(run_.Summary(options_.project));
    std::fputs((ReplaceAll(CompletionMessage(componentRefs_.size()), "\r\n", "\n") + "\n").c_str(), stderr);
  }

 private:
  const TBatchOptions& options_;
  platform::InterruptWatch& interrupts_;
  std::vector<std::string> componentRefs_;
  THarvestRun run_;  // staged fragments are removed unless Finish commits them
  HarvesterRunner harvester_;
  ProgressLine progress_;
};

}  // namespace

void RunBatchHarvest(const TBatchOptions& givenOptions) {
  platform::InterruptWatch interrupts;  // before the runner starts any thread
  const TBatchOptions options = WithAbsolutePaths(givenOptions);
  EnterProjectFolder(options.project);
  // What a run that was killed left staged beside the project (never a live run's).
  platform::RemoveStagingLeftovers(ProjectFolder(options.project));
  const std::vector<std::string> folders = options.folders.empty() ? SourceSubfolders(options.source) : options.folders;
  BatchHarvest harvest(options, interrupts);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    harvest.Progress().Folder(i + 1, folders.size(), folders[i]);
    harvest.Folder(folders[i]);
  }
  harvest.Finish();
}
