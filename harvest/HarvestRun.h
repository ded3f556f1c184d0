#pragma once
// One harvest run over a list of folders: their sequence, the claims that keep them apart,
// each folder's harvest, and the commit of the staged fragments.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Claims.h"
#include "harvest/Failure.h"
#include "harvest/Fragment.h"
#include "harvest/FragmentCheck.h"
#include "harvest/FragmentStream.h"
#include "harvest/Ids.h"
#include "harvest/Names.h"
#include "harvest/Summary.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleRunner.h"

// What a run does beyond the plain harvest: both front ends offer all but the exclusions.
struct THarvestOptions {
  bool WholeNames = false;              // fragments and ids named by the whole folder names
  bool KeepGuids = false;               // components found before keep their GUIDs
  bool ComponentGroups = false;         // each fragment gets a ComponentGroup; the summary lists those
  std::vector<std::string> Exclusions;  // files left out (TExcludePatterns)
};

class THarvestFolder;

// One harvest run over a list of folders, shared by the window and the batch program.
// For each folder: BeginFolder (the fragment path, checked before the harvester runs, and
// the command to run), the harvester's complete lines through Rewrite or Line, then
// FinishLines, and EndFolder with how the harvester ended and the fragment's lines. A folder
// whose harvester exits with another code than 0, is ended by a signal, prints no <Wix>
// element, prints a line that a fragment cannot state, or prints a line that the runner
// cut (THarvestOutput) has failed: its fragment file is not written (an existing one stays as it was),
// it is left out of the candle and light lines, and the ComponentRef lines read from its
// output are taken out again.
class THarvestRun {
 public:
  // How saved fragments reach their files: at once, staged beside them until Commit, or not
  // at all: compared with the files in place (Checks), without even a temporary file.
  enum class TWrite { kImmediate, kStaged, kCheck };

  // componentRefs receives the ComponentRef lines (the window's ComponentRefs).
  THarvestRun(std::vector<std::string>& componentRefs, TWrite write);
  ~THarvestRun();

  // A new run: empty references, claims, failures, counts and checks; the fixed starts of
  // the commands. With options.WholeNames each folder's fragment file and ids are named by
  // its whole last part (FolderWholeName; the ids from IdSafeWholeName of it), not by its
  // base name.
  void Start(bool includeUi, const THarvestOptions& options = {});

  // Begins a folder with the inputs as they stand now, reading the fragment file in place
  // when the GUIDs are kept or checked. Returns the command to run. Throws EFragmentClash,
  // EProtectedFile, EEmptyCommand, or EFragmentWrite for a fragment path that is a folder,
  // before anything runs.
  std::string BeginFolder(const std::string& folder, const std::string& projectFileText, const std::string& prefix,
                          const std::string& commandTemplate);
  // The name in the fragment file's name: the folder's base name, or its whole name.
  const std::string& BaseName() const { return baseName_; }
  // The name the rewriting makes the ids from: BaseName, or with whole names its IdSafeWholeName.
  const std::string& IdName() const { return idName_; }
  const std::string& FragmentFile() const { return fragmentPath_; }

  // Notes a complete line of the harvester's output (for the failure report).
  void Observe(std::string_view line);
  // Observe, then appends to fragment what the line gives (TFragmentStream::Line), each
  // line through rewrite, which records the ComponentRef lines in componentRefs.
  void Rewrite(std::string_view line, const TLineRewrite& rewrite, std::vector<std::string>& fragment);
  // Rewrite with RewriteTallowLine for the folder.
  void Line(std::string_view line, const TGuidTextSource& newGuidText, std::vector<std::string>& fragment);
  // The harvester's output has ended: appends what was still held back.
  void FinishLines(const TLineRewrite& rewrite, std::vector<std::string>& fragment);
  void FinishLines(const TGuidTextSource& newGuidText, std::vector<std::string>& fragment);

  // The harvester has ended. A successful folder's lines are written (staged, or checked)
  // as its fragment and added to the commands, and its GUID counts to the run's: true. A
  // failed folder is recorded: false. Throws EFragmentWrite.
  bool EndFolder(const platform::ExitStatus& status, const std::vector<std::string>& fragmentLines);
  // Instead of EndFolder, when the run stops with the folder under way: its ComponentRef
  // lines are taken out again; nothing is written or recorded for it.
  void AbandonFolder();

  // Folders harvested side by side, each on a thread of its own (staged writing or check): Prepare
  // takes each folder as BeginFolder does and hands it out to be harvested on any thread;
  // Complete then takes each back, in the order prepared, as EndFolder does with a fragment
  // that was streamed. Both run on the run's own thread. Prepare throws as BeginFolder.
  std::unique_ptr<THarvestFolder> Prepare(const std::string& folder, const std::string& projectFileText,
                                          const std::string& prefix, const std::string& commandTemplate);
  bool Complete(THarvestFolder& folder);

