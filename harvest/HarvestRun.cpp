#include "harvest/HarvestRun.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "harvest/Fragment.h"
#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

using platform::DriveDelim;
using platform::HasDriveDelim;
using platform::LastPathSplit;
using platform::PathDelim;

// The text up to and including the last delimiter ("" when there is none).
std::string_view FolderPartWithDelim(std::string_view path) {
  const std::size_t split = LastPathSplit(path);
  return split == std::string_view::npos ? std::string_view{} : path.substr(0, split + 1);
}

// The text after the last delimiter.
std::string_view NamePart(std::string_view path) {
  const std::size_t split = LastPathSplit(path);
  return split == std::string_view::npos ? path : path.substr(split + 1);
}

// The name with its extension (from the last dot of its name part on) replaced.
std::string WithExtension(std::string_view name, std::string_view extension) {
  const std::size_t nameStart = name.size() - NamePart(name).size();
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos || dot < nameStart ? name.size() : dot;
  return std::string(name.substr(0, stem)).append(extension);
}

// A file name as it stands in a command prompt's batch line.
std::string CommandFileName(std::string_view name) {
  constexpr std::string_view needsQuotes = " &()[]{}^=;!'+,`~";
  if (name.find_first_of(needsQuotes) == std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsTagEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// True when the text holds the start tag of the element: "<Name" and a blank, ">" or "/".
bool HoldsElement(std::string_view text, std::string_view opening, bool atEndCounts) {
  for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at + 1)) {
    const std::size_t after = at + opening.size();
    if (after == text.size() ? atEndCounts : IsTagEnd(text[after])) return true;
  }
  return false;
}

// True when the existing file holds a <Product> element: a project's main source.
bool FileHoldsProduct(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return false;  // a FIFO would block the read
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr std::string_view opening = "<Product";
  std::string window;
  std::vector<char> buffer(1 << 16);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    window.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (HoldsElement(window, opening, false)) return true;
    window.erase(0, window.size() > opening.size() ? window.size() - opening.size() : 0);
  }
  return HoldsElement(window, opening, true);
}

// The same file: the same text after normalising, or another name of one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
  std::error_code ignored;
  return fs::equivalent(a, b, ignored);
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The value of the attribute (name="value") on the line, as it stands; false without one.
bool AttributeValue(std::string_view line, std::string_view name, std::string_view& value) {
  for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    const std::size_t open = at + name.size();
    if (at == 0 || (line[at - 1] != ' ' && line[at - 1] != '\t') || line.substr(open, 2) != "=\"") continue;
    const std::size_t close = line.find('"', open + 2);
    if (close == std::string_view::npos) return false;
    value = line.substr(open + 2, close - open - 2);
    return true;
  }
  return false;
}

// A line of output as the failure report keeps it: its first 1000 bytes.
std::string FailureOutputLine(std::string_view line) {
  constexpr std::size_t kept = 1000;
  return line.size() <= kept ? std::string(line) : std::string(line.substr(0, kept)) + "...";
}

bool IsSelfClosing(std::string_view line) {
  while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
  return line.ends_with("/>");
}

}  // namespace

std::string CommentSafe(std::string_view line) {
  std::string text(line);
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) text.replace(at, 2, "- -");
  if (!text.empty() && text.back() == '-') text += ' ';
  return text;
}

EEmptyCommand::EEmptyCommand()
    : std::runtime_error(
          "The command to run tallow is empty. Enter the tallow command line, with \"[each_above_path]\" where the "
          "folder goes, or click \"Find Directories\" to get the default command back.") {}

bool TemplateQuotesFolder(std::string_view commandTemplate) {
  const std::size_t at = commandTemplate.find(FolderPlaceholder);
  if (at == std::string_view::npos) return false;
  bool inQuotes = false;
  for (std::size_t i = 0; i < at; ++i)
    if (commandTemplate[i] == '"') inQuotes = !inQuotes;
  return inQuotes;
}

