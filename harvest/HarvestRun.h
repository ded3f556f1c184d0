#pragma once
// The pieces of a harvest run that need no window: the paths and the command of one
// folder, the candle and light command lines, the summary and the completion message,
// and the check that no two folders of a run write the same fragment file.
//
// "Project file text" is the project file path as the user typed it (EditWXSPathFile,
// or quarnel's --project). Paths split at the platform's delimiters (platform/Paths.h).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "harvest/Fragment.h"
#include "harvest/FragmentCheck.h"
#include "harvest/FragmentStream.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleRunner.h"

inline constexpr std::string_view DefaultTallowTemplate =
    "tallow.exe -nologo -d [each_above_path] > [each_above_name.wxs]";
// The batch program's default: the folder passed as one argument, blanks and all.
inline constexpr std::string_view QuotedTallowTemplate = "tallow.exe -nologo -d \"[each_above_path]\"";
inline constexpr std::string_view FolderPlaceholder = "[each_above_path]";
inline constexpr std::string_view DefaultFragmentPrefix = "fragment_";

// The folder that "Find Directories" makes current: the project file text up to its last
// delimiter, without that delimiter unless it is the first character or follows a drive
// delimiter or another path delimiter ("/a/b/p.wxs" gives "/a/b", "/p.wxs" gives "/",
// "p.wxs" gives "").
std::string ProjectWorkingFolder(std::string_view projectFileText);

// The project folder of the rewriting and of the fragment files: the text up to and
// including its last delimiter, trimmed of characters 0 to 32, ending in a path delimiter
// (an empty text gives the lone delimiter).
std::string ProjectFolder(std::string_view projectFileText);

// The part of a folder path after its last delimiter, without its extension ("Foo.Bar"
// gives "Foo"; a path ending in a delimiter gives "").
std::string FolderBaseName(std::string_view folder);
// The whole part after the last delimiter, dots included ("libglib2.0-bin").
std::string FolderWholeName(std::string_view folder);

// The template cut just before its first ">" (unless that ">" is its first character),
// then with every "[each_above_path]" replaced by the folder. The folder is put in so that
// SplitCommandLine gives it back as it stands: a double quote as \" with the backslashes
// before it doubled, and backslashes that would come to stand before a quote doubled, so
// that only its blanks and the template's own quotes decide the arguments it makes.
std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder);

// True when the text names an existing folder (a relative one from the current folder).
bool IsExistingFolder(const std::string& path);

// ProjectFolder, the prefix, the base name and ".wxs".
std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName);

// The candle and light command lines, grown by one file name per saved fragment. A file
// name holding a blank or one of &()[]{}^=;!'+,`~ stands in double quotes.
struct THarvestCommands {
  std::string CandleCommand;
  std::string LightCommand;

  // The fixed starts, with the UI files when includeUi.
  void Start(bool includeUi);
  // Adds a saved fragment's file name to both lines (as .wixobj to the light line).
  void AddFragment(std::string_view fragmentPath);
};

// The summary that replaces the output after a run: the ComponentRef lines, then the
// candle and light batch for the project.
std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText);

// The text of the completion message (lines separated by CR LF).
std::string CompletionMessage(std::size_t componentCount, bool keptGuids = false);

// The Id of a folder's ComponentGroup: the fragment prefix and the id-safe base name, made
// id-safe as a whole (a prefix that is a legal start of an id stays as it is) and no longer
// than MaxIdLength (ShortId).
std::string ComponentGroupId(std::string_view prefix, std::string_view baseName);

// What a run does beyond the harvest of the Part: both front ends offer all but the exclusions.
struct THarvestOptions {
  bool WholeNames = false;              // fragments and ids named by the whole folder names
  bool KeepGuids = false;               // components found before keep their GUIDs
  bool ComponentGroups = false;         // each fragment gets a ComponentGroup; the summary lists those
  std::vector<std::string> Exclusions;  // files left out (TExcludePatterns)
};

// Two folders of one run would write the same fragment file, or give their ids the same
// prefix.
class EFragmentClash : public std::runtime_error {
 public:
  explicit EFragmentClash(const std::string& message, bool wholeNamesSeparate = false)
      : std::runtime_error(message), wholeNamesSeparate_(wholeNamesSeparate) {}
  // The fragment file is shared only because the names lose their extensions: with whole
  // folder names each folder gets its own. The front end says how to turn them on.
  bool WholeNamesSeparate() const { return wholeNamesSeparate_; }

