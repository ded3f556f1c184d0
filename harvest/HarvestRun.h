#pragma once
// One harvest run over a list of folders: their sequence, the claims that keep them apart,
// each folder's harvest, and the commit of the staged fragments.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "harvest/Claims.h"
#include "harvest/Failure.h"
#include "harvest/FolderHarvest.h"
#include "harvest/Fragment.h"
#include "harvest/FragmentCheck.h"
#include "harvest/FragmentStream.h"
#include "harvest/Ids.h"
#include "harvest/Names.h"
#include "harvest/Summary.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleRunner.h"

// An earlier fragment that stands at a folder's fragment path but could not be read as one
// (TEarlierFragment::Unreadable), with KeepGuids: its components got new GUIDs.
struct TUnreadableEarlier {
  std::string FragmentFile, Reason;
};

// "the earlier fragment "<file>" could not be read: <reason>; its components get new GUIDs"
std::string UnreadableEarlierText(const TUnreadableEarlier& earlier);

// What a run does beyond the plain harvest: both front ends offer all but the exclusions.
struct THarvestOptions {
  bool WholeNames = false;              // fragments and ids named by the whole folder names
  bool KeepGuids = false;               // components found before keep their GUIDs
  bool ComponentGroups = false;         // each fragment gets a ComponentGroup; the summary lists those
  std::vector<std::string> Exclusions;  // files left out (TExcludePatterns)
  // Sources written as $(var.SourceVariable) and the path below SourceFolder (SourceFolderOf
  // every folder harvested), defined on the summary's candle line; "": as the rewriting
  // leaves them. An IsPreprocessorVariableName.
  std::string SourceVariable;
  std::string SourceFolder;
  std::string DirectoryRef{DefaultDirectoryRef};  // where TARGETDIR moves; an IsWixIdentifier
  // Ids from install paths, one file per component (TStreamChoices::StableIds), and each
  // component's GUID named by its install path in the namespace GuidNamespace (a GUID text)
  // or, when that is empty, the project's UpgradeCode.
  bool StableIds = false;
  std::string GuidNamespace;
};

// The GUID namespace of a run with stable ids cannot be had: the project names no
// UpgradeCode (or not as a GUID) and none was given.
class ENoGuidNamespace : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder of the run whose Sources the source variable cannot stand for: it is not in the
// source folder.
class ESourceFolder : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one SourceFolderOf of the folders that exist; with none, the fallback without its
// trailing delimiters. Throws ESourceFolder, naming two of them, when they differ.
std::string CommonSourceFolder(const std::vector<std::string>& folders, std::string_view fallback);

// The namespace of a run's derived GUIDs: the GUID text given, else the UpgradeCode of the
// project file's <Product>. Throws ENoGuidNamespace.
platform::Guid GuidNamespaceFor(const std::string& given, const std::string& projectFile);

// One harvest run over a list of folders, shared by the window and the batch program.
// For each folder, in the order of the list: Prepare (the plan of the folder, checked and
// claimed before its harvester runs), the folder's harvest (THarvestFolder, on any thread),
// then Complete. A folder whose harvester exits with another code than 0, is ended by a
// signal, prints no <Wix> element, prints a line that a fragment cannot state, or prints a
// line that the runner cut (THarvestOutput) has failed: its fragment file is not written
// (an existing one stays as it was), it is left out of the candle and light lines, and its
// ComponentRef lines are left out.
class THarvestRun {
 public:
  // What the run does with the fragments: writes them (staged beside their files until
  // Commit, unless the front end passes its own sink), or compares them with the files in
  // place (Checks), without even a temporary file.
  enum class TGoal { kWrite, kCheck };

  // componentRefs receives the ComponentRef lines (the window's ComponentRefs).
  THarvestRun(std::vector<std::string>& componentRefs, TGoal goal = TGoal::kWrite);
  ~THarvestRun();

  // A new run: empty references, claims, failures, counts and checks; the fixed starts of
  // the commands. With options.WholeNames each folder's fragment file and ids are named by
  // its whole last part (FolderWholeName; the ids from IdSafeNameWithoutDots of it), not by its
  // base name.
  void Start(bool includeUi, const THarvestOptions& options = {});