std::string ProjectWorkingFolder(std::string_view projectFileText) {
  std::string_view folder = FolderPartWithDelim(projectFileText);
  const std::size_t last = folder.size() - 1;
  const bool keepDelim = folder.empty() || folder[last] != PathDelim || last == 0 || folder[last - 1] == PathDelim ||
                         (HasDriveDelim && folder[last - 1] == DriveDelim);
  if (!keepDelim) folder.remove_suffix(1);
  return std::string(folder);
}

std::string ProjectFolder(std::string_view projectFileText) {
  std::string result = Trimmed(FolderPartWithDelim(projectFileText));
  if (result.empty() || result.back() != PathDelim) result += PathDelim;
  return result;
}

std::string FolderBaseName(std::string_view folder) {
  const std::string_view name = NamePart(folder);
  return std::string(name.substr(0, name.rfind('.')));
}

std::string FolderWholeName(std::string_view folder) { return std::string(NamePart(folder)); }

std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder) {
  const std::size_t redirect = commandTemplate.find('>');
  if (redirect != std::string_view::npos && redirect > 0) commandTemplate = commandTemplate.substr(0, redirect);

  // Backslashes wait until the next other character tells what they mean: before a double
  // quote, literal ones are doubled and the template's own run before its quote is kept.
  std::string command;
  command.reserve(commandTemplate.size() + folder.size());
  std::size_t literal = 0;      // backslashes that stand for themselves
  std::size_t templateRun = 0;  // the template's backslashes just before this point of it
  const auto put = [&](char c, bool fromFolder) {
    if (c == '\\') {
      ++(fromFolder ? literal : templateRun);
      return;
    }
    if (c == '"' && fromFolder) {
      command.append(2 * (literal + templateRun) + 1, '\\');
    } else if (c == '"') {
      command.append(2 * literal + templateRun, '\\');
    } else {
      command.append(literal + templateRun, '\\');
    }
    command += c;
    literal = templateRun = 0;
  };
  for (std::size_t i = 0; i < commandTemplate.size();) {
    if (commandTemplate.substr(i).starts_with(FolderPlaceholder)) {
      literal += templateRun;  // not before a quote of the template: they stand for themselves
      templateRun = 0;
      for (const char c : folder) put(c, true);
      i += FolderPlaceholder.size();
    } else {
      put(commandTemplate[i++], false);
    }
  }
  command.append(literal + templateRun, '\\');
  return command;
}

bool IsExistingFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName) {
  return ProjectFolder(projectFileText).append(prefix).append(baseName).append(".wxs");
}

void THarvestCommands::Start(bool includeUi) {
  CandleCommand = "candle.exe ";
  LightCommand = "light.exe -out Install.msi ";
  if (includeUi) {
    CandleCommand += "UI.wxs ";
    LightCommand += "UI.wixobj ";
  }
}

void THarvestCommands::AddFragment(std::string_view fragmentPath) {
  const std::string name = StripFolderPart(fragmentPath);
  CandleCommand += CommandFileName(name) + " ";
  LightCommand += CommandFileName(WithExtension(name, ".wixobj")) + " ";
}

std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText) {
  const std::string_view projectName = NamePart(projectFileText);
  std::vector<std::string> lines;
  lines.reserve(componentRefs.size() + 13);
  lines.emplace_back("<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  lines.insert(lines.end(), componentRefs.begin(), componentRefs.end());
  lines.emplace_back("-->");
  lines.emplace_back(" ");
  lines.emplace_back("<!-- Your new Candle/Light command batch should include -->");
  lines.emplace_back("<!--");
  lines.emplace_back("path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset");
  lines.emplace_back(" ");
  lines.emplace_back("cd " + std::string(FolderPartWithDelim(projectFileText)));
  lines.emplace_back(" ");
  lines.emplace_back(commands.CandleCommand + " " + CommandFileName(projectName));
  lines.emplace_back(" ");
  lines.emplace_back(commands.LightCommand + " " + CommandFileName(WithExtension(projectName, ".wixobj")));
  lines.emplace_back("-->");
  return lines;
}

std::string CompletionMessage(std::size_t componentCount, bool keptGuids) {
  return "The \"Quarnel Tallow\" process has completed with " + std::to_string(componentCount) +
         " Components discovered.\r\n"
         "Review the bottom memo field for any Components you need to add to your Project.\r\n"
         "The commands to build a batch file to regenerate the project are below the Components List.\r\n" +
         (keptGuids ? "You can run this process again and again: components found before keep their GUIDs."
                    : "You can run this process again and again, but remember your GUIDs will update each time.");
}

std::string ComponentGroupId(std::string_view prefix, std::string_view baseName) {
  return ShortId(IdSafeName(std::string(prefix).append(IdSafeName(baseName))));
}

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder) {
  ClaimFor(fragmentPath, folder, std::nullopt, true);
}

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder, const std::string& idPrefix,
                            bool wholeNames) {
  ClaimFor(fragmentPath, folder, idPrefix, wholeNames);
}