  // Staged writing: renames every staged fragment into place. Throws EFragmentWrite.
  void Commit();
  // Staged writing: removes every staged fragment; the files beside the project stay.
  void Discard() noexcept;

  const THarvestCommands& Commands() const { return commands_; }
  const std::vector<THarvestFailure>& Failures() const { return failures_; }
  const THarvestOptions& Options() const { return options_; }
  // The checks of the folders harvested so far (kCheck), in their order.
  const std::vector<TFragmentCheck>& Checks() const { return checks_; }
  // Over the successful folders: components that kept their GUID, got a new one, and
  // components of the earlier fragments that are gone (with KeepGuids).
  std::size_t KeptGuids() const { return keptGuids_; }
  std::size_t NewGuids() const { return newGuids_; }
  std::size_t GoneComponents() const { return goneComponents_; }

  // The summary: a comment listing the failed folders with their output, when there are
  // any, then SummaryLines, with one ComponentGroupRef per fragment in place of the
  // ComponentRef lines (ComponentGroups) and the GUID counts after them (KeepGuids).
  std::vector<std::string> Summary(std::string_view projectFileText) const;

 private:
  TLineRewrite TallowRewrite(const TGuidTextSource& newGuidText);
  // The stream of the folder under way, its ComponentRef lines going to refs.
  std::unique_ptr<TFragmentStream> NewStream(const TEarlierFragment& earlier,
                                             const std::vector<std::string>& refs) const;
  // A successful folder's counts, group and check go to the run's.
  void AddFolderResults(const TFragmentStream* stream, std::optional<TFragmentCheck> check,
                        const std::vector<std::string>& folderRefs, const std::string& folder,
                        const std::string& fragmentPath, const std::string& groupId);

  std::vector<std::string>& componentRefs_;
  TWrite write_;
  bool includeUi_ = false;
  bool wholeNames_ = false;
  THarvestOptions options_;
  TExcludePatterns exclusions_;
  THarvestCommands commands_;
  TFragmentClaims claims_;
  std::vector<THarvestFailure> failures_;
  std::vector<platform::StagedFile> staged_;
  std::vector<std::string> groupRefs_;  // a ComponentGroupRef line per fragment
  std::vector<TFragmentCheck> checks_;
  std::size_t keptGuids_ = 0, newGuids_ = 0, goneComponents_ = 0;
  // The folder under way.
  std::string folder_, baseName_, idName_, fragmentPath_, projectFileText_, commandTemplate_, groupId_;
  std::size_t refsAtBegin_ = 0;
  THarvestOutput output_;
  TEarlierFragment earlier_;
  std::unique_ptr<TFragmentStream> stream_;
};

// One folder of a run, harvested on a thread of its own (THarvestRun::Prepare): each line
// goes through the folder's stream (with the run's options) and is rewritten for the
// folder, and its fragment lines go, encoded, into the fragment staged beside its file,
// through a buffer of a fixed size (for a check: into memory); its ComponentRef lines are
// kept here until THarvestRun::Complete. Nothing of the run is touched meanwhile.
class THarvestFolder {
 public:
  const std::string& Folder() const { return folder_; }
  const std::string& Command() const { return command_; }
  const std::string& FragmentFile() const { return fragmentPath_; }

  // A complete line of the harvester's output. Throws EFragmentWrite.
  void Line(std::string_view line, const TGuidTextSource& newGuidText);
  std::size_t LineCount() const { return lines_; }
  // The harvester has ended: what the stream held back goes in, then a successful folder's
  // fragment is flushed to the disk, still staged, or compared with the file in place
  // (true); a failed one is removed and its failure noted (false). Throws EFragmentWrite.
  bool End(const platform::ExitStatus& status, const TGuidTextSource& newGuidText);

 private:
  friend class THarvestRun;
  THarvestFolder() = default;
  // Where each fragment line goes: encoded into the staged fragment (for a check, into
  // memory). The folder's stream, which turns one output line into fragment lines, sits
  // between Line and here.
  void Emit(std::string_view fragmentLine);

  std::string folder_, idName_, fragmentPath_, projectFileText_, commandTemplate_, command_;
  std::vector<std::string> componentRefs_;
  THarvestOutput output_;
  std::size_t lines_ = 0;
  std::string text_;  // the line being rewritten
  std::unique_ptr<TFragmentWriter> writer_;
  std::optional<platform::StagedFile> staged_;
  std::optional<THarvestFailure> failure_;
  // The run's options at work.
  TLineRewrite Rewrite(const TGuidTextSource& newGuidText);
  std::string groupId_;
  bool checking_ = false;
  bool keepGuids_ = false;
  TEarlierFragment earlier_;
  std::unique_ptr<TFragmentStream> stream_;
  std::vector<std::string> out_;  // the fragment lines of one output line
  std::string checkBytes_;        // the fragment a check compares
  std::optional<TFragmentCheck> check_;
};
