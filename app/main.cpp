/*
 * Builds the main window, keeps its settings between sessions and runs the harvest in one of two
 * ways. The paced run takes one folder at a time: HarvestFolder starts DosCommand1 and waits in a
 * loop that handles messages, while the command's events put the rewritten lines into MemoTallow,
 * from which the fragment is saved. The run at full speed works on threads of its own, is watched
 * by ProgressTimer and ends in FullSpeedEnded. Both share harvesting_, harvestStopped_ (the user
 * chose to stop) and harvestCancelled_ (the window was closed).
 */
#include "app/main.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "app/RichText.h"
#include "harvest/Fragment.h"
#include "harvest/GuidEx.h"
#include "harvest/ProjectHold.h"
#include "harvest/SourceFolders.h"
#include "harvest/TallowLine.h"
#include "harvest/Xml.h"
#include "platform/CurrentFolder.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"
#include "support/ApplicationWorkUnit.h"
#include "support/CalcWorkUnit.h"
#include "support/FileWorkUnit.h"
#include "toolkit/Dialogs.h"

// Made in FormCreate and released in FormDestroy; ProcessLine and the runs use it without a test,
// so they must run between the two.
std::unique_ptr<std::vector<std::string>> ComponentRefs;
// The id name of the folder being harvested. HarvestFolder sets it before the command starts,
// because ProcessLine reads it for each line that arrives.
std::string FragmentBaseName;
// Set by the command's end event and polled by the waiting loop in HarvestFolder, which must clear
// it before it starts the next command.
bool TallowFinished = false;
THarvestCommands HarvestCommands;

namespace {

constexpr std::string_view MakerWebAddress = "https://www.zirvane.example";

// Ties a setting's name to the edit field it fills, through a pointer to member, so that
// FormCreate and FormClose go through the same table and cannot disagree about a name.
struct StoredField {
  const char* Name;
  TEdit* TQuarnelForm::*Field;
  const char* Default;
};
// The prefix's data() can serve as a C string because the view covers a whole literal, which ends
// in a null character.
constexpr StoredField kStoredFields[] = {
    {"EditWXSPathFile", &TQuarnelForm::EditWXSPathFile, "c:\\Company\\Wix\\ProductInstall.wxs"},
    {"EditRipBasePath", &TQuarnelForm::EditRipBasePath, "c:\\Company\\Wix\\SourceDir"},
    {"EditFreqPrepend", &TQuarnelForm::EditFreqPrepend, DefaultFragmentPrefix.data()},
};
constexpr const char* CheckBoxSetting = "UICheckBox";
constexpr const char* WholeNamesSetting = "WholeFolderNames";
// How the window's texts name the switch of whole folder names and the harvester command.
constexpr const char* WholeNamesSwitch = "Use Whole Folder Names in the File menu";
constexpr const char* CommandField = "the tallow command";

// The window's sink: each fragment line into MemoTallow, and the memo saved as the
// fragment file once the folder's harvest has succeeded.
class TMemoSink : public TFragmentSink {
 public:
  explicit TMemoSink(TMemo& memo) : memo_(memo) {}
  void Line(std::string_view fragmentLine) override { memo_.Lines().Add(std::string(fragmentLine)); }
  // Writes whatever the memo holds at this moment, so the memo must contain this folder's lines
  // and nothing else. HarvestFolder sees to that by clearing it and adding the declaration before
  // the command starts.
  TFolderResult Complete(const THarvestFolder& folder) override {
    WriteFragmentFile(folder.FragmentFile(), memo_.Lines().ToVector());
    return {};
  }

 private:
  TMemo& memo_;
};
constexpr const char* KeepGuidsSetting = "KeepGuids";
constexpr const char* StableIdsSetting = "StableIds";
constexpr const char* ComponentGroupsSetting = "ComponentGroups";
constexpr const char* FullSpeedSetting = "FullSpeed";
constexpr const char* SourceVariableSetting = "SourceVariable";
constexpr const char* DirectoryRefSetting = "DirectoryRef";

// An empty answer means that the name is accepted, and an empty name is. The input box and the
// check of the stored setting in FormCreate share this function, so both follow the same rule.
std::string SourceVariableError(const std::string& name) {
  if (name.empty() || IsPreprocessorVariableName(name)) return {};
  return "A variable name holds only ASCII letters, digits, \"_\" and \".\" and does not begin with a digit.";
}

std::string DirectoryRefError(const std::string& id) {
  if (id.empty() || IsWixIdentifier(id)) return {};
  return "A directory id begins with an ASCII letter or \"_\" and holds only letters, digits, \"_\" and \".\", "
         "at most 72 of them.";
}

// How often StatusBar1 shows where a run stands.
constexpr int ProgressTimerInterval = 250;
constexpr std::chrono::milliseconds ProgressRefresh{100};  // at most this often

constexpr const char* HarvestQuestion =
    "This process will \"Quarnel Tallow\" to create the Fragments which can be included\r\n"
    "in your WiX project.  Consider backing up everything first.  Continue?";

// Blocks the main thread: the window neither repaints nor answers until the time is over.
void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Runs an action when the scope ends, also by an error.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  // The action must not throw, since an exception leaving a destructor ends the program.
  ~ScopeExit() { action_(); }
  // A copy would run the action a second time.
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

// Whatever exists and is not a folder counts, so a path of some other kind passes too.
bool IsExistingFile(const std::string& path) {
  const platform::PathKind kind = platform::KindOfPath(path);
  return kind != platform::PathKind::kNone && kind != platform::PathKind::kFolder;
}

// A control at its designed place; its alignment is set before it joins its parent, so
// that a default alignment of its kind never lays it out.
template <class T>
T* NewControl(TQuarnelForm* form, TWinControl* parent, const char* name, int left, int top, int width, int height,
              TAlign align = alNone) {
  auto* control = new T(form);
  control->SetName(name);
  control->SetAlign(align);
  control->SetBounds(left, top, width, height);
  control->SetParent(parent);
  return control;
}

TLabel* NewLabel(TQuarnelForm* form, TWinControl* parent, const char* name, int left, int top, const char* caption) {
  auto* label = new TLabel(form);
  label->SetName(name);
  // Set before the bounds, which keep the width and height the label has with its caption.
  label->SetCaption(caption);
  label->SetBounds(left, top, label->Width(), label->Height());
  label->SetParent(parent);
  return label;
}

void ShowHintOf(TControl* control, const char* hint) {
  control->SetHint(hint);
  control->SetShowHint(true);
}

TMenuItem* NewMenuItem(TQuarnelForm* form, TMenuItem* parent, const char* name, const char* caption) {
  auto* item = new TMenuItem(form);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

}  // namespace

// "/opt/q.d/Quarnel" gives "/opt/q.d/Quarnel.rtf": the last dot lies before the last delimiter,
// belongs to a folder and stays. "/opt/Quarnel.exe" loses its extension and gives
// "/opt/Quarnel.rtf".
std::string ReadMePath(const std::string& programPath) {
  std::string path = programPath;
  const std::size_t split = platform::LastPathSplit(path);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (split == std::string::npos || dot > split)) path.erase(dot);
  return path + ".rtf";
}

