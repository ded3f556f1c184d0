#include "harvest/FolderHarvest.h"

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
  if (!writer_) writer_ = std::make_unique<TFragmentWriter>(fragmentPath_);
  TFolderResult result;
  result.Staged = writer_->Finish();
  writer_.reset();
  return result;
}

TCheckSink::TCheckSink() { AppendFragmentLine(bytes_, FragmentDeclaration); }

void TCheckSink::Line(std::string_view fragmentLine) { AppendFragmentLine(bytes_, fragmentLine); }

TFolderResult TCheckSink::Complete(const THarvestFolder& folder) {
  TFolderResult result;
  result.Check = CheckFragment(folder.Earlier(), bytes_, folder.Paths(), folder.KeepGuids());
  bytes_.clear();
  return result;
}

THarvestFolder::THarvestFolder(TFolderPlan plan, TEarlierFragment earlier, const TStreamChoices& choices,
                               bool keepGuids, std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite,
                               std::vector<std::string>* refs)
    : plan_(std::move(plan)),
      earlier_(std::move(earlier)),
      keepGuids_(keepGuids),
      sink_(std::move(sink)),
      rewrite_(std::move(rewrite)),
      refs_(refs ? refs : &ownRefs_),
      refsAtBegin_(refs_->size()),
      stream_(std::make_unique<TFragmentStream>(choices, &earlier_, *refs_)) {
  output_.Begin(plan_.Folder);
}

void THarvestFolder::Abandon() {
  sink_->Drop();
  refs_->resize(refsAtBegin_);
}

const std::vector<TInstallPath>& THarvestFolder::Paths() const { return stream_->Paths(); }

const std::string& THarvestFolder::Rewritten(std::string_view line, const TGuidTextSource& newGuidText) {
  if (rewrite_) {
    text_ = rewrite_(line);
  } else {
    text_.assign(line);
    RewriteTallowLineInPlace(text_, plan_.ProjectFileText, plan_.IdName, newGuidText, *refs_, plan_.Choices());
  }
  return text_;
}

void THarvestFolder::Emit(const std::vector<std::string>& fragmentLines) {
  for (const std::string& piece : fragmentLines) sink_->Line(piece);
}

void THarvestFolder::Line(std::string_view line, const TGuidTextSource& newGuidText) {
  ++lines_;
  output_.Observe(line);
  if (!stream_->FollowsTree()) {
    sink_->Line(Rewritten(line, newGuidText));
    return;
  }
  out_.clear();
  stream_->Line(
      line, [&](std::string_view piece) { return Rewritten(piece, newGuidText); }, out_);
  Emit(out_);
}

bool THarvestFolder::End(const platform::ExitStatus& status, const TGuidTextSource& newGuidText) {
  out_.clear();
  stream_->Finish([&](std::string_view piece) { return Rewritten(piece, newGuidText); }, out_);
  Emit(out_);
  failure_ = output_.FailureFor(status, plan_.CommandTemplate);
  if (failure_) {
    sink_->Drop();
    refs_->resize(refsAtBegin_);
    return false;
  }
  result_ = sink_->Complete(*this);
  return true;
}
