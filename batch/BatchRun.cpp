#include "batch/BatchRun.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/harvest/Fragment.h"
#include "app/harvest/GuidEx.h"
#include "app/harvest/TallowLine.h"
#include "platform/ConsoleRunner.h"
#include "platform/CurrentFolder.h"
#include "support/CalcWorkUnit.h"
#include "support/FileWorkUnit.h"

namespace {

// Runs one harvester command at a time and hands its complete lines to a handler.
class HarvesterRunner {
 public:
  HarvesterRunner()
      : runner_(queue_.Dispatcher(),
                {[this](const std::string& line, int type) {
                   if (type == 0) onLine_(line);
                 },
                 [this](const platform::ExitStatus&) { finished_ = true; },
                 [this](const std::string& message) {
                   finished_ = true;
                   startError_ = message;
                 }}) {}

  // Returns when the command has ended. Throws TBatchFailure when it cannot be started.
  void Run(const std::string& command, std::function<void(const std::string&)> onLine) {
    onLine_ = std::move(onLine);
    finished_ = false;
    runner_.Start(command, {});
    queue_.RunUntil([this] { return finished_; });
    if (!startError_.empty()) throw TBatchFailure{exHarvesterStart, "cannot start the harvester: " + startError_};
  }

 private:
  platform::TaskQueue queue_;  // outlives the runner, whose reader posts into it
  std::function<void(const std::string&)> onLine_;
  bool finished_ = false;
  std::string startError_;
  platform::ConsoleRunner runner_;
};

// "[k/n] name: lines" on standard error, rewritten in place, when it is a terminal.
class ProgressLine {
 public:
  ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() { Clear(); }

  void Folder(std::size_t index, std::size_t count, const std::string& folder) {
    index_ = index;
    count_ = count;
    folder_ = folder;
    lines_ = 0;
    Show();
  }
  void Line() {
    ++lines_;
    if (lines_ % 256 == 0 && Clock::now() - shownAt_ > std::chrono::milliseconds(100)) Show();
  }
  void Clear() {
    if (showing_) std::fputs("\r\033[K", stderr);
    showing_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  void Show() {
    if (!terminal_) return;
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s: %zu lines", index_, count_, folder_.c_str(), lines_);
    std::fflush(stderr);
    showing_ = true;
    shownAt_ = Clock::now();
  }

  const bool terminal_;   // standard error is a terminal
  bool showing_ = false;  // a progress line stands on it
  std::size_t index_ = 0, count_ = 0, lines_ = 0;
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

// The source folder's first-level subfolders, as "Find Directories" lists them.
std::vector<std::string> SourceSubfolders(const std::string& source) {
  if (!IsFolder(source)) throw TBatchFailure{exSourceFolder, "the source folder \"" + source + "\" does not exist"};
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

class BatchHarvest {
 public:
  explicit BatchHarvest(const TBatchOptions& options) : options_(options) { commands_.Start(options.includeUi); }

  void Folder(const std::string& folder) {
    if (!IsFolder(folder)) return;
    const std::string baseName = FolderBaseName(folder);
    const std::string fragmentPath = FragmentPath(options_.project, options_.prefix, baseName);
    Claim(fragmentPath, folder);
    std::vector<std::string> fragment{std::string(FragmentDeclaration)};
    harvester_.Run(HarvestCommand(options_.commandTemplate, folder), [&](const std::string& line) {
      fragment.push_back(RewriteTallowLine(line, options_.project, baseName, NewGuidText, componentRefs_));
      progress_.Line();
    });
    Write(fragmentPath, fragment);
    commands_.AddFragment(fragmentPath);
  }

  ProgressLine& Progress() { return progress_; }

  void Finish() {
    progress_.Clear();
    PrintLines(SummaryLines(componentRefs_, commands_, options_.project));
    std::fputs((ReplaceAll(CompletionMessage(componentRefs_.size()), "\r\n", "\n") + "\n").c_str(), stderr);
  }

 private:
  void Claim(const std::string& fragmentPath, const std::string& folder) {
    try {
      claims_.Claim(fragmentPath, folder);
    } catch (const EFragmentClash& e) {
      throw TBatchFailure{exFragmentClash, e.what()};
    }
  }
  static void Write(const std::string& fragmentPath, const std::vector<std::string>& fragment) {
    try {
      WriteFragmentFile(fragmentPath, fragment);
    } catch (const EFragmentWrite& e) {
      throw TBatchFailure{exFragmentWrite, e.what()};
    }
  }

  const TBatchOptions& options_;
  THarvestCommands commands_;
  std::vector<std::string> componentRefs_;
  TFragmentClaims claims_;
  HarvesterRunner harvester_;
  ProgressLine progress_;
};

}  // namespace

void RunBatchHarvest(const TBatchOptions& options) {
  EnterProjectFolder(options.project);
  const std::vector<std::string> folders = options.folders.empty() ? SourceSubfolders(options.source) : options.folders;
  BatchHarvest harvest(options);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    harvest.Progress().Folder(i + 1, folders.size(), folders[i]);
    harvest.Folder(folders[i]);
  }
  harvest.Finish();
}
