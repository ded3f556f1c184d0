#pragma once
// One folder's harvest, the same for both programs: the plan made from the inputs alone,
// the worker that takes the harvester's lines and its end, and the sinks the fragment
// lines go to (staged beside the fragment file, compared with it, or the window's memo).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Failure.h"
#include "harvest/Fragment.h"
#include "harvest/FragmentCheck.h"
#include "harvest/FragmentStream.h"
#include "harvest/Markup.h"
#include "harvest/TallowLine.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleRunner.h"

// What a folder's harvest is, from its inputs alone.
struct TFolderPlan {
  std::string Folder;
  std::string ProjectFileText;
  std::string CommandTemplate;
  std::string BaseName;      // in the fragment file's name: the folder's base name, or its whole name
  std::string IdName;        // what the ids are made from: BaseName, or with whole names its IdSafeNameWithoutDots
  std::string FragmentPath;  // FragmentPath of the prefix and BaseName
  std::string GroupId;       // the ComponentGroup's Id
  std::string Command;       // the harvester's command (HarvestCommand)
  // The rewriting's choices (THarvestOptions): where TARGETDIR moves, the source variable
  // ("" for none) and the folder it stands for.
  std::string DirectoryRef{DefaultDirectoryRef};
  std::string SourceVariable, SourceFolder;

  TLineChoices Choices() const { return {DirectoryRef, SourceVariable, SourceFolder}; }
};

TFolderPlan PlanFolder(const std::string& folder, const std::string& projectFileText, const std::string& prefix,
                       const std::string& commandTemplate, bool wholeNames);

class THarvestFolder;

// What a successful folder leaves for its run: its fragment staged, or its check.
struct TFolderResult {
  std::optional<platform::StagedFile> Staged;
  std::optional<TFragmentCheck> Check;
};

// Where a folder's fragment lines go.
class TFragmentSink {
 public:
  virtual ~TFragmentSink() = default;
  // Before the first line, on the folder's thread.
  virtual void Open(const THarvestFolder&) {}
  // True when the sink reads the fragment file in place itself and finds a <Product> in it
  // (End then throws EProtectedFile); else the folder looks before the harvest.
  virtual bool FindsProduct() const { return false; }
  // The next line of the fragment.
  virtual void Line(std::string_view fragmentLine) = 0;
  // Install paths of the fragment as the stream notes them (with CollectPaths).
  virtual void Paths(std::vector<TInstallPath>) {}
  // The harvester has ended, before the folder's outcome is known. Throws EProtectedFile.
  virtual void End(const THarvestFolder&) {}
  // The harvest succeeded and the fragment is complete. Throws EFragmentWrite.
  virtual TFolderResult Complete(const THarvestFolder& folder) = 0;
  // What a failed folder's harvest wrote goes again (the destructor does the same).
  virtual void Drop() noexcept {}
};

// The fragment staged beside its file through a buffer of a fixed size (TFragmentWriter),
// for the run to commit.
class TStagedSink : public TFragmentSink {
 public:
  explicit TStagedSink(std::string fragmentPath) : fragmentPath_(std::move(fragmentPath)) {}
  void Line(std::string_view fragmentLine) override;
  TFolderResult Complete(const THarvestFolder& folder) override;
  void Drop() noexcept override { writer_.reset(); }

 private:
  std::string fragmentPath_;
  std::unique_ptr<TFragmentWriter> writer_;  // made with the first line
};

// The fragment compared with the file in place as its lines come (TStreamedCheck), the file
// read alongside: nothing is written, and neither fragment is held whole.
class TCheckSink : public TFragmentSink {
 public:
  void Open(const THarvestFolder& folder) override;
  bool FindsProduct() const override { return true; }
  void Line(std::string_view fragmentLine) override;
  void Paths(std::vector<TInstallPath> paths) override;
  void End(const THarvestFolder& folder) override;
  TFolderResult Complete(const THarvestFolder& folder) override;

 private:
  std::unique_ptr<TStreamedCheck> compare_;
  std::string encoded_;  // a line as its file would hold it
  std::optional<TFragmentCheck> check_;
};