 private:
  bool wholeNamesSeparate_;
};

// The fragment files and id prefixes claimed so far in one run.
class TFragmentClaims {
 public:
  // Records that folder is harvested into fragmentPath. Throws EFragmentClash, naming the
  // file and both folders, when an earlier folder of the run claimed the same file (the
  // same text, or another name of the same existing file).
  void Claim(const std::string& fragmentPath, const std::string& folder);
  // The same, and the folder's ids begin with idPrefix: throws EFragmentClash, naming both
  // folders and the prefix, when an earlier folder's ids began with it too. wholeNames:
  // the fragment files are named by whole folder names already.
  void Claim(const std::string& fragmentPath, const std::string& folder, const std::string& idPrefix, bool wholeNames);
  void Clear() { claims_.clear(); }

 private:
  struct Claimed {
    std::string path;
    std::string folder;
    std::optional<std::string> idPrefix;
  };
  void ClaimFor(const std::string& fragmentPath, const std::string& folder, const std::optional<std::string>& idPrefix,
                bool wholeNames);
  std::vector<Claimed> claims_;
};

// A fragment path that names a file the harvest must never replace: the project file
// itself, UI.wxs beside it while the UI files are included, or a file holding a <Product>.
class EProtectedFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command built for a folder is empty (or blank).
class EEmptyCommand : public std::runtime_error {
 public:
  EEmptyCommand();
};

// True when the template puts "[each_above_path]" inside double quotes, so that a folder
// with blanks reaches the harvester as one argument.
bool TemplateQuotesFolder(std::string_view commandTemplate);

// A folder whose harvest failed: no fragment was written for it.
struct THarvestFailure {
  enum TKind {
    fkEnded,     // the harvester exited with another code than 0, or was ended by a signal
    fkNoWix,     // it printed no <Wix> element
    fkName,      // it printed a name that a fragment cannot state
    fkLongLine,  // it printed a line that the runner cut (MaxOutputLineLength)
  };
  std::string Folder;
  TKind Kind = fkEnded;
  // "exit code 2", "signal 9 (Killed)", "printed no <Wix> element", "printed a line of
  // 1048576 bytes or more, cut there", or for a name
  // "the name \"/src/a\x01b\" is not valid UTF-8 or holds a control character, which a
  // fragment cannot state" or
  // "the name \"/src/a|b\" holds ..." (the path with its non-printable bytes escaped).
  std::string How;
  std::vector<std::string> Output;  // the first lines the harvester printed, as printed (each cut at 1000 bytes)
  bool NeedsQuotes = false;         // the folder holds a blank the template did not quote
};

// What a folder's harvester printed, as far as the folder's failure depends on it: whether
// a <Wix> element began, the first lines (FailureOutputLines, each cut at 1000 bytes), the
// first name that a fragment cannot state, with the path it stands for, and whether a line
// was as long as the runner's longest (MaxOutputLineLength), and so cut.
class THarvestOutput {
 public:
  void Begin(const std::string& folder);
  void Observe(std::string_view line);
  // How the folder fails, its harvester having ended so (the first lines move into the
  // failure); none when it succeeded.
  std::optional<THarvestFailure> FailureFor(const platform::ExitStatus& status, const std::string& commandTemplate);

 private:
  void NoteUnstatable(std::string_view line, std::string_view why);

  std::string folder_;
  bool sawWix_ = false, longLine_ = false;
  std::vector<std::string> output_;
  std::vector<std::string> directories_;  // the names of the <Directory> elements open now
  std::string unstatable_;                // how the first line a fragment cannot state fails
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

// A line as it may stand inside an XML comment: every "--" written "- -", and a blank
// after a last "-".
std::string CommentSafe(std::string_view line);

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

// How many output lines of a failed folder the summary keeps.
inline constexpr std::size_t FailureOutputLines = 20;

// The lines the completion message adds for the failed folders: one per folder (its path,
// how the harvester ended, the first line it printed), then the quoting hint when needed.
std::vector<std::string> FailureMessageLines(const std::vector<THarvestFailure>& failures);