std::string ReadMeOpenError(const std::string& path, platform::ShellOpenOutcome outcome) {
  if (outcome == platform::ShellOpenOutcome::FileMissing)
    return "Cannot open the Read Me: the file \"" + path + "\" does not exist.";
  return "Cannot open the Read Me: no program could open the file \"" + path + "\".";
}

// The opener may answer from a thread of its own: what follows runs on the main thread.
void OpenReadMe(const std::string& path, std::function<void()> showGuide) {
  ShellOpen(path, "", "", platform::ShowInCurrentPlace,
            [path, showGuide = std::move(showGuide)](platform::ShellOpenOutcome outcome) {
              if (outcome == platform::ShellOpenOutcome::Opened) return;
              QueueOnMainThread([path, outcome, showGuide] {
                // A missing file leaves showGuide nothing to show, so that case goes to the error
                // box, as does any failure when no showGuide was given.
                if (showGuide && outcome != platform::ShellOpenOutcome::FileMissing)
                  showGuide();
                else
                  ShowErrorBox(ReadMeOpenError(path, outcome));
              });
            });
}

// The lines about failures come first, with a blank line between them and the usual message. When
// there are none, the text is the usual message alone.
std::string CompletionText(std::size_t componentCount, bool keptGuids, const std::vector<THarvestFailure>& failures,
                           std::size_t folderCount) {
  std::string text;
  for (const std::string& line : FailureMessageLines(failures, folderCount, CommandField)) text += line + "\r\n";
  if (!text.empty()) text += "\r\n";
  return text + CompletionMessage(componentCount, keptGuids);
}

std::string AboutText(const std::string& programPath) {
  return "Quarnel (for WiX) v: " + FileVersionText(programPath) + "\r\n" + std::string(MakerWebAddress) + " ";
}

// ---- the designed window

TQuarnelForm::TQuarnelForm(TComponent* owner) : TForm(owner) {
  SetName("QuarnelForm");
  SetCaption("Quarnel for WiX");
  // A provisional value; MinimumHeight replaces it below, once the controls it measures exist.
  Constraints.MinHeight = 450;
  Constraints.MinWidth = 400;
  SetBounds(131, 101, 593, 599);
  CreateMenu();

  PanelHolder = NewControl<TPanel>(this, this, "PanelHolder", 0, 0, 593, 433, alTop);
  PanelHolder->SetBevelOuter(bvNone);
  PanelHolder->Constraints.MinHeight = 370;
  PanelHolder->Constraints.MinWidth = 400;
  PanelHolder->SetTabOrder(1);
  CreateTopSettings();
  CreateTallowList();

  Splitter1 = NewControl<TSplitter>(this, this, "Splitter1", 0, 433, 593, 8, alTop);
  CreateProgress();
  StatusBar1 = NewControl<TStatusBar>(this, this, "StatusBar1", 0, 560, 593, 19, alBottom);
  // Must follow the menu, the splitter, the memo and the status bar, because MinimumHeight reads
  // the sizes of them all.
  Constraints.MinHeight = MinimumHeight();

  DosCommand1 = new TDosCommand(this);
  DosCommand1->SetName("DosCommand1");
  DosCommand1->InputToOutput = true;
  DosCommand1->MaxTimeAfterBeginning = 0;
  DosCommand1->MaxTimeAfterLastOutput = 0;
  DosCommand1->OnNewLine = [this](TObject* sender, const std::string& line, int type) {
    DosCommand1NewLine(sender, line, type);
  };
  DosCommand1->OnTerminated = [this](TObject* sender) { DosCommand1Terminated(sender); };
  DosCommand1->OnCreateProcessError = [this](TObject* sender, const std::string& message) {
    DosCommand1CreateProcessError(sender, message);
  };
  ProgressTimer = new TTimer(this);
  ProgressTimer->SetName("ProgressTimer");
  // Stays off until a run starts; each kind of run switches it on and its end switches it off.
  ProgressTimer->SetEnabled(false);
  ProgressTimer->SetInterval(ProgressTimerInterval);
  ProgressTimer->OnTimer = [this](TObject* sender) { ProgressTimerTimer(sender); };

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  // Comes last, when the controls and the handlers above are in place: FormCreate fills nearly
  // every one of these controls.
  DoCreate();
}

// Called here, while the members of this class still exist, because FormDestroy releases some of
// them; in the base class's destructor they would already be gone.
TQuarnelForm::~TQuarnelForm() { DoDestroy(); }

