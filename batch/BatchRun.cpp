#include "batch/BatchRun.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "harvest/FragmentCheck.h"
#include "harvest/HarvestRun.h"
#include "harvest/ParallelRun.h"
#include "harvest/ProjectHold.h"
#include "harvest/SourceFolders.h"
#include "harvest/StatableText.h"
#include "platform/Console.h"
#include "platform/CurrentFolder.h"
#include "platform/Interrupt.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

// Text on standard error (on a Windows console through WriteConsoleW, else UTF-8).
void PrintError(const std::string& text) { platform::WriteStandardText(platform::StandardStream::Error, text); }

constexpr std::chrono::milliseconds QuietPeriod{100};

// TakenFolderStatus on standard error, rewritten in place, when it is a terminal.
class ProgressLine {
 public:
  ProgressLine() : terminal_(platform::IsTerminal(platform::StandardStream::Error)) {}
  ~ProgressLine() { Clear(); }

  // Where the run stands: shown at once when another folder was taken (first with its
  // lines counted from 0), else at most every 100 ms when the folder's lines changed.
  void Update(const TParallelProgress& now) {
    if (now.Taken != shown_.Taken) {
      shown_ = now;
      shown_.FolderLines = 0;
      Show();
    }
    if (terminal_ && now.FolderLines != shown_.FolderLines && Clock::now() - shownAt_ >= QuietPeriod) {
      shown_.FolderLines = now.FolderLines;
      Show();
    }
  }
  void Clear() {
    if (showing_) PrintError("\r\033[K");
    showing_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  void Show() {
    if (!terminal_) return;
    PrintError("\r\033[K" + TakenFolderStatus(shown_));
    showing_ = true;
    shownAt_ = Clock::now();
  }

  const bool terminal_;   // standard error is a terminal
  bool showing_ = false;  // a progress line stands on it
  TParallelProgress shown_;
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
// the project's folder becomes the current one. Windows: as the system makes a path whole,
// so UNC ("\\server\share\...") and "\\?\" paths stay as they are.
TBatchOptions WithAbsolutePaths(const TBatchOptions& options) {
  const auto absolute = [&](std::string& path) {
    if (path.empty()) return;
    try {
      path = platform::FullPath(path);
    } catch (const std::system_error& e) {
      throw TBatchFailure{exFailed, std::string("cannot tell the folder quarnel was started in: ") + e.what()};
    }
  };
  TBatchOptions result = options;
  absolute(result.project);
  absolute(result.source);
  for (std::string& folder : result.folders) absolute(folder);
  return result;
}

// The source folder's first-level subfolders, as "Find Directories" lists them.
std::vector<std::string> ListedFolders(const std::string& source) {
  if (const std::string problem = SourceFolderProblem(source); !problem.empty())
    throw TBatchFailure{exSourceFolder, problem};
  return SourceSubfolders(source);
}

void PrintLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) text.append(line).append(1, '\n');
  platform::WriteStandardOutput(text);
}

// The run's summary on standard output, gathered in pieces of about 1 MB, each written whole.
void PrintSummary(const THarvestRun& run, const std::string& projectFile) {
  constexpr std::size_t Piece = 1 << 20;
  std::string text;
  text.reserve(Piece + (1 << 16));
  run.PutSummary(projectFile, [&text](std::string_view line) {
    text.append(line).append(1, '\n');
    if (text.size() < Piece) return;
    platform::WriteStandardOutput(text);
    text.clear();
  });
  if (!text.empty()) platform::WriteStandardOutput(text);
}

// Prints the differences on standard output; throws exWouldChange when there are any.
void PrintChecks(const THarvestRun& run) {
  std::size_t changed = 0;
  for (const TFragmentCheck& check : run.Checks()) {
    const std::vector<std::string> lines = CheckReportLines(check);
    PrintLines(lines);
    changed += !lines.empty();
  }
  const std::size_t count = run.Checks().size();
  if (changed > 0)
    throw TBatchFailure{exWouldChange, std::to_string(changed) + " of " + std::to_string(count) +
                                           " fragment files would change; nothing was written"};
  PrintError(std::to_string(count) + " fragment files checked: none would change.\n");
}

TParallelRunOptions RunOptions(const TBatchOptions& options) {
  TParallelRunOptions run;
  run.ProjectFile = options.project;
  run.Prefix = options.prefix;
  run.CommandTemplate = options.commandTemplate;
  run.IncludeUi = options.includeUi;
  run.Check = options.check;
  run.Jobs = options.jobs;
  run.Harvest = options.harvest;
  return run;
}

