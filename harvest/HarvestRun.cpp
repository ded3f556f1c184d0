#include "harvest/HarvestRun.h"

#include "harvest/Fragment.h"

THarvestRun::THarvestRun(std::vector<std::string>& componentRefs, TWrite write)
    : componentRefs_(componentRefs), write_(write) {}

THarvestRun::~THarvestRun() { Discard(); }

void THarvestRun::Start(bool includeUi, const THarvestOptions& options) {
  Discard();
  includeUi_ = includeUi;
  options_ = options;
  wholeNames_ = options.WholeNames;
  exclusions_ = TExcludePatterns(options.Exclusions);
  componentRefs_.clear();
  commands_.Start(includeUi);
  claims_.Clear();
  failures_.clear();
  groupRefs_.clear();
  checks_.clear();
  keptGuids_ = newGuids_ = goneComponents_ = 0;
  stream_.reset();
}

std::string THarvestRun::BeginFolder(const std::string& folder, const std::string& projectFileText,
                                     const std::string& prefix, const std::string& commandTemplate) {
  folder_ = folder;
  projectFileText_ = projectFileText;
  commandTemplate_ = commandTemplate;
  baseName_ = wholeNames_ ? FolderWholeName(folder) : FolderBaseName(folder);
  idName_ = wholeNames_ ? IdSafeWholeName(baseName_) : baseName_;
  fragmentPath_ = FragmentPath(projectFileText, prefix, baseName_);
  groupId_ = ComponentGroupId(prefix, idName_);
  refsAtBegin_ = componentRefs_.size();
  output_.Begin(folder);
  stream_.reset();
  earlier_ = {};

  const std::string command = HarvestCommand(commandTemplate, folder);
  if (Trimmed(command).empty()) throw EEmptyCommand();
  RefuseProtectedFragment(folder, fragmentPath_, projectFileText, includeUi_);
  const bool checking = write_ == TWrite::kCheck;
  if (!checking) RefuseReadOnlyFragment(fragmentPath_);  // a check replaces nothing
  claims_.Claim(fragmentPath_, folder, IdPrefix(idName_), wholeNames_);

  if (options_.KeepGuids || checking) earlier_ = ReadEarlierFragment(fragmentPath_, checking);
  stream_ = NewStream(earlier_, componentRefs_);
  return command;
}

std::unique_ptr<TFragmentStream> THarvestRun::NewStream(const TEarlierFragment& earlier,
                                                        const std::vector<std::string>& refs) const {
  TStreamChoices choices;
  choices.KeepGuids = options_.KeepGuids;
  choices.Exclusions = &exclusions_;
  if (options_.ComponentGroups) choices.ComponentGroupId = groupId_;
  choices.CollectPaths = write_ == TWrite::kCheck;
  return std::make_unique<TFragmentStream>(choices, &earlier, refs);
}

void THarvestRun::AddFolderResults(const TFragmentStream* stream, std::optional<TFragmentCheck> check,
                                   const std::vector<std::string>& folderRefs, const std::string& folder,
                                   const std::string& fragmentPath, const std::string& groupId) {
  if (stream) {
    keptGuids_ += stream->KeptGuids();
    newGuids_ += stream->NewGuids();
    goneComponents_ += stream->GoneComponents();
  }
  if (options_.ComponentGroups) {
    if (stream && stream->WroteComponentGroup())
      groupRefs_.push_back("      <ComponentGroupRef Id=\"" + groupId + "\" />");
    else  // output without a </Fragment> to hold the group: its components are listed instead
      groupRefs_.insert(groupRefs_.end(), folderRefs.begin(), folderRefs.end());
  }
  if (check) {
    check->Folder = folder;
    check->FragmentFile = fragmentPath;
    checks_.push_back(std::move(*check));
  }
}

void THarvestRun::Observe(std::string_view line) { output_.Observe(line); }

TLineRewrite THarvestRun::TallowRewrite(const TGuidTextSource& newGuidText) {
  return [this, &newGuidText](std::string_view line) {
    return RewriteTallowLine(line, projectFileText_, idName_, newGuidText, componentRefs_);
  };
}

void THarvestRun::Rewrite(std::string_view line, const TLineRewrite& rewrite, std::vector<std::string>& fragment) {
  Observe(line);
  if (stream_)
    stream_->Line(line, rewrite, fragment);
  else
    fragment.push_back(rewrite(line));
}

void THarvestRun::Line(std::string_view line, const TGuidTextSource& newGuidText, std::vector<std::string>& fragment) {
  Rewrite(line, TallowRewrite(newGuidText), fragment);
}

void THarvestRun::FinishLines(const TLineRewrite& rewrite, std::vector<std::string>& fragment) {
  if (stream_) stream_->Finish(rewrite, fragment);
}

void THarvestRun::FinishLines(const TGuidTextSource& newGuidText, std::vector<std::string>& fragment) {
  FinishLines(TallowRewrite(newGuidText), fragment);
}

bool THarvestRun::EndFolder(const platform::ExitStatus& status, const std::vector<std::string>& fragmentLines) {
  const std::unique_ptr<TFragmentStream> stream = std::move(stream_);
  if (std::optional<THarvestFailure> failure = output_.FailureFor(status, commandTemplate_)) {
    componentRefs_.resize(refsAtBegin_);
    failures_.push_back(std::move(*failure));
    return false;
  }
  std::optional<TFragmentCheck> check;
  if (write_ == TWrite::kCheck)
    check = CheckFragment(earlier_, EncodeFragment(fragmentLines),
                          stream ? stream->Paths() : std::vector<TInstallPath>{}, options_.KeepGuids);
  else if (write_ == TWrite::kStaged)
    staged_.push_back(StageFragmentFile(fragmentPath_, fragmentLines));
  else
    WriteFragmentFile(fragmentPath_, fragmentLines);
  commands_.AddFragment(fragmentPath_);
  const std::vector<std::string> folderRefs(componentRefs_.begin() + static_cast<std::ptrdiff_t>(refsAtBegin_),
                                            componentRefs_.end());
  AddFolderResults(stream.get(), std::move(check), folderRefs, folder_, fragmentPath_, groupId_);
  earlier_ = {};
  return true;
}

