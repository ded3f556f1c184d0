/*
 * Takes a list of folders through one harvest run and gathers what each yields. Start empties the
 * state of the previous run; PrepareFolder plans, checks and claims one folder and hands back an
 * object that harvests it; Complete then merges that folder's GUIDs, counts, references and staged
 * file into the run. Folders may be harvested side by side, but Complete must be called in list
 * order, because the first folder to claim an earlier GUID keeps it. Commit puts the staged
 * fragments in place together, and PutSummary reports from the merged state.
 */
#include "harvest/HarvestRun.h"

#include <iterator>
#include <system_error>

#include "harvest/Fragment.h"
#include "harvest/GuidEx.h"
#include "harvest/NameGuid.h"
#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/Files.h"
#include "platform/Links.h"
#include "platform/Paths.h"

// Folders that do not exist are skipped, so they neither cause a mismatch nor decide the result.
// Each parent is compared with the one before it, and the spelling of the last one is returned.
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
  // Reached when no listed folder exists. A fallback made of nothing but delimiters ends up empty.
  return std::string(fallback);
}

TLineChoices THarvestRun::LineChoices() const {
  return {options_.DirectoryRef, options_.SourceVariable, options_.SourceFolder};
}

// The run keeps a reference to the caller's vector, which must outlive it; Start empties that
// vector.
THarvestRun::THarvestRun(std::vector<std::string>& componentRefs, TGoal goal)
    : componentRefs_(componentRefs), goal_(goal) {}

THarvestRun::~THarvestRun() { Discard(); }

void THarvestRun::Start(bool includeUi, const THarvestOptions& options) {
  // Staged fragments of a run that was not committed go first, then the wait for files replaced by
  // the last commit, before any state is reset.
  Discard();
  FreeReplaced();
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
  // SkipsLinkUp adds to this list, so links must be looked at after Start or the summary loses
  // them.
  linksUp_.clear();
  claimedGuids_.clear();
  unreadable_.clear();
  prepared_ = completed_ = 0;
  keptGuids_ = changedGuids_ = newGuids_ = goneComponents_ = 0;
  // Cleared so that the next run looks its namespace up again, as the options or the project's
  // UpgradeCode may have changed.
  guidNamespace_.reset();
}

// A given text that does not parse is an error and never falls back to the project file, so a
// mistyped namespace cannot silently yield other GUIDs.
platform::Guid GuidNamespaceFor(const std::string& given, const std::string& projectFile) {
  if (!given.empty()) {
    if (const std::optional<platform::Guid> guid = ParseGuid(given)) return *guid;
    throw ENoGuidNamespace("The GUID namespace \"" + given + "\" is no GUID.");
  }
  std::string text;
  if (const std::error_code error = platform::ReadWholeFile(projectFile, text))
    throw ENoGuidNamespace("Cannot read the project file \"" + projectFile +
                           "\" for its UpgradeCode, which stable "
                           "ids need for their GUIDs: " +
                           error.message());
  const std::optional<std::string> code = ProductUpgradeCode(text);
  if (!code)
    throw ENoGuidNamespace("The project file \"" + projectFile +
                           "\" has no <Product> with an UpgradeCode, whose GUID names the components' GUIDs with "
                           "stable ids. Give the Product an UpgradeCode, or name a namespace GUID.");
  if (const std::optional<platform::Guid> guid = ParseGuid(*code)) return *guid;
  throw ENoGuidNamespace("The UpgradeCode \"" + *code + "\" of the project file \"" + projectFile +
                         "\" is no GUID, which stable ids need for the components' GUIDs. Write it as a GUID, or name "
                         "a namespace GUID.");
}

std::unique_ptr<THarvestFolder> THarvestRun::Prepare(const std::string& folder, const std::string& projectFileText,
                                                     const std::string& prefix, const std::string& commandTemplate,
                                                     std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite) {
  return PrepareFolder(folder, projectFileText, prefix, commandTemplate, std::move(sink), std::move(rewrite), false);
}

std::unique_ptr<THarvestFolder> THarvestRun::PrepareToOpen(const std::string& folder,
                                                           const std::string& projectFileText,
                                                           const std::string& prefix,
                                                           const std::string& commandTemplate) {
  return PrepareFolder(folder, projectFileText, prefix, commandTemplate, nullptr, {}, true);
}