  // Plans the folder with the inputs as they stand now, checks and claims its fragment
  // file and ids, and reads the fragment file in place when the GUIDs are kept (a check's
  // sink reads it alongside the lines). Throws EFragmentClash, EProtectedFile,
  // EEmptyCommand, ESourceFolder (a source variable for a folder outside the source
  // folder), or EFragmentWrite for a fragment path that is a folder or a link, before
  // anything runs. sink: where the fragment lines go (none:
  // staged, or for a check compared); rewrite: the front end's own rewriting of a line,
  // which records the ComponentRef lines in the run's componentRefs (none:
  // RewriteTallowLine for the folder).
  std::unique_ptr<THarvestFolder> Prepare(const std::string& folder, const std::string& projectFileText,
                                          const std::string& prefix, const std::string& commandTemplate,
                                          std::unique_ptr<TFragmentSink> sink = nullptr, TLineRewrite rewrite = {});
  // Prepare for a folder harvested on a thread of its own, with the run's own sink and
  // rewriting: the fragment file in place is not read here but by the folder itself, in
  // parallel with the others (THarvestFolder::Open), so EProtectedFile for a fragment file
  // holding a <Product> comes from Open, or for a check from End.
  std::unique_ptr<THarvestFolder> PrepareToOpen(const std::string& folder, const std::string& projectFileText,
                                                const std::string& prefix, const std::string& commandTemplate);
  // Takes a folder back once its harvest has ended, in the order prepared: a successful
  // folder's fragment (staged, or its check) and its counts go to the run's, its file to the
  // commands (true); a failed folder is recorded (false).
  bool Complete(THarvestFolder& folder);

  // Puts every staged fragment in place as one (CommitFragmentFiles, the record in the
  // project folder). Throws EFragmentWrite. The files the fragments replaced are freed
  // beside what follows (platform::ReplacedRelease); FreeReplaced waits for that, and so do
  // the next Start and the end of the run.
  void Commit();
  void FreeReplaced() noexcept { replacedRelease_.Wait(); }
  // A first-level folder that is a link leading to the folder it stands in, or above it
  // (platform::LinkLeadsUp): true, and the summary names it; the front end does not harvest it.
  bool SkipsLinkUp(const std::string& folder);
  // Removes every staged fragment; the files beside the project stay.
  void Discard() noexcept;

  const THarvestCommands& Commands() const { return commands_; }
  const std::vector<THarvestFailure>& Failures() const { return failures_; }
  const THarvestOptions& Options() const { return options_; }
  // The rewriting's choices for the run's options.
  TLineChoices LineChoices() const;
  // The checks of the folders harvested so far (kCheck), in their order.
  const std::vector<TFragmentCheck>& Checks() const { return checks_; }
  // Over the successful folders: components that kept their GUID, got a new one because
  // their files changed, are new, and components of the earlier fragments that are gone
  // (with KeepGuids).
  // An earlier GUID is kept once in a run, by the first component that claims it in the
  // order of the folders and of their components; every later claimant gets a new GUID.
  std::size_t KeptGuids() const { return keptGuids_; }
  std::size_t ChangedGuids() const { return changedGuids_; }
  std::size_t NewGuids() const { return newGuids_; }
  std::size_t GoneComponents() const { return goneComponents_; }
  // The earlier fragments of successful folders that could not be read (with KeepGuids),
  // in their order.
  const std::vector<TUnreadableEarlier>& UnreadableEarlier() const { return unreadable_; }

  // The summary: a comment listing the links SkipsLinkUp left out, one listing the failed
  // folders with their output, when there are any, then SummaryLines, with one ComponentGroupRef per fragment in place
  // of the ComponentRef lines (ComponentGroups) and the GUID counts after them (KeepGuids), naming the earlier
  // fragments not read.
  std::vector<std::string> Summary(std::string_view projectFileText) const;
  // The lines of Summary one at a time, each without its line end.
  void PutSummary(std::string_view projectFileText, const TLineSink& sink) const;

 private:
  // A folder harvested beside others kept GUIDs that a folder before it kept too: they get
  // new ones in its staged fragment (in its check: they would change).
  void GiveNewGuids(TFolderResult& result, const std::string& fragmentPath, const std::vector<std::string>& taken);
  std::unique_ptr<THarvestFolder> PrepareFolder(const std::string& folder, const std::string& projectFileText,
                                                const std::string& prefix, const std::string& commandTemplate,
                                                std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite,
                                                bool openInFolder);

  std::vector<std::string>& componentRefs_;
  TGoal goal_;
  bool includeUi_ = false;
  THarvestOptions options_;
  std::optional<platform::Guid> guidNamespace_;  // of the derived GUIDs, found at the first folder
  TExcludePatterns exclusions_;
  THarvestCommands commands_;
  TFragmentClaims claims_;
  std::vector<THarvestFailure> failures_;
  std::vector<platform::StagedFile> staged_;
  platform::ReplacedRelease replacedRelease_;  // of the files the last commit replaced
  std::vector<std::string> groupRefs_;  // a ComponentGroupRef line per fragment
  std::vector<TFragmentCheck> checks_;
  std::vector<std::string> linksUp_;  // "link -> target" of the folders SkipsLinkUp left out
  std::string projectFolder_;         // where the commit record goes: beside the project
  std::size_t keptGuids_ = 0, changedGuids_ = 0, newGuids_ = 0, goneComponents_ = 0;
  std::unordered_set<std::string> claimedGuids_;  // the earlier GUIDs kept so far
  std::vector<TUnreadableEarlier> unreadable_;
  std::size_t prepared_ = 0, completed_ = 0;  // folders
};