void TFragmentClaims::ClaimFor(const std::string& fragmentPath, const std::string& folder,
                               const std::optional<std::string>& idPrefix, bool wholeNames) {
  for (const Claimed& earlier : claims_) {
    std::error_code ignored;
    if (earlier.path == fragmentPath || std::filesystem::equivalent(earlier.path, fragmentPath, ignored))
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                               "\" would both be harvested into the fragment file \"" + fragmentPath + "\".",
                           !wholeNames && FolderWholeName(earlier.folder) != FolderWholeName(folder));
  }
  for (const Claimed& earlier : claims_)
    if (idPrefix && earlier.idPrefix == idPrefix)
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                           "\" would both give their ids the prefix \"" + *idPrefix + "\" (in \"" + earlier.path +
                           "\" and \"" + fragmentPath +
                           "\"), so an installer with both fragments would hold the same ids twice. Rename one of "
                           "the folders.");
  claims_.push_back({fragmentPath, folder, idPrefix});
}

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
  const auto refuse = [&](const std::string& what) {
    throw EProtectedFile("The folder \"" + folder + "\" would be harvested into \"" + fragmentPath_ + "\", " + what +
                         ". Nothing was written for it: choose another fragment prefix.");
  };
  const std::string projectFile = Trimmed(projectFileText);
  if (SameFile(fragmentPath_, projectFile)) refuse("which is the project file");
  if (includeUi_ && SameFile(fragmentPath_, ProjectFolder(projectFileText) + "UI.wxs"))
    refuse("which is the UI.wxs that the candle and light lines include");
  if (FileHoldsProduct(fragmentPath_)) refuse("which holds a <Product> element (a project's main source)");
  std::error_code ignored;
  if (std::filesystem::is_directory(fragmentPath_, ignored))
    throw EFragmentWrite("Cannot write the fragment file \"" + fragmentPath_ +
                         "\": " + std::make_error_code(std::errc::is_a_directory).message());
  claims_.Claim(fragmentPath_, folder, IdPrefix(idName_), wholeNames_);

  const bool checking = write_ == TWrite::kCheck;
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

void THarvestOutput::Begin(const std::string& folder) {
  folder_ = folder;
  sawWix_ = longLine_ = false;
  output_.clear();
  directories_.clear();
  unstatable_.clear();
}

void THarvestOutput::Observe(std::string_view line) {
  if (!sawWix_ && HoldsElement(line, "<Wix", true)) sawWix_ = true;
  if (output_.size() < FailureOutputLines) output_.push_back(FailureOutputLine(line));
  if (line.size() >= platform::MaxOutputLineLength) longLine_ = true;
  if (!unstatable_.empty()) return;
  if (UnstatableAt(line) != std::string_view::npos)
    return NoteUnstatable(line, "is not valid UTF-8 or holds a control character, which a fragment cannot state");
  std::string_view name;
  const bool named = AttributeValue(line, "Name", name);
  // An installer reads "short|long" and, for a folder, "target:source".
  if (named && name.find_first_of("|:") != std::string_view::npos)
    return NoteUnstatable(line, "holds \"|\" or \":\", which an installer reads as two names");
  // The folders open at this line, for the path of a name that fails later.
  if (line.find("Directory") == std::string_view::npos) return;
  if (HoldsElement(line, "</Directory", true) && !directories_.empty()) directories_.pop_back();
  if (named && HoldsElement(line, "<Directory", false) && !IsSelfClosing(line))
    directories_.push_back(XmlUnescaped(name));
}