std::unique_ptr<THarvestFolder> THarvestRun::PrepareFolder(
    const std::string& folder, const std::string& projectFileText, const std::string& prefix,
    const std::string& commandTemplate, std::unique_ptr<TFragmentSink> sink, TLineRewrite rewrite, bool openInFolder) {
  TFolderPlan plan = PlanFolder(folder, projectFileText, prefix, commandTemplate, options_.WholeNames);
  // Kept for Commit, which has no project path of its own; the last folder prepared decides it.
  projectFolder_ = ProjectFolder(projectFileText);
  if (Trimmed(plan.Command).empty()) throw EEmptyCommand();
  if (!options_.SourceVariable.empty() && !SameSourceFolder(SourceFolderOf(folder), options_.SourceFolder))
    throw ESourceFolder("The folder \"" + folder + "\" is not in the source folder \"" + options_.SourceFolder +
                        "\" that $(var." + options_.SourceVariable + ") stands for. Nothing was written for it.");
  // Looked up once and shared by the later folders of the run. When the lookup throws, the member
  // stays empty and the next folder tries again.
  if (options_.StableIds && !guidNamespace_)
    guidNamespace_ = GuidNamespaceFor(options_.GuidNamespace, Trimmed(projectFileText));
  plan.DirectoryRef = options_.DirectoryRef;
  plan.SourceVariable = options_.SourceVariable;
  plan.SourceFolder = options_.SourceFolder;
  RefuseProtectedFragment(folder, plan.FragmentPath, projectFileText, includeUi_, !openInFolder);
  const bool checking = goal_ == TGoal::kCheck;
  if (!checking) RefuseReadOnlyFragment(plan.FragmentPath);  // a check replaces nothing
  // Claimed after the checks above, so a folder they refuse leaves no claim that could clash with
  // a later one.
  claims_.Claim(plan.FragmentPath, folder, IdPrefix(plan.IdName), options_.WholeNames);

  TStreamChoices choices;
  choices.KeepGuids = options_.KeepGuids;
  // The choices point into the run, so the run must outlive the harvest of its folders, and Start
  // must not be called while one is under way.
  choices.Exclusions = &exclusions_;
  if (options_.ComponentGroups) choices.ComponentGroupId = plan.GroupId;
  choices.CollectPaths = checking;
  // With every folder before this one complete, the GUIDs they kept are known and stay as
  // they are while this one is harvested (the next are completed after it); otherwise
  // Complete settles them in the list's order.
  if (prepared_ == completed_) choices.ClaimedGuids = &claimedGuids_;
  ++prepared_;
  if (options_.StableIds) {
    choices.StableIds = true;
    choices.IdPrefixLength = IdPrefix(plan.IdName).size();
    choices.GuidNamespace = guidNamespace_;
  }
  if (!sink) {
    if (checking)
      sink = std::make_unique<TCheckSink>();
    else
      sink = std::make_unique<TStagedSink>(plan.FragmentPath);
  }
  // A front end's rewriting records its lines straight in the run's list; with none given, the
  // folder collects into a list of its own, which Complete merges.
  std::vector<std::string>* refs = rewrite ? &componentRefs_ : nullptr;
  // Copied because the plan is moved into the folder before the path is needed for reading the
  // earlier fragment.
  const std::string fragmentPath = plan.FragmentPath;
  std::unique_ptr<THarvestFolder> prepared(
      new THarvestFolder(std::move(plan), choices, options_.KeepGuids, std::move(sink), std::move(rewrite), refs));
  // The folder reads the file in place itself, or it is read now (the <Product> check is done).
  if (!openInFolder)
    prepared->Begin(options_.KeepGuids ? ReadEarlierGuids(fragmentPath, checking) : TEarlierFragment{});
  return prepared;
}

bool THarvestRun::Complete(THarvestFolder& folder) {
  // Counted for failed folders too, so every prepared folder must come back here; otherwise the
  // two counts stay apart and later folders are prepared without the claimed GUIDs.
  ++completed_;
  if (folder.failure_) {
    failures_.push_back(std::move(*folder.failure_));
    folder.failure_.reset();
    return false;
  }
  const TFolderPlan& plan = folder.Plan();
  const TFragmentStream& stream = *folder.stream_;
  // The folders before this one came first: a GUID one of them kept goes to none of its components.
  std::vector<std::string> taken;
  // If folders 1 and 2 both kept the same GUID, the insert for folder 1 succeeds and the one for
  // folder 2 fails, which puts the GUID in folder 2's taken list.
  for (const std::string& guid : stream.KeptGuidTexts())
    if (!claimedGuids_.insert(guid).second) taken.push_back(guid);
  // Must come before the staged file moves to the run, since it rewrites the file through the
  // folder's result.
  if (!taken.empty()) GiveNewGuids(folder.result_, plan.FragmentPath, taken);
  if (folder.result_.Staged) staged_.push_back(std::move(*folder.result_.Staged));
  folder.result_.Staged.reset();
  commands_.AddFragment(plan.FragmentPath);
  // Those components count as the stream counts a component whose earlier GUID it cannot
  // keep: changed, their place in the earlier fragment taken.
  keptGuids_ += stream.KeptGuids() - taken.size();
  changedGuids_ += stream.ChangedGuids() + taken.size();
  newGuids_ += stream.NewGuids();
  goneComponents_ += stream.GoneComponents();
  if (options_.KeepGuids && !folder.Earlier().Unreadable.empty())
    unreadable_.push_back({plan.FragmentPath, folder.Earlier().Unreadable});
  // In a list shared with the run, the lines of earlier folders stand before this position.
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
  // Swapping spares moving each line, but it is right only while the run's list is empty and the
  // folder's lines start at 0; otherwise they are appended.
  if (folder.refs_ != &componentRefs_ && componentRefs_.empty() && folder.refsAtBegin_ == 0) {
    componentRefs_.swap(*folder.refs_);  // the folder's own list, whole
  } else if (folder.refs_ != &componentRefs_) {
    componentRefs_.insert(componentRefs_.end(), std::make_move_iterator(folderRefs),
                          std::make_move_iterator(folder.refs_->end()));
    folder.refs_->clear();
  }
  return true;
}