void TQuarnelForm::CreateMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  File1 = NewMenuItem(this, MainMenu1->Items(), "File1", "&File");
  WholeFolderNames1 = NewMenuItem(this, File1, "WholeFolderNames1", "Use &Whole Folder Names");
  // The switches with an automatic check have no click handler. HarvestOptions and
  // ButtonTallowClick read their state when a run starts, and FormClose stores it.
  WholeFolderNames1->SetAutoCheck(true);
  KeepComponentGUIDs1 = NewMenuItem(this, File1, "KeepComponentGUIDs1", "&Keep Component GUIDs");
  KeepComponentGUIDs1->SetAutoCheck(true);
  StableIds1 = NewMenuItem(this, File1, "StableIds1", "&Stable Ids");
  StableIds1->SetAutoCheck(true);
  WriteComponentGroups1 = NewMenuItem(this, File1, "WriteComponentGroups1", "Write Component &Groups");
  WriteComponentGroups1->SetAutoCheck(true);
  FullSpeed1 = NewMenuItem(this, File1, "FullSpeed1", "Harvest at &Full Speed");
  FullSpeed1->SetAutoCheck(true);
  SourceVariable1 = NewMenuItem(this, File1, "SourceVariable1", "Source &Variable...");
  DirectoryId1 = NewMenuItem(this, File1, "DirectoryId1", "&Directory Id...");
  N2 = NewMenuItem(this, File1, "N2", "-");
  StopHarvest1 = NewMenuItem(this, File1, "StopHarvest1", "S&top Harvest");
  StopHarvest1->SetShortCut("Esc");
  // Enabled for the length of a run, so that Esc has nothing to stop at other times.
  StopHarvest1->SetEnabled(false);
  Exit1 = NewMenuItem(this, File1, "Exit1", "E&xit");
  Help1 = NewMenuItem(this, MainMenu1->Items(), "Help1", "&Help");
  ReadMe1 = NewMenuItem(this, Help1, "ReadMe1", "Get started \"Read Me\"");
  N1 = NewMenuItem(this, Help1, "N1", "-");
  About1 = NewMenuItem(this, Help1, "About1", "&About");
  SourceVariable1->OnClick = [this](TObject* sender) { SourceVariable1Click(sender); };
  DirectoryId1->OnClick = [this](TObject* sender) { DirectoryId1Click(sender); };
  StopHarvest1->OnClick = [this](TObject* sender) { StopHarvest1Click(sender); };
  Exit1->OnClick = [this](TObject* sender) { Exit1Click(sender); };
  ReadMe1->OnClick = [this](TObject* sender) { ReadMe1Click(sender); };
  About1->OnClick = [this](TObject* sender) { About1Click(sender); };
  SetMenu(MainMenu1);
}

void TQuarnelForm::CreateTopSettings() {
  const TAnchors leftTopRight = akLeft | akTop | akRight;
  PanelTopSettings = NewControl<TPanel>(this, PanelHolder, "PanelTopSettings", 0, 0, 568, 209);
  PanelTopSettings->SetBorderWidth(1);
  PanelTopSettings->SetTabOrder(0);
  TPanel* p = PanelTopSettings;

  Label2 = NewLabel(this, p, "Label2", 8, 8, "Location of WXS project file ");
  EditWXSPathFile = NewControl<TEdit>(this, p, "EditWXSPathFile", 8, 24, 549, 21);
  EditWXSPathFile->SetAnchors(leftTopRight);
  EditWXSPathFile->SetTabOrder(0);
  ShowHintOf(
      EditWXSPathFile,
      "This is the location of the filename of your WiX project.  (eg:  \"c:\\Company\\Wix\\ProductInstall.wxs\")");
  EditWXSPathFile->OnChange = [this](TObject* sender) { EditFileChange(sender); };

  Label3 = NewLabel(this, p, "Label3", 8, 48,
                    "Directory Quarnel from base path (should start with the above location and be the source)");
  Label8 = NewLabel(this, p, "Label8", 8, 64,
                    "Note: Only first level directories will be collected.  These can then be Fragments");
  EditRipBasePath = NewControl<TEdit>(this, p, "EditRipBasePath", 8, 80, 549, 21);
  EditRipBasePath->SetAnchors(leftTopRight);
  EditRipBasePath->SetTabOrder(1);
  ShowHintOf(EditRipBasePath,
             "This is the location of your install files source location. \"PFiles\" or \"Program Files\" should be "
             "located in here. (eg: \"c:\\Company\\Wix\\SourceDir\")");
  EditRipBasePath->OnChange = [this](TObject* sender) { EditFilePathChange(sender); };

  Label9 = NewLabel(this, p, "Label9", 8, 104,
                    "Please select an optional prefix identifier for the Fragment WXS files to set them apart.");
  EditFreqPrepend = NewControl<TEdit>(this, p, "EditFreqPrepend", 8, 120, 549, 21);
  EditFreqPrepend->SetAnchors(leftTopRight);
  EditFreqPrepend->SetTabOrder(2);
  ShowHintOf(EditFreqPrepend,
             "This suffice will help make the names of the Fragments stand out from other WiX project files.");
  EditFreqPrepend->OnChange = [this](TObject* sender) { EditFreqPrependChange(sender); };

  Label7 = NewLabel(this, p, "Label7", 8, 144, "Note: Tallow.exe  must be in the search Path.");
  Label6 = NewLabel(this, p, "Label6", 8, 160,
                    "Add Path: \"My Computer\" -> Properties -> Advanced -> Environment Variables");
  Edit1 = NewControl<TEdit>(this, p, "Edit1", 8, 176, 441, 21);
  Edit1->SetColor(clBtnFace);
  Edit1->SetAnchors(leftTopRight);
  Edit1->SetTabOrder(3);
  Edit1->SetText("path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset");
  ShowHintOf(Edit1, "Copy and paste this into your Cmd files etc.");

  ButtonLoadBasePathsToFragment = NewControl<TButton>(this, p, "ButtonLoadBasePathsToFragment", 455, 175, 103, 25);
  ButtonLoadBasePathsToFragment->SetAnchors(akTop | akRight);
  ButtonLoadBasePathsToFragment->SetTabOrder(4);
  ButtonLoadBasePathsToFragment->SetCaption("Find Directories");
  ShowHintOf(ButtonLoadBasePathsToFragment,
             "This will find a list of first level subdirectories that may become Fragments.");
  ButtonLoadBasePathsToFragment->OnClick = [this](TObject* sender) { ButtonLoadBasePathsToFragmentClick(sender); };

  // Aligned after its controls are placed. The anchored fields keep the distance to the right edge
  // that they have at the designed width, 568 - (8 + 549) = 11; in a panel already stretched to
  // the window that distance would be larger.
  PanelTopSettings->SetAlign(alTop);
}