// One folder's harvest (THarvestRun::Prepare): the markup of each complete line of the
// harvester's output is scanned once, its tags going to the failure detection and (when it
// follows the element tree) the folder's stream; the line is rewritten for the folder in
// place, and its fragment lines go to the sink; End takes how the harvester ended. The
// folder's ComponentRef lines stay here until THarvestRun::Complete (those of the front
// end's own rewriting go to the run's list at once). Nothing of the run is touched
// meanwhile, so a folder may be harvested on a thread of its own.
class THarvestFolder final : private TLineTarget {
 public:
  THarvestFolder(const THarvestFolder&) = delete;
  THarvestFolder& operator=(const THarvestFolder&) = delete;

  const TFolderPlan& Plan() const { return plan_; }
  const std::string& Folder() const { return plan_.Folder; }
  const std::string& Command() const { return plan_.Command; }
  const std::string& FragmentFile() const { return plan_.FragmentPath; }

  // A complete line of the harvester's output; newGuidText gives the GUIDs of the
  // rewriting (unused when the front end's own rewriting was passed in). Throws
  // EFragmentWrite.
  void Line(std::string_view line, const TGuidTextSource& newGuidText = {});
  std::size_t LineCount() const { return lines_; }
  // The harvester has ended: what the stream held back goes in, then a successful folder's
  // fragment is completed by its sink (true); a failed one is dropped and its failure
  // noted (false). Throws EFragmentWrite.
  bool End(const platform::ExitStatus& status, const TGuidTextSource& newGuidText = {});
  // In place of End, when the run stops with the folder under way: its ComponentRef lines
  // are taken out again; it is never completed.
  void Abandon();

  // A folder prepared to open itself (THarvestRun::Prepare with openInFolder): before the
  // first line, on the folder's own thread, reads what the folder needs from the fragment
  // file in place, in one pass (whether it holds a <Product>, the GUIDs to keep; a check's
  // sink reads it alongside the lines instead). Throws EProtectedFile for a <Product>.
  // Does nothing for a folder opened already.
  void Open();

  // For the sinks: the fragment file in place as read before the harvest (its GUIDs),
  // whether the GUIDs are kept, and whether a check compares GUID values (they are kept or
  // derived from the install paths).
  const TEarlierFragment& Earlier() const { return earlier_; }
  bool KeepGuids() const { return keepGuids_; }
  bool CompareGuids() const { return keepGuids_ || choices_.GuidNamespace.has_value(); }

 private:
  friend class THarvestRun;
  // refs: where the rewriting records the ComponentRef lines (own when null); rewrite: the
  // front end's rewriting of a line, recording into refs (RewriteTallowLine when empty).
  THarvestFolder(TFolderPlan plan, const TStreamChoices& choices, bool keepGuids, std::unique_ptr<TFragmentSink> sink,
                 TLineRewrite rewrite, std::vector<std::string>* refs);
  // The earlier fragment is known: the stream is made and the sink opened.
  void Begin(TEarlierFragment earlier);
  // The stream's target: a fragment line, rewritten for the folder in place when rewrite,
  // to the sink.
  void Put(std::string_view line, bool rewrite) override;
  void TakePaths();

  TFolderPlan plan_;
  TStreamChoices choices_;
  TEarlierFragment earlier_;
  bool keepGuids_;
  std::unique_ptr<TFragmentSink> sink_;
  TLineRewrite rewrite_;
  std::vector<std::string> ownRefs_;
  std::vector<std::string>* refs_;  // ownRefs_, or where the front end's rewriting records them
  std::size_t refsAtBegin_;
  std::unique_ptr<TFragmentStream> stream_;
  THarvestOutput output_;
  TMarkupScanner scanner_;
  const TGuidTextSource* newGuidText_ = nullptr;  // of the line under way
  std::size_t lines_ = 0;
  std::string text_;        // the line being rewritten
  bool completed_ = false;  // taken by the run
  bool opened_ = false;     // Begin has run
  std::optional<THarvestFailure> failure_;
  TFolderResult result_;
};