void THarvestRun::GiveNewGuids(TFolderResult& result, const std::string& fragmentPath,
                               const std::vector<std::string>& taken) {
  // A check has no staged file to rewrite, so only its report changes. An outcome other than kSame
  // is left as it is.
  if (result.Check) {  // each would change
    result.Check->GuidChanges += taken.size();
    if (result.Check->Outcome == TFragmentCheck::TOutcome::kSame)
      result.Check->Outcome = TFragmentCheck::TOutcome::kGuidsOnly;
    return;
  }
  if (!result.Staged) return;
  // The staged fragment, read back with each of those GUIDs replaced: each stands in it
  // once, as the value of a component's Guid attribute.
  try {
    std::string bytes = result.Staged->Contents();
    for (const std::string& guid : taken) {
      const std::size_t at = bytes.find("Guid=\"" + guid + "\"");
      // The match starts at the attribute name, and Guid=" is 6 characters long, so the value
      // begins at at + 6.
      if (at != std::string::npos) bytes.replace(at + 6, guid.size(), NewGuidText());
    }
    // The replacement is written and finished before it takes the place of the first staged file,
    // so a failed write leaves result.Staged untouched.
    platform::StagedFile file(fragmentPath, platform::FileAccess::Everyone, platform::AtLink::Replace);
    file.Write(bytes);
    file.Finish();
    *result.Staged = std::move(file);
  } catch (const std::system_error& e) {
    throw EFragmentWrite("Cannot write the fragment file \"" + fragmentPath + "\": " + e.code().message());
  }
}

void THarvestRun::Commit() {
  // If this throws, the list is not cleared, and the fragments stay staged until Discard, which
  // Start and the destructor also call.
  CommitFragmentFiles(staged_, projectFolder_, &replacedRelease_);
  staged_.clear();
}

bool THarvestRun::SkipsLinkUp(const std::string& folder) {
  if (!platform::LinkLeadsUp(folder)) return false;
  // A target that cannot be had leaves the text after the arrow empty; the link is still skipped
  // and listed.
  linksUp_.push_back(folder + " -> " + platform::LinkTarget(folder).value_or(std::string()));
  return true;
}

void THarvestRun::Discard() noexcept { staged_.clear(); }

std::vector<std::string> THarvestRun::Summary(std::string_view projectFileText) const {
  std::vector<std::string> lines;
  // Each line is copied, as the views passed to the sink may refer to temporary strings.
  PutSummary(projectFileText, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void THarvestRun::PutSummary(std::string_view projectFileText, const TLineSink& sink) const {
  if (!linksUp_.empty()) {
    sink("<!-- These links lead back to the folder they stand in or above it, and were not harvested:");
    // The names stand inside an XML comment that is still open, hence CommentSafe around each.
    for (const std::string& link : linksUp_) sink("  " + CommentSafe(PrintableText(link)));
    sink("-->");
  }
  for (const std::string& line : FailureCommentLines(failures_)) sink(line);
  // Stays empty without KeepGuids. Otherwise it becomes one comment, such as "Component GUIDs: 12
  // kept, 1 changed, 2 new; components of the earlier fragments gone: 0", followed by any
  // unreadable fragments.
  std::string counts;
  if (options_.KeepGuids) {  // after the "-->" that closes the references
    counts = "<!-- Component GUIDs: " + std::to_string(keptGuids_) + " kept, " + std::to_string(changedGuids_) +
             " changed, " + std::to_string(newGuids_) +
             " new; components of the earlier fragments gone: " + std::to_string(goneComponents_);
    for (const TUnreadableEarlier& earlier : unreadable_)
      counts += "; " + CommentSafe(PrintableText(earlier.FragmentFile)) + " could not be read (" +
                CommentSafe(earlier.Reason) + "), its components got new GUIDs";
    counts += " -->";
  }
  PutSummaryLines(options_.ComponentGroups ? groupRefs_ : componentRefs_, commands_, projectFileText, sink, counts);
}

std::string UnreadableEarlierText(const TUnreadableEarlier& earlier) {
  return "the earlier fragment \"" + PrintableText(earlier.FragmentFile) + "\" could not be read: " + earlier.Reason +
         "; its components get new GUIDs";
}