void TQuarnelForm::CreateTallowList() {
  const TAnchors rightBottom = akRight | akBottom;
  PanelTallowList = NewControl<TPanel>(this, PanelHolder, "PanelTallowList", 0, 209, 521, 209);
  PanelTallowList->SetTabOrder(1);
  TPanel* p = PanelTallowList;

  Label1 = NewLabel(this, p, "Label1", 8, 8,
                    "These Paths will become Fragments saved with the WiX project.  Remove any that you do not "
                    "want processed.");
  DirPath = NewControl<TMemo>(this, p, "DirPath", 8, 24, 503, 129);
  DirPath->SetAnchors(akLeft | akTop | akRight | akBottom);
  DirPath->SetScrollBars(ssBoth);
  DirPath->SetWordWrap(false);
  DirPath->SetTabOrder(0);

  Label4 = NewLabel(this, p, "Label4", 8, 160, "This command is used to run Tallow.exe.  Modify to suite your needs.");
  Label4->SetAnchors(akLeft | akBottom);
  EditTallow = NewControl<TEdit>(this, p, "EditTallow", 8, 176, 281, 21);
  EditTallow->SetAnchors(akLeft | akRight | akBottom);
  EditTallow->SetTabOrder(2);
  ShowHintOf(EditTallow, "If this command cannot be located, then Quarnel will do nothing useful.");

  UICheckBox = NewControl<TCheckBox>(this, p, "UICheckBox", 304, 179, 97, 17);
  UICheckBox->SetAnchors(rightBottom);
  UICheckBox->SetCaption("Include UI.WXS");
  UICheckBox->SetTabOrder(3);
  ShowHintOf(UICheckBox,
             "If you have created a User Interaction components (dialogs etc), check this to include the references.");

  ButtonTallow = NewControl<TButton>(this, p, "ButtonTallow", 408, 174, 103, 25);
  ButtonTallow->SetAnchors(rightBottom);
  ButtonTallow->SetCaption("Quarnel Tallow");
  ButtonTallow->SetTabOrder(1);
  ButtonTallow->OnClick = [this](TObject* sender) { ButtonTallowClick(sender); };
  ShowHintOf(ButtonTallow,
             "This will run Tallow against each of the Directories listed above, and then create Fragment WXS files.");
}

void TQuarnelForm::CreateProgress() {
  PanelProgress = NewControl<TPanel>(this, this, "PanelProgress", 0, 441, 513, 201);
  PanelProgress->SetTabOrder(0);
  Label5 = NewLabel(this, PanelProgress, "Label5", 8, 8,
                    "Add this code into your main WXS project.  The Tallow created Fragments have been saved with "
                    "it.");
  MemoTallow = NewControl<TMemo>(this, PanelProgress, "MemoTallow", 8, 24, 495, 161);
  MemoTallow->SetAnchors(akLeft | akTop | akRight | akBottom);
  MemoTallow->SetScrollBars(ssBoth);
  MemoTallow->SetWordWrap(false);
  MemoTallow->SetTabOrder(0);
}

std::string TQuarnelForm::ProgramPath() const { return Application->ExeName(); }

// The height at which the memo at the bottom still shows three lines under the upper panel's
// designed 433. With a text height of 16 the memo needs 3 * 16 + 32 = 80 and its panel 24 + 80 +
// 16 = 120, so the window needs 433 + 8 + 120 + 19 = 580 and the menu bar's height. The result
// never falls below 450.
int TQuarnelForm::MinimumHeight() {
  TBitmap measure;
  measure.Canvas().Font = MemoTallow->Font();
  // Three lines, the memo's frame and margins, and its horizontal scroll bar.
  const int memo = 3 * measure.Canvas().TextHeight("Ag") + 32;
  const int belowMemo = 201 - (24 + 161);  // PanelProgress's designed margin under the memo
  const int progress = MemoTallow->Top() + memo + belowMemo;
  // What the window has beyond its client area counts as the menu bar.
  const int menuBar = Height() - ClientHeight();
  return std::max(450, menuBar + 433 + Splitter1->Height() + progress + StatusBar1->Height());
}

// ---- creation and closing

void TQuarnelForm::FormCreate(TObject*) {
  ApplyColourScheme(this);
  RestoreWindowPlacement(ProgramPath(), this);
  PanelTallowList->SetAlign(alClient);
  PanelProgress->SetAlign(alClient);
  // Needed before the first line is rewritten, as ProcessLine dereferences it.
  ComponentRefs = std::make_unique<std::vector<std::string>>();
  ResetTallowCommand();
  for (const StoredField& f : kStoredFields) (this->*f.Field)->SetText(ReadWindowSetting(ProgramPath(), this, f.Name));
  // Anything but the exact text "Yes" leaves a switch off, so a setting that does not read "Yes"
  // never turns an option on.
  UICheckBox->SetChecked(ReadWindowSetting(ProgramPath(), this, CheckBoxSetting) == "Yes");
  WholeFolderNames1->SetChecked(ReadWindowSetting(ProgramPath(), this, WholeNamesSetting) == "Yes");
  KeepComponentGUIDs1->SetChecked(ReadWindowSetting(ProgramPath(), this, KeepGuidsSetting) == "Yes");
  StableIds1->SetChecked(ReadWindowSetting(ProgramPath(), this, StableIdsSetting) == "Yes");
  WriteComponentGroups1->SetChecked(ReadWindowSetting(ProgramPath(), this, ComponentGroupsSetting) == "Yes");
  FullSpeed1->SetChecked(ReadWindowSetting(ProgramPath(), this, FullSpeedSetting) == "Yes");
  // A stored value that the input box would refuse counts as none.
  sourceVariable_ = ReadWindowSetting(ProgramPath(), this, SourceVariableSetting);
  if (!SourceVariableError(sourceVariable_).empty()) sourceVariable_.clear();
  directoryRef_ = ReadWindowSetting(ProgramPath(), this, DirectoryRefSetting);
  if (!DirectoryRefError(directoryRef_).empty()) directoryRef_.clear();
  // Runs after the stored texts were read, so a default fills just the fields that are still
  // empty.
  for (const StoredField& f : kStoredFields)
    if ((this->*f.Field)->Text().empty()) (this->*f.Field)->SetText(f.Default);
}

