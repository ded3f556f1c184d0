/*
 * Turns the harvester's output for one folder into fragment lines and hands them to a sink, which
 * either stages them or compares them with the file in place. Open or Begin must run first,
 * because Line and End both work through the stream that Begin makes. Each output line is scanned
 * once for its tags, then rewritten and passed on, and End or Abandon closes the folder.
 * ComponentRef lines gather in a list that may be shared, so a failed folder cuts it back to its
 * length at construction.
 */
#include "harvest/FolderHarvest.h"

#include "harvest/Claims.h"
#include "harvest/Fragment.h"
#include "harvest/Ids.h"
#include "harvest/Names.h"

TFolderPlan PlanFolder(const std::string& folder, const std::string& projectFileText, const std::string& prefix,
                       const std::string& commandTemplate, bool wholeNames) {
  TFolderPlan plan;
  plan.Folder = folder;
  plan.ProjectFileText = projectFileText;
  plan.CommandTemplate = commandTemplate;
  plan.BaseName = wholeNames ? FolderWholeName(folder) : FolderBaseName(folder);
  // The fragment's file name keeps BaseName as it is; with whole names the ids use a cleaned form,
  // so the two can differ.
  plan.IdName = wholeNames ? IdSafeNameWithoutDots(plan.BaseName) : plan.BaseName;
  plan.FragmentPath = FragmentPath(projectFileText, prefix, plan.BaseName);
  plan.GroupId = ComponentGroupId(prefix, plan.IdName);
  plan.Command = HarvestCommand(commandTemplate, folder);
  return plan;
}

void TStagedSink::Line(std::string_view fragmentLine) {
  if (!writer_) writer_ = std::make_unique<TFragmentWriter>(fragmentPath_);
  writer_->Line(fragmentLine);
}

TFolderResult TStagedSink::Complete(const THarvestFolder&) {
  // A harvest that gave no lines still needs a writer here, and its fragment then holds the
  // declaration alone.
  if (!writer_) writer_ = std::make_unique<TFragmentWriter>(fragmentPath_);
  TFolderResult result;
  result.Staged = writer_->Finish();
  writer_.reset();
  return result;
}

void TCheckSink::Open(const THarvestFolder& folder) {
  compare_ = std::make_unique<TStreamedCheck>(folder.FragmentFile());
  // TFragmentWriter writes the declaration itself, but a check has no writer. Without this line
  // each fragment line would be compared with the file's line before it.
  Line(FragmentDeclaration);
}

void TCheckSink::Line(std::string_view fragmentLine) {
  encoded_.clear();
  AppendFragmentLine(encoded_, fragmentLine);
  compare_->Line(encoded_);
}

void TCheckSink::Paths(std::vector<TInstallPath> paths) { compare_->Paths(std::move(paths)); }

void TCheckSink::End(const THarvestFolder& folder) {
  check_ = compare_->Finish(folder.CompareGuids());
  // Asked after Finish, which reads the rest of the earlier file and may meet the product there,
  // and before compare_ is released.
  const bool product = compare_->HoldsProduct();
  compare_.reset();
  if (product) ThrowProductFragment(folder.Folder(), folder.FragmentFile());
}

TFolderResult TCheckSink::Complete(const THarvestFolder&) {
  TFolderResult result;
  result.Check = std::move(check_);
  // Moving from an optional leaves it engaged, so it is emptied explicitly.
  check_.reset();
  return result;
}

// Members are initialised in the order the class declares them: refs_ must come after ownRefs_ and
// before refsAtBegin_, which reads its size. A list passed in with 5 entries is cut back to those
// 5 on failure.
THarvestFolder::THarvestFolder(TFolderPlan plan, const TStreamChoices& choices, bool keepGuids,
                               std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite,
                               std::vector<std::string>* refs)
    : plan_(std::move(plan)),
      choices_(choices),
      keepGuids_(keepGuids),
      sink_(std::move(sink)),
      rewrite_(std::move(rewrite)),
      refs_(refs ? refs : &ownRefs_),
      refsAtBegin_(refs_->size()) {
  output_.Begin(plan_.Folder);
}