// The path that the line names: its Source, else its Name in the folders open (the first
// of them is the folder harvested).
void THarvestOutput::NoteUnstatable(std::string_view line, std::string_view why) {
  std::string_view value;
  std::string path;
  if (AttributeValue(line, "Source", value)) {
    path = XmlUnescaped(value);
  } else if (AttributeValue(line, "Name", value)) {
    path = folder_;
    const bool opensFolder = HoldsElement(line, "<Directory", false);
    if (!directories_.empty() || !opensFolder) {
      for (std::size_t i = 1; i < directories_.size(); ++i) path.append(1, PathDelim).append(directories_[i]);
      path.append(1, PathDelim).append(XmlUnescaped(value));
    }
  } else {
    unstatable_ = "printed a line that a fragment cannot state: \"" + PrintableText(line) + "\"";
    return;
  }
  unstatable_ = "the name \"" + PrintableText(path) + "\" " + std::string(why);
}

std::optional<THarvestFailure> THarvestOutput::FailureFor(const platform::ExitStatus& status,
                                                          const std::string& commandTemplate) {
  if (status.Succeeded() && !longLine_ && unstatable_.empty() && sawWix_) return std::nullopt;
  const bool blank = folder_.find_first_of(" \t") != std::string::npos;
  THarvestFailure failure{folder_, THarvestFailure::fkEnded, status.Text(), std::move(output_),
                          blank && !TemplateQuotesFolder(commandTemplate)};
  output_.clear();
  if (status.Succeeded()) {
    if (longLine_) {
      failure.Kind = THarvestFailure::fkLongLine;
      failure.How = "printed a line of " + std::to_string(platform::MaxOutputLineLength) + " bytes or more, cut there";
    } else if (!unstatable_.empty()) {
      failure.Kind = THarvestFailure::fkName;
      failure.How = unstatable_;
    } else {
      failure.Kind = THarvestFailure::fkNoWix;
      failure.How = "printed no <Wix> element";
    }
  }
  return failure;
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
  std::vector<std::string> lines;
  if (!failures_.empty()) {
    lines.emplace_back("<!-- These folders were not harvested; no fragment file was written for them:");
    for (const THarvestFailure& failure : failures_) {
      lines.push_back("  " + CommentSafe(PrintableText(failure.Folder)) + " (" + CommentSafe(failure.How) +
                      "), which printed:");
      for (const std::string& output : failure.Output) lines.push_back("    " + CommentSafe(PrintableText(output)));
    }
    lines.emplace_back("-->");
  }
  const std::vector<std::string>& refs = options_.ComponentGroups ? groupRefs_ : componentRefs_;
  std::vector<std::string> summary = SummaryLines(refs, commands_, projectFileText);
  if (options_.KeepGuids)  // after the "-->" that closes the references
    summary.insert(summary.begin() + static_cast<std::ptrdiff_t>(refs.size() + 2),
                   "<!-- Component GUIDs: " + std::to_string(keptGuids_) + " kept, " + std::to_string(newGuids_) +
                       " new; components of the earlier fragments gone: " + std::to_string(goneComponents_) + " -->");
  lines.insert(lines.end(), summary.begin(), summary.end());
  return lines;
}

std::vector<std::string> FailureMessageLines(const std::vector<THarvestFailure>& failures) {
  std::vector<std::string> lines;
  bool needsQuotes = false;
  for (const THarvestFailure& failure : failures) {
    const std::string first = failure.Output.empty() ? "nothing" : "\"" + PrintableText(failure.Output.front()) + "\"";
    lines.push_back("Not harvested: " + PrintableText(failure.Folder) + " (" + failure.How + "); it printed " + first +
                    ".");
    needsQuotes = needsQuotes || failure.NeedsQuotes;
  }
  if (needsQuotes)
    lines.emplace_back(
        "A folder path with blanks reaches tallow as several arguments: put double quotes around "
        "\"[each_above_path]\" in the tallow command.");
  return lines;
}