// The placement goes first: it creates the window's key, without which the settings
// would not be stored at the first close. A run under way ends with its folder unsaved.
void TQuarnelForm::FormClose(TObject*, TCloseAction&) {
  SaveWindowPlacement(ProgramPath(), this);
  for (const StoredField& f : kStoredFields) WriteWindowSetting(ProgramPath(), this, f.Name, (this->*f.Field)->Text());
  WriteWindowSetting(ProgramPath(), this, CheckBoxSetting, ChooseValue(UICheckBox->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, WholeNamesSetting, ChooseValue(WholeFolderNames1->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, KeepGuidsSetting, ChooseValue(KeepComponentGUIDs1->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, StableIdsSetting, ChooseValue(StableIds1->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, ComponentGroupsSetting,
                     ChooseValue(WriteComponentGroups1->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, FullSpeedSetting, ChooseValue(FullSpeed1->Checked(), "Yes", "No"));
  WriteWindowSetting(ProgramPath(), this, SourceVariableSetting, sourceVariable_);
  WriteWindowSetting(ProgramPath(), this, DirectoryRefSetting, directoryRef_);
  if (harvesting_) {
    // Set before the command is stopped, so that line events still to come are dropped and the
    // loops in HarvestFolder give up at their next turn.
    harvestCancelled_ = true;
    DosCommand1->Stop();
    // Released before the hold, since the project folder must stay held until the run's thread has
    // ended. The destructor waits for that thread, so the close may take a moment.
    fullSpeed_.reset();  // ended and waited for: nothing of it is written
    fullSpeedHold_.reset();
  }
}

void TQuarnelForm::FormDestroy(TObject*) {
  // The same order as in FormClose: first the run, then its hold on the project folder. After a
  // close during a run both are already empty, and resetting them again does nothing.
  fullSpeed_.reset();
  fullSpeedHold_.reset();
  ComponentRefs.reset();
}

void TQuarnelForm::ResetTallowCommand() { EditTallow->SetText(std::string(WindowTallowTemplate)); }

// ---- the menu

// Ends the harvester under way (its process group); the run ends as soon as it has gone,
// or at the end of the settle or pause under way.
void TQuarnelForm::StopHarvest1Click(TObject*) {
  // A second choice, or one made outside a run, has no effect.
  if (!harvesting_ || harvestStopped_) return;
  harvestStopped_ = true;
  StopHarvest1->SetEnabled(false);
  // Set during a run at full speed only; in a paced run the harvester belongs to DosCommand1. The
  // flag above makes the paced run end, while the parallel run reports its stop through Finish as
  // ERunStopped.
  if (fullSpeed_) fullSpeed_->Stop();
  DosCommand1->Stop();
}

void TQuarnelForm::SourceVariable1Click(TObject*) {
  // HarvestOptions reads the name once when a run starts, so a change made during a run acts on
  // the next one. FormClose stores it.
  InputQuery({"Source Variable",
              "The variable that stands for the source folder in every Source, $(var.NAME),\n"
              "defined on the summary's candle line (empty: Sources as they are):",
              sourceVariable_, SourceVariableError},
             sourceVariable_);
}

void TQuarnelForm::DirectoryId1Click(TObject*) {
  InputQuery({"Directory Id", "The directory that the fragments' tree moves to from TARGETDIR (empty: INSTALLDIR):",
              directoryRef_, DirectoryRefError},
             directoryRef_);
}

void TQuarnelForm::Exit1Click(TObject*) { Close(); }

void TQuarnelForm::ReadMe1Click(TObject*) {
  const std::string path = ReadMePath(ProgramPath());
  // The opener may answer after this window has gone. The weak pointer is tested before the lambda
  // uses this, and the path is captured as a copy.
  const std::weak_ptr<char> alive = alive_;
  OpenReadMe(path, [this, alive, path] {
    if (!alive.expired()) ShowReadMeText(path);
  });
}

// A window of its own, beside the main window, that stays until closed; showing it again
// reads the document afresh.
void TQuarnelForm::ShowReadMeText(const std::string& path) {
  // Read before anything is built or cleared: when reading fails, the exception leaves an open
  // Read Me window with its old text.
  std::string document;
  if (const std::error_code error = platform::ReadWholeFile(path, document))
    throw std::runtime_error("Cannot read the Read Me \"" + path + "\": " + error.message());
  // Built at the first showing and used again afterwards, also once it has been closed, so the
  // pointers to the form and its text stay set.
  if (!ReadMeForm) {
    ReadMeForm = new TForm(this);
    ReadMeForm->SetName("ReadMeForm");
    ReadMeForm->SetCaption("Read Me");
    ReadMeForm->Constraints.MinWidth = 300;
    ReadMeForm->Constraints.MinHeight = 200;
    ReadMeForm->SetBounds(Left() + 40, Top() + 40, 560, 480);
    ReadMeForm->SetColor(Color());
    ReadMeForm->SetFont(Font());
    auto* buttons = new TPanel(ReadMeForm);
    buttons->SetName("ReadMeButtons");
    buttons->SetBevelOuter(bvNone);
    buttons->SetColor(Color());
    buttons->SetAlign(alBottom);
    buttons->SetBounds(0, 440, 560, 40);
    buttons->SetParent(ReadMeForm);
    ReadMeText = new TMemo(ReadMeForm);
    ReadMeText->SetName("ReadMeText");
    ReadMeText->SetAlign(alClient);
    ReadMeText->SetReadOnly(true);
    ReadMeText->SetScrollBars(ssVertical);
    ReadMeText->SetWordWrap(true);
    ReadMeText->SetTabOrder(0);
    ReadMeText->SetParent(ReadMeForm);
    ReadMeClose = new TButton(ReadMeForm);
    ReadMeClose->SetName("ReadMeClose");
    ReadMeClose->SetCaption("&Close");
    ReadMeClose->SetBounds(560 - 8 - 88, 8, 88, 25);
    ReadMeClose->SetAnchors(akTop | akRight);
    ReadMeClose->SetTabOrder(1);
    ReadMeClose->SetParent(buttons);
    ReadMeClose->OnClick = [this](TObject*) { ReadMeForm->Close(); };
  }
  ReadMeText->Lines().Clear();
  for (const std::string& paragraph : RtfParagraphs(document)) ReadMeText->Lines().Add(paragraph);
  // Back to the beginning, as the lines were added one after the other and the reader should start
  // at the top.
  ReadMeText->SetSelStart(0);
  ReadMeForm->ShowForm();
  ReadMeForm->BringToFront();
}

void TQuarnelForm::About1Click(TObject*) {
  ShowColouredMessage(AboutText(ProgramPath()), TMsgDlgType::mtInformation, mbOK, Color());
}

// ---- validation colours

void TQuarnelForm::EditFileChange(TObject*) {
  // The colour is advice to the user; the handlers of the two buttons do not test it, here or in
  // the other two fields.
  EditWXSPathFile->SetColor(IsExistingFile(EditWXSPathFile->Text()) ? ValidColour : InvalidOrange);
}

void TQuarnelForm::EditFilePathChange(TObject*) {
  EditRipBasePath->SetColor(IsExistingFolder(EditRipBasePath->Text()) ? ValidColour : InvalidYellow);
}

void TQuarnelForm::EditFreqPrependChange(TObject*) {
  const std::string& text = EditFreqPrepend->Text();
  // The text is valid when taking out the characters that are not allowed changes nothing.
  EditFreqPrepend->SetColor(IdentifierCharsOnly(text) == text ? ValidColour : InvalidOrange);
}

// ---- Find Directories

void TQuarnelForm::ButtonLoadBasePathsToFragmentClick(TObject*) {
  StatusBar1->SetSimpleText("");
  // Comes before the base path is read, so that a relative base path is looked up from the project
  // file's folder.
  platform::SetCurrentFolder(ProjectWorkingFolder(EditWXSPathFile->Text()));
  // A command that the user has edited goes back to the default with each new search.
  ResetTallowCommand();
  DirPath->Lines().Clear();
  for (const std::string& folder : SourceSubfolders(EditRipBasePath->Text())) DirPath->Lines().Add(folder);
  DirPath->SetSelStart(0);  // the list shows its first folder, not the last one added
}

// ---- the rewriting of tallow's lines

std::string TQuarnelForm::ProcessLine(const std::string& line) {
  // Relies on FragmentBaseName and lineChoices_ belonging to the current folder and run.
  // ComponentRefs is handed over to collect the references across the folders.
  return RewriteTallowLine(
      line, EditWXSPathFile->Text(), FragmentBaseName, [this] { return NewGuidText(); }, *ComponentRefs,
      lineChoices_);
}

// The leading :: picks the free function; without it the method would call itself without end.
std::string TQuarnelForm::NewGuidText() { return ::NewGuidText(); }

// ---- the harvest run

void TQuarnelForm::ButtonTallowClick(TObject*) {
  if (ShowColouredMessage(HarvestQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo, Color()) != mrYes) return;
  auto enableButtons = [this](bool on) {
    ButtonLoadBasePathsToFragment->SetEnabled(on);
    ButtonTallow->SetEnabled(on);
  };
  enableButtons(false);
  bool ended = true;  // a run at full speed enables them when it has ended
  // Also runs when a harvest throws, so an error does not leave the buttons disabled.
  const ScopeExit enableAgain([&] {
    if (ended) enableButtons(true);
  });
  ComponentRefs->clear();
  // RunHarvest returns when the whole run is over, so ended stays true and the buttons come back
  // on as this handler returns.
  if (!FullSpeed1->Checked()) return RunHarvest();
  StartFullSpeedHarvest();
  // Reached when the start succeeded. If StartFullSpeedHarvest throws, ended is still true and the
  // buttons are enabled at once. FullSpeedEnded cannot come before this line, because its call
  // waits in the main thread's queue.
  ended = false;
}

void TQuarnelForm::StartFullSpeedHarvest() {
  harvestCancelled_ = false;
  harvestStopped_ = false;
  runStart_ = std::chrono::steady_clock::now();
  TParallelRunOptions options;
  options.ProjectFile = EditWXSPathFile->Text();
  options.Prefix = EditFreqPrepend->Text();
  options.CommandTemplate = EditTallow->Text();
  options.IncludeUi = UICheckBox->Checked();
  // hardware_concurrency may answer 0 when the number is unknown; the run then gets one job.
  options.Jobs = std::max(1u, std::thread::hardware_concurrency());
  options.Harvest = HarvestOptions();
  options.StopAtFailure = false;  // a failed folder is reported, as the paced run reports it
  // A copy, so edits to the list during the run do not reach it.
  const std::vector<std::string> folders = DirPath->Lines().ToVector();
  if (!options.Harvest.SourceVariable.empty())
    options.Harvest.SourceFolder = CommonSourceFolder(folders, EditRipBasePath->Text());
  // One harvest at a time in the project folder, for the whole run; a commit that a killed
  // run left half done there is completed first.
  auto hold = std::make_unique<TProjectHold>(options.ProjectFile, true);
  // Kept before options is moved into the run. FullSpeedEnded takes the project file and the GUID
  // choice from this copy, as the user may have changed the controls since.
  fullSpeedOptions_ = options;
  folderCount_ = static_cast<int>(folders.size());
  MemoTallow->Lines().Clear();  // the summary comes at the end
  // The hold is already taken at this point and is still a local, so that it is released again if
  // the start throws.
  fullSpeed_ = std::make_unique<TFullSpeedHarvest>(std::move(options), folders, [this] { FullSpeedEnded(); });
  StatusBar1->SetSimpleText(SideBySideStatus(fullSpeed_->Progress(), std::chrono::milliseconds(0)));
  fullSpeedHold_ = std::move(hold);
  // Set after the thread has started, which loses nothing: the call that reports the end is queued
  // for this same thread and waits until this method has returned.
  harvesting_ = true;
  StopHarvest1->SetEnabled(true);
  ProgressTimer->SetEnabled(true);
}

// The run has ended: the summary, the status and the completion message as the paced run
// gives them; on a stop or an error nothing was written.
void TQuarnelForm::FullSpeedEnded() {
  // Taken out of the members, so that the run and its hold are released however this method ends.
  // Until then the hold keeps the project folder for this harvest.
  const std::unique_ptr<TFullSpeedHarvest> harvest = std::move(fullSpeed_);
  const std::unique_ptr<TProjectHold> hold = std::move(fullSpeedHold_);
  const auto elapsed = [this] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - runStart_);
  };
  // Covers the returns and exceptions below as well as the normal end, where it runs after the
  // message box has been closed. ButtonTallowClick left the buttons disabled for this action to
  // enable.
  const ScopeExit runEnds([this] {
    harvesting_ = false;
    StopHarvest1->SetEnabled(false);
    ProgressTimer->SetEnabled(false);
    ButtonLoadBasePathsToFragment->SetEnabled(true);
    ButtonTallow->SetEnabled(true);
  });
  try {
    // Joins the run's thread and throws what ended the run, so the results are read below only
    // when it ended without an exception.
    harvest->Finish();
  } catch (const ERunStopped&) {
    // A stop was the user's own choice, so it shows in the status bar and raises no error.
    StatusBar1->SetSimpleText(StoppedUnwrittenStatus(elapsed()));
    return;
  } catch (const EHarvesterNotStarted& e) {
    StatusBar1->SetSimpleText(ErrorUnwrittenStatus(elapsed()));
    throw std::runtime_error(e.Message());
  } catch (const EFragmentClash& e) {
    StatusBar1->SetSimpleText(ErrorUnwrittenStatus(elapsed()));
    // Thrown again with a text that names the menu switch by which the user can avoid the clash.
    throw EFragmentClash(ClashText(e, WholeNamesSwitch));
  } catch (...) {
    StatusBar1->SetSimpleText(ErrorUnwrittenStatus(elapsed()));
    throw;
  }
  const TParallelRun& run = harvest->Results();
  *ComponentRefs = run.ComponentRefs();
  HarvestCommands = run.Harvest().Commands();
  MemoTallow->Lines().Clear();
  // The note goes into an XML comment, where two hyphens in a row are not allowed, hence
  // CommentSafe.
  if (const std::string note = hold->CompletionNote(); !note.empty())
    MemoTallow->Lines().Add("<!-- " + CommentSafe(note) + " -->");
  for (const std::string& line : run.Harvest().Summary(fullSpeedOptions_.ProjectFile)) MemoTallow->Lines().Add(line);
  MemoTallow->SetSelStart(0);
  const std::vector<THarvestFailure>& failures = run.Harvest().Failures();
  StatusBar1->SetSimpleText(DoneStatus(ComponentRefs->size(), failures.size(), elapsed()));
  ShowColouredMessage(CompletionText(ComponentRefs->size(), fullSpeedOptions_.Harvest.KeepGuids, failures,
                                     harvest->Progress().Done),
                      failures.empty() ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning, mbOK, Color());
}

void TQuarnelForm::RunHarvest() {
  harvesting_ = true;
  harvestCancelled_ = false;
  harvestStopped_ = false;
  runStart_ = std::chrono::steady_clock::now();
  // Cleared before anything can fail, so that an error before the first folder is not reported
  // with the numbers of an earlier run.
  folderNumber_ = 0;
  folder_.clear();
  folderLines_ = 0;
  folderShown_ = false;
  foldersEnded_ = 0;
  StatusBar1->SetSimpleText("");  // until the first harvester starts
  THarvestRun run(*ComponentRefs);
  // Runs twice after a full run: once before the completion message, so that the window no longer
  // counts as harvesting while the box is open, and once more from the scope's end. It sets fixed
  // values, so the second call changes nothing. The returns and errors rely on the second one.
  const auto runEnds = [this] {
    harvesting_ = false;
    lineChoices_ = {};
    StopHarvest1->SetEnabled(false);
    ProgressTimer->SetEnabled(false);
  };
  const ScopeExit runEndsAlways(runEnds);
  StopHarvest1->SetEnabled(true);
  ProgressTimer->SetEnabled(true);

  try {
    // One harvest at a time in the project folder; a commit that a killed run left half
    // done there is completed first.
    const TProjectHold hold(EditWXSPathFile->Text(), true);
    THarvestOptions options = HarvestOptions();
    if (!options.SourceVariable.empty())
      options.SourceFolder = CommonSourceFolder(DirPath->Lines().ToVector(), EditRipBasePath->Text());
    // Comes before LineChoices and Commands, which are copied from the started run.
    run.Start(UICheckBox->Checked(), options);
    lineChoices_ = run.LineChoices();
    HarvestCommands = run.Commands();
    // Counts the lines of the list, so a line that HarvestFolder passes over still has its number:
    // the third line is folder 3 even when the second does not exist.
    folderCount_ = DirPath->Lines().Count();
    for (int i = 0; i < folderCount_; ++i)
      if (!HarvestFolder(i + 1, DirPath->Lines()[i], run)) break;
    // The window has been closed, so neither summary nor message is shown.
    if (harvestCancelled_) return;
    // Taken before folderNumber_ is cleared, as the statuses and the comment about a stop still
    // need the last folder's number and the time.
    const TRunProgress ended = Progress();
    folderNumber_ = 0;  // an error from here on belongs to no folder
    MemoTallow->Lines().Clear();
    if (const std::string note = hold.CompletionNote(); !note.empty())
      MemoTallow->Lines().Add("<!-- " + CommentSafe(note) + " -->");
    // A stopped run still gets its summary, made from what the run had recorded up to the stop.
    if (harvestStopped_) MemoTallow->Lines().Add(StoppedComment(ended.FolderNumber, ended.FolderCount, folder_));
    for (const std::string& line : run.Summary(EditWXSPathFile->Text())) MemoTallow->Lines().Add(line);
    MemoTallow->SetSelStart(0);  // the summary shows its first lines, the references to paste
    if (harvestStopped_) {
      StatusBar1->SetSimpleText(StoppedStatus(ended));
      return;
    }
    // Ends the run's state and the timer before the final status is set, so that a timer event
    // does not write a running status over it.
    runEnds();
    StatusBar1->SetSimpleText(DoneStatus(ComponentRefs->size(), run.Failures().size(), ended.Elapsed));
  } catch (...) {
    // After a close the window's status is left alone, but the exception still goes on to the
    // caller.
    if (!harvestCancelled_) StatusBar1->SetSimpleText(ErrorStatus(Progress()));
    throw;
  }
  // Built after the try block, where the hold on the project folder has been released, so an open
  // message box does not keep the folder held.
  std::string message = CompletionText(
      ComponentRefs->size(), run.Options().KeepGuids || run.Options().StableIds, run.Failures(), foldersEnded_);
  for (const TUnreadableEarlier& earlier : run.UnreadableEarlier())
    message += "\r\nNote: " + UnreadableEarlierText(earlier) + ".";
  ShowColouredMessage(message, run.Failures().empty() ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning, mbOK,
                      Color());
}

THarvestOptions TQuarnelForm::HarvestOptions() const {
  THarvestOptions options;
  options.WholeNames = WholeFolderNames1->Checked();
  options.KeepGuids = KeepComponentGUIDs1->Checked();
  options.StableIds = StableIds1->Checked();
  options.ComponentGroups = WriteComponentGroups1->Checked();
  options.SourceVariable = sourceVariable_;
  // An empty id leaves the default that THarvestOptions brings along.
  if (!directoryRef_.empty()) options.DirectoryRef = directoryRef_;
  return options;
}

bool TQuarnelForm::HarvestFolder(int number, const std::string& folder, THarvestRun& run) {
  // Returns true to go on with the next line of the list; false, further down, ends the whole run.
  if (!IsExistingFolder(folder) || run.SkipsLinkUp(folder)) return true;
  // StatusBar1 names the folder once its harvester has started, the memo emptied for it:
  // until then the status and the memo both stand for the folder before.
  folderShown_ = false;
  folderNumber_ = number;
  folder_ = folder;
  folderLines_ = 0;
  // A stop chosen during the pause after the folder before ends the run before this one starts.
  Application->ProcessMessages();
  if (harvestCancelled_ || harvestStopped_) return false;

  // Cleared before the command starts, or the end of an earlier one would finish the wait at once.
  TallowFinished = false;
  MemoTallow->Lines().Clear();
  // The memo is saved as the fragment file, so the declaration has to be its first line.
  MemoTallow->Lines().Add(std::string(FragmentDeclaration));
  std::unique_ptr<THarvestFolder> harvest;
  try {
    harvest = run.Prepare(folder, EditWXSPathFile->Text(), EditFreqPrepend->Text(), EditTallow->Text(),
                          std::make_unique<TMemoSink>(*MemoTallow),
                          [this](std::string_view line) { return ProcessLine(std::string(line)); });
  } catch (const EFragmentClash& e) {
    throw EFragmentClash(ClashText(e, WholeNamesSwitch));
  }
  DosCommand1->CommandLine = harvest->Command();
  FragmentBaseName = harvest->Plan().IdName;
  // AddFragmentLines hands the command's lines to this object. It lives for this call alone, so
  // the scope's end clears the pointer; being declared after harvest, that action runs before the
  // object is destroyed.
  folderHarvest_ = harvest.get();
  const ScopeExit folderEnds([this] { folderHarvest_ = nullptr; });
  // Cleared before StartCommand, since a failed start may be reported while that call is still
  // running.
  startError_.clear();
  DosCommand1->StartCommand();
  folderShown_ = true;
  ShowProgress(true);
  // Waits for the end event or a failed start. A stop does not leave the loop by itself: it ends
  // the harvester, whose end event then does. Closing the window leaves it at the next turn.
  while (!TallowFinished && startError_.empty())
    if (!PauseAndProcess()) return false;
  if (!startError_.empty()) throw std::runtime_error(startError_);
  // 100 turns of 10 ms, about a second, in which output lines still pending after the harvester's
  // end can reach the memo before it is saved. After a stop there is nothing to save, so the wait
  // is left out.
  if (!harvestStopped_)
    for (int settle = 0; settle < 100; ++settle)
      if (!PauseAndProcess()) return false;
  if (harvestStopped_) {  // the harvester was ended, or the stop came during the settle
    harvest->Abandon();
    return false;
  }

  // A harvester ended by a signal has no exit code of its own, so 0 stands there and the signal
  // tells what happened.
  const platform::ExitStatus status{DosCommand1->ExitSignal != 0 ? 0 : DosCommand1->ExitCode, DosCommand1->ExitSignal};
  // The exit status must be known before Complete, which settles what becomes of the folder.
  harvest->End(status);
  run.Complete(*harvest);
  // Counts the folders that came this far, for the completion message; those passed over at the
  // top are not among them.
  ++foldersEnded_;
  HarvestCommands = run.Commands();
  TallowFinished = false;
  ShowProgress(false);
  StatusBar1->Repaint();  // the pause handles no messages
  // Leaves the finished folder's status on view for a second. A stop or close chosen meanwhile is
  // handled by ProcessMessages at the start of the next folder.
  Pause(1000);
  return true;
}

// False means that the window was closed. A stop is not reported here, so callers must test
// harvestStopped_ themselves.
bool TQuarnelForm::PauseAndProcess() {
  Pause(10);
  Application->ProcessMessages();
  return !harvestCancelled_;
}

// Every event pauses 5 ms; the outermost handler then lets the window handle what is
// pending, later line events included, which add their lines and pause without handling
// messages themselves, so that a fast child never nests the handlers deeper than that.
// Once the window has closed or the run was stopped, what is still queued is dropped unhandled.
void TQuarnelForm::DosCommand1NewLine(TObject*, const std::string& NewLine, int OutputType) {
  if (harvestCancelled_ || harvestStopped_) return;
  // Output of another type is neither counted nor added to the fragment, but still takes the pause
  // below.
  if (OutputType == 0) {
    ++folderLines_;
    AddFragmentLines(NewLine);
  }
  Pause(5);
  if (lineHandlerDepth_ > 0) return;
  ++lineHandlerDepth_;
  // Brings the depth back also when handling the messages throws. If it stayed at 1, no later line
  // event would handle messages again.
  const ScopeExit depthEnds([this] { --lineHandlerDepth_; });
  Application->ProcessMessages();
}

// The folder's stream decides what the line gives (one line, as a rule); each goes through
// ProcessLine into MemoTallow.
void TQuarnelForm::AddFragmentLines(std::string_view line) {
  // Without a folder under way the line is rewritten directly and goes to the memo as it comes.
  if (folderHarvest_)
    folderHarvest_->Line(line);
  else
    MemoTallow->Lines().Add(ProcessLine(std::string(line)));
}

void TQuarnelForm::DosCommand1Terminated(TObject*) { TallowFinished = true; }

// Only noted here; HarvestFolder throws it from its own loop, outside the event handler.
void TQuarnelForm::DosCommand1CreateProcessError(TObject*, const std::string& message) { startError_ = message; }

void TQuarnelForm::ProgressTimerTimer(TObject*) {
  // folderNumber_ and folderLines_ belong to the paced run, so a run at full speed is shown from
  // its own progress.
  if (fullSpeed_) {
    StatusBar1->SetSimpleText(SideBySideStatus(
        fullSpeed_->Progress(),
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - runStart_)));
    return;
  }
  // Between two folders nothing is shown, because the numbers already belong to the next folder
  // while the memo still holds the one before.
  if (harvesting_ && folderShown_) ShowProgress(false);
}

TRunProgress TQuarnelForm::Progress() const {
  // The time comes from the steady clock, so setting the system's clock during a run does not
  // disturb it.
  return {folderNumber_, folderCount_, FolderName(folder_), folderLines_,
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - runStart_)};
}

void TQuarnelForm::ShowProgress(bool force) {
  const auto now = std::chrono::steady_clock::now();
  // A call 60 ms after the last one shown is dropped, and the next timer event catches up. force
  // is for a folder's start, which must show at once.
  if (!force && now - progressShown_ < ProgressRefresh) return;
  progressShown_ = now;
  StatusBar1->SetSimpleText(RunningStatus(Progress()));
}
