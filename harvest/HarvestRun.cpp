#include "harvest/HarvestRun.h"

#include "harvest/Fragment.h"
#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/Links.h"
#include "platform/Paths.h"

std::string CommonSourceFolder(const std::vector<std::string>& folders, std::string_view fallback) {
  std::optional<std::string> common;
  for (const std::string& folder : folders) {
    if (!IsExistingFolder(folder)) continue;
    std::string parent = SourceFolderOf(folder);
    if (common && !SameSourceFolder(*common, parent))
      throw ESourceFolder("The folders of a run with a source variable must lie in one source folder: \"" + *common +
                          "\" and \"" + parent + "\" differ.");
    common = std::move(parent);
  }
  if (common) return *common;
  while (!fallback.empty() && platform::IsPathSplitChar(fallback.back())) fallback.remove_suffix(1);
  return std::string(fallback);
}

TLineChoices THarvestRun::LineChoices() const {
  return {options_.DirectoryRef, options_.SourceVariable, options_.SourceFolder};
}

THarvestRun::THarvestRun(std::vector<std::string>& componentRefs, TGoal goal)
    : componentRefs_(componentRefs), goal_(goal) {}

THarvestRun::~THarvestRun() { Discard(); }

void THarvestRun::Start(bool includeUi, const THarvestOptions& options) {
  Discard();
  includeUi_ = includeUi;
  options_ = options;
  exclusions_ = TExcludePatterns(options.Exclusions);
  componentRefs_.clear();
  commands_.Start(includeUi, options.SourceVariable.empty()
                                 ? std::string()
                                 : SourceDefinition(options.SourceVariable, options.SourceFolder));
  claims_.Clear();
  failures_.clear();
  groupRefs_.clear();
  checks_.clear();
  linksUp_.clear();
  keptGuids_ = changedGuids_ = newGuids_ = goneComponents_ = 0;
}

std::unique_ptr<THarvestFolder> THarvestRun::Prepare(const std::string& folder, const std::string& projectFileText,
                                                     const std::string& prefix, const std::string& commandTemplate,
                                                     std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite) {
  TFolderPlan plan = PlanFolder(folder, projectFileText, prefix, commandTemplate, options_.WholeNames);
  projectFolder_ = ProjectFolder(projectFileText);
  if (Trimmed(plan.Command).empty()) throw EEmptyCommand();
  if (!options_.SourceVariable.empty() && !SameSourceFolder(SourceFolderOf(folder), options_.SourceFolder))
    throw ESourceFolder("The folder \"" + folder + "\" is not in the source folder \"" + options_.SourceFolder +
                        "\" that $(var." + options_.SourceVariable + ") stands for. Nothing was written for it.");
  plan.DirectoryRef = options_.DirectoryRef;
  plan.SourceVariable = options_.SourceVariable;
  plan.SourceFolder = options_.SourceFolder;
  RefuseProtectedFragment(folder, plan.FragmentPath, projectFileText, includeUi_);
  const bool checking = goal_ == TGoal::kCheck;
  if (!checking) RefuseReadOnlyFragment(plan.FragmentPath);  // a check replaces nothing
  claims_.Claim(plan.FragmentPath, folder, IdPrefix(plan.IdName), options_.WholeNames);

  TEarlierFragment earlier;
  if (options_.KeepGuids || checking) earlier = ReadEarlierFragment(plan.FragmentPath, checking);
  TStreamChoices choices;
  choices.KeepGuids = options_.KeepGuids;
  choices.Exclusions = &exclusions_;
  if (options_.ComponentGroups) choices.ComponentGroupId = plan.GroupId;
  choices.CollectPaths = checking;
  if (!sink) {
    if (checking)
      sink = std::make_unique<TCheckSink>();
    else
      sink = std::make_unique<TStagedSink>(plan.FragmentPath);
  }
  std::vector<std::string>* refs = rewrite ? &componentRefs_ : nullptr;
  return std::unique_ptr<THarvestFolder>(new THarvestFolder(
      std::move(plan), std::move(earlier), choices, options_.KeepGuids, std::move(sink), std::move(rewrite), refs));
}

bool THarvestRun::Complete(THarvestFolder& folder) {
  if (folder.failure_) {
    failures_.push_back(std::move(*folder.failure_));
    folder.failure_.reset();
    return false;
  }
  const TFolderPlan& plan = folder.Plan();
  if (folder.result_.Staged) staged_.push_back(std::move(*folder.result_.Staged));
  folder.result_.Staged.reset();
  commands_.AddFragment(plan.FragmentPath);
  const TFragmentStream& stream = *folder.stream_;
  keptGuids_ += stream.KeptGuids();
  changedGuids_ += stream.ChangedGuids();
  newGuids_ += stream.NewGuids();
  goneComponents_ += stream.GoneComponents();
  const auto folderRefs = folder.refs_->begin() + static_cast<std::ptrdiff_t>(folder.refsAtBegin_);
  if (options_.ComponentGroups) {
    if (stream.WroteComponentGroup())
      groupRefs_.push_back("      <ComponentGroupRef Id=\"" + plan.GroupId + "\" />");
    else  // output without a </Fragment> to hold the group: its components are listed instead
      groupRefs_.insert(groupRefs_.end(), folderRefs, folder.refs_->end());
  }
  if (folder.result_.Check) {
    folder.result_.Check->Folder = plan.Folder;
    folder.result_.Check->FragmentFile = plan.FragmentPath;
    folder.result_.Check->Changed = stream.ChangedComponents();
    checks_.push_back(std::move(*folder.result_.Check));
    folder.result_.Check.reset();
  }
  if (folder.refs_ != &componentRefs_) {
    componentRefs_.insert(componentRefs_.end(), std::make_move_iterator(folderRefs),
                          std::make_move_iterator(folder.refs_->end()));
    folder.refs_->clear();
  }
  return true;
}

void THarvestRun::Commit() {
  CommitFragmentFiles(staged_, projectFolder_);
  staged_.clear();
}

bool THarvestRun::SkipsLinkUp(const std::string& folder) {
  if (!platform::LinkLeadsUp(folder)) return false;
  linksUp_.push_back(folder + " -> " + platform::LinkTarget(folder).value_or(std::string()));
  return true;
}

void THarvestRun::Discard() noexcept { staged_.clear(); }

std::vector<std::string> THarvestRun::Summary(std::string_view projectFileText) const {
  std::vector<std::string> lines;
  if (!linksUp_.empty()) {
    lines.emplace_back("<!-- These links lead back to the folder they stand in or above it, and were not harvested:");
    for (const std::string& link : linksUp_) lines.push_back("  " + CommentSafe(PrintableText(link)));
    lines.emplace_back("-->");
  }
  const std::vector<std::string> failed = FailureCommentLines(failures_);
  lines.insert(lines.end(), failed.begin(), failed.end());
  const std::vector<std::string>& refs = options_.ComponentGroups ? groupRefs_ : componentRefs_;
  std::vector<std::string> summary = SummaryLines(refs, commands_, projectFileText);
  if (options_.KeepGuids)  // after the "-->" that closes the references
    summary.insert(summary.begin() + static_cast<std::ptrdiff_t>(refs.size() + 2),
                   "<!-- Component GUIDs: " + std::to_string(keptGuids_) + " kept, " + std::to_string(changedGuids_) +
                       " changed, " + std::to_string(newGuids_) +
                       " new; components of the earlier fragments gone: " + std::to_string(goneComponents_) + " -->");
  lines.insert(lines.end(), summary.begin(), summary.end());
  return lines;
}