// The run with its failures as quarnel's exit codes. A run stopped by an interrupt: the
// harvesters were ended and the staged fragments removed; quarnel exits with 128 plus the
// signal's number.
void Harvest(TParallelRun& run, const std::vector<std::string>& folders, const platform::InterruptWatch& interrupts) {
  try {
    run.Run(folders);
  } catch (const ERunStopped&) {
    const int signal = interrupts.Signal();
    throw TBatchFailure{
        static_cast<TBatchExit>(exInterrupted + signal),
        "stopped by signal " + std::to_string(signal) + "; the harvester was ended and no file was changed."};
  } catch (const EFragmentClash& e) {
    throw TBatchFailure{exFragmentClash, ClashText(e, "--whole-names")};
  } catch (const EProtectedFile& e) {
    throw TBatchFailure{exFragmentClash, e.what()};
  } catch (const EEmptyCommand& e) {
    throw TBatchFailure{exUsage, e.what()};
  } catch (const ESourceFolder& e) {
    throw TBatchFailure{exUsage, e.what()};
  } catch (const ENoGuidNamespace& e) {
    throw TBatchFailure{exUsage, std::string(e.what()) + " (--guid-namespace GUID)"};
  } catch (const EFragmentWrite& e) {
    throw TBatchFailure{exFragmentWrite, e.what()};
  } catch (const EFolderFailed& e) {
    throw TBatchFailure{exHarvester, HarvestFailureText(e.Failure(), "--template")};
  } catch (const EHarvestFailed& e) {
    throw TBatchFailure{exHarvester, e.what()};
  }
}

}  // namespace

void RunBatchHarvest(const TBatchOptions& givenOptions) {
  platform::InterruptWatch interrupts;  // before the runner starts any thread
  TBatchOptions options = WithAbsolutePaths(givenOptions);
  EnterProjectFolder(options.project);
  // One harvest at a time in the project folder, for the whole run. First a commit that a
  // killed run cut off is completed, and what killed runs left staged is removed; a check
  // leaves the folder as it is.
  std::optional<TProjectHold> hold;
  try {
    hold.emplace(options.project, !options.check);
  } catch (const EHarvestRunning& e) {
    throw TBatchFailure{exBusy, e.what()};
  } catch (const EFragmentWrite& e) {
    throw TBatchFailure{exFragmentWrite, e.what()};
  }
  if (const std::string note = hold->CompletionNote(); !note.empty()) PrintError("quarnel: " + note + "\n");
  const std::vector<std::string> folders = options.folders.empty() ? ListedFolders(options.source) : options.folders;
  if (!options.harvest.SourceVariable.empty()) {
    try {
      options.harvest.SourceFolder = CommonSourceFolder(folders, options.source);
    } catch (const ESourceFolder& e) {
      throw TBatchFailure{exUsage, std::string(e.what()) + " (--source-var; see quarnel --help)"};
    }
  }
  ProgressLine progress;
  TParallelRun::Events events;
  events.OnProgress = [&progress](const TParallelProgress& now) { progress.Update(now); };
  auto run = std::make_unique<TParallelRun>(RunOptions(options), std::move(events));
  // An interrupt stops the run; one that came before the handler was set is noted too.
  interrupts.SetHandler([&run] { run->Stop(); });
  struct Unset {
    platform::InterruptWatch& interrupts;
    ~Unset() { interrupts.SetHandler(nullptr); }
  } unset{interrupts};
  if (interrupts.Signal()) run->Stop();
  Harvest(*run, folders, interrupts);
  progress.Clear();
  if (options.check) return PrintChecks(run->Harvest());
  PrintSummary(run->Harvest(), options.project);
  for (const TUnreadableEarlier& earlier : run->Harvest().UnreadableEarlier())
    PrintError("quarnel: warning: " + UnreadableEarlierText(earlier) + "\n");
  const std::string message =
      CompletionMessage(run->ComponentRefs().size(), options.harvest.KeepGuids || options.harvest.StableIds);
  PrintError(ReplaceAll(message, "\r\n", "\n") + "\n");
  run->FreeReplaced();  // freed while the summary was printed
  // The run is over and quarnel ends next: what it holds (a string per component) goes back
  // with the process as a whole rather than piece by piece.
  [[maybe_unused]] static TParallelRun* const ended = run.release();
}