void THarvestRun::AbandonFolder() {
  componentRefs_.resize(refsAtBegin_);
  stream_.reset();
}

std::unique_ptr<THarvestFolder> THarvestRun::Prepare(const std::string& folder, const std::string& projectFileText,
                                                     const std::string& prefix, const std::string& commandTemplate) {
  std::unique_ptr<THarvestFolder> prepared(new THarvestFolder);
  prepared->command_ = BeginFolder(folder, projectFileText, prefix, commandTemplate);
  prepared->folder_ = folder_;
  prepared->idName_ = idName_;
  prepared->fragmentPath_ = fragmentPath_;
  prepared->projectFileText_ = projectFileText_;
  prepared->commandTemplate_ = commandTemplate_;
  prepared->output_.Begin(folder_);
  prepared->groupId_ = groupId_;
  prepared->checking_ = write_ == TWrite::kCheck;
  prepared->keepGuids_ = options_.KeepGuids;
  prepared->earlier_ = std::move(earlier_);
  earlier_ = {};
  stream_.reset();
  prepared->stream_ = NewStream(prepared->earlier_, prepared->componentRefs_);
  if (prepared->checking_) AppendFragmentLine(prepared->checkBytes_, FragmentDeclaration);
  return prepared;
}

bool THarvestRun::Complete(THarvestFolder& folder) {
  if (folder.failure_) {
    failures_.push_back(std::move(*folder.failure_));
    folder.failure_.reset();
    return false;
  }
  if (folder.staged_) staged_.push_back(std::move(*folder.staged_));
  folder.staged_.reset();
  commands_.AddFragment(folder.fragmentPath_);
  AddFolderResults(folder.stream_.get(), std::move(folder.check_), folder.componentRefs_, folder.folder_,
                   folder.fragmentPath_, folder.groupId_);
  folder.stream_.reset();
  componentRefs_.insert(componentRefs_.end(), std::make_move_iterator(folder.componentRefs_.begin()),
                        std::make_move_iterator(folder.componentRefs_.end()));
  folder.componentRefs_.clear();
  return true;
}

void THarvestFolder::Line(std::string_view line, const TGuidTextSource& newGuidText) {
  ++lines_;
  output_.Observe(line);
  if (stream_ && stream_->Follows()) {
    out_.clear();
    stream_->Line(line, Rewrite(newGuidText), out_);
    for (const std::string& piece : out_) Emit(piece);
    return;
  }
  text_.assign(line);
  RewriteTallowLineInPlace(text_, projectFileText_, idName_, newGuidText, componentRefs_);
  Emit(text_);
}

void THarvestFolder::Emit(std::string_view fragmentLine) {
  if (checking_) {
    AppendFragmentLine(checkBytes_, fragmentLine);
    return;
  }
  if (!writer_) writer_ = std::make_unique<TFragmentWriter>(fragmentPath_);
  writer_->Line(fragmentLine);
}

TLineRewrite THarvestFolder::Rewrite(const TGuidTextSource& newGuidText) {
  return [this, &newGuidText](std::string_view line) {
    text_.assign(line);
    RewriteTallowLineInPlace(text_, projectFileText_, idName_, newGuidText, componentRefs_);
    return text_;
  };
}

bool THarvestFolder::End(const platform::ExitStatus& status, const TGuidTextSource& newGuidText) {
  if (stream_) {
    out_.clear();
    stream_->Finish(Rewrite(newGuidText), out_);
    for (const std::string& piece : out_) Emit(piece);
  }
  failure_ = output_.FailureFor(status, commandTemplate_);
  if (failure_) {
    writer_.reset();  // the staged file goes
    componentRefs_.clear();
    return false;
  }
  if (checking_) {
    check_ = CheckFragment(earlier_, checkBytes_, stream_ ? stream_->Paths() : std::vector<TInstallPath>{}, keepGuids_);
    checkBytes_.clear();
    return true;
  }
  if (!writer_) writer_ = std::make_unique<TFragmentWriter>(fragmentPath_);
  staged_ = writer_->Finish();
  writer_.reset();
  return true;
}

void THarvestRun::Commit() {
  for (platform::StagedFile& file : staged_) CommitFragmentFile(file);
  staged_.clear();
}

void THarvestRun::Discard() noexcept { staged_.clear(); }

std::vector<std::string> THarvestRun::Summary(std::string_view projectFileText) const {
  std::vector<std::string> lines = FailureCommentLines(failures_);
  const std::vector<std::string>& refs = options_.ComponentGroups ? groupRefs_ : componentRefs_;
  std::vector<std::string> summary = SummaryLines(refs, commands_, projectFileText);
  if (options_.KeepGuids)  // after the "-->" that closes the references
    summary.insert(summary.begin() + static_cast<std::ptrdiff_t>(refs.size() + 2),
                   "<!-- Component GUIDs: " + std::to_string(keptGuids_) + " kept, " + std::to_string(newGuids_) +
                       " new; components of the earlier fragments gone: " + std::to_string(goneComponents_) + " -->");
  lines.insert(lines.end(), summary.begin(), summary.end());
  return lines;
}