void THarvestFolder::Open() {
  if (opened_) return;
  TEarlierFragment earlier;
  if (keepGuids_)  // the GUIDs, and whether it holds a <Product>, in one pass
    earlier = ReadEarlierGuids(plan_.FragmentPath, choices_.CollectPaths);
  else if (!sink_->FindsProduct())
    earlier.HoldsProduct = FileHoldsProduct(plan_.FragmentPath);
  if (earlier.HoldsProduct) ThrowProductFragment(plan_.Folder, plan_.FragmentPath);
  Begin(std::move(earlier));
}

void THarvestFolder::Begin(TEarlierFragment earlier) {
  // Stored before the stream is made, since the stream is given this member's address.
  earlier_ = std::move(earlier);
  stream_ = std::make_unique<TFragmentStream>(choices_, &earlier_, *refs_);
  opened_ = true;
  sink_->Open(*this);
}

void THarvestFolder::Abandon() {
  sink_->Drop();
  refs_->resize(refsAtBegin_);
}

void THarvestFolder::Put(std::string_view line, bool rewrite) {
  if (!rewrite) return sink_->Line(line);
  if (rewrite_) return sink_->Line(rewrite_(line));
  text_.assign(line);
  RewriteTallowLineInPlace(text_, plan_.ProjectFileText, plan_.IdName, *newGuidText_, *refs_, plan_.Choices());
  sink_->Line(text_);
}

void THarvestFolder::TakePaths() {
  if (choices_.CollectPaths) sink_->Paths(stream_->TakePaths());
}

namespace {

// The readers of a line's markup, given its tags by one scan: the failure detection, and
// the stream when it follows the element tree.
struct TLineReaders {
  THarvestOutput& output;
  TFragmentStream* stream;

  void StartTagOpened(TElement element, std::size_t at) {
    if (stream) stream->StartTagOpened(element, at);
  }
  void TagPart(TElement element, std::size_t from, std::size_t to) {
    if (stream) stream->TagPart(element, from, to);
  }
  void StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t end) {
    const TFileTagParts parts = NamedTagParts(element, tag);  // read once for both
    output.StartTagClosed(element, tag, parts, selfClosing, end);
    if (stream) stream->StartTagClosed(element, tag, parts, selfClosing, end);
  }
  void EndTag(TElement element, std::size_t begin, std::size_t end) {
    output.EndTag(element, begin, end);
    if (stream) stream->EndTag(element, begin, end);
  }
};

}  // namespace

void THarvestFolder::Line(std::string_view line, const TGuidTextSource& newGuidText) {
  ++lines_;
  // The default argument is a temporary that ends with the call, so the pointer is set anew by
  // each Line and End.
  newGuidText_ = &newGuidText;
  output_.Line(line);
  const bool follows = stream_->FollowsTree();
  // A stream that follows the tree gets the line first and its tags during the scan, and calls
  // back into Put itself; otherwise the whole line goes to Put below.
  if (follows) stream_->BeginLine(line, *this);
  TLineReaders readers{output_, follows ? stream_.get() : nullptr};
  scanner_.Scan(line, readers);
  output_.NameAtLineEnd(scanner_.NameAtEnd());
  if (follows) {
    stream_->EndLine();
    TakePaths();
    return;
  }
  Put(line, true);
}

bool THarvestFolder::End(const platform::ExitStatus& status, const TGuidTextSource& newGuidText) {
  newGuidText_ = &newGuidText;
  // The stream may still put lines and note paths here, so this comes before the sink's End and
  // the verdict.
  stream_->Finish(*this);
  TakePaths();
  sink_->End(*this);
  failure_ = output_.FailureFor(status, plan_.CommandTemplate);
  if (failure_) {
    sink_->Drop();
    refs_->resize(refsAtBegin_);
    return false;
  }
  result_ = sink_->Complete(*this);
  return true;
}
