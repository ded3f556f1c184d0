#pragma once
// The unit main: the main window TQuarnelForm, its handlers, and the harvest state that
// the handlers share.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FullSpeedHarvest.h"
#include "harvest/HarvestRun.h"
#include "harvest/ProjectHold.h"
#include "harvest/RunStatus.h"
#include "platform/ShellOpen.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/DosCommand.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"

// The harvest state, once per process. ComponentRefs exists from FormCreate to
// FormDestroy; HarvestCommands holds CandleCommand and LightCommand. FragmentBaseName is
// the name the folder's ids are made from: its base name, or with Use Whole Folder Names
// its whole name with the dots as "_".
extern std::unique_ptr<std::vector<std::string>> ComponentRefs;
extern std::string FragmentBaseName;
extern bool TallowFinished;
extern THarvestCommands HarvestCommands;

// The default command template: tallow's, with the folder in double quotes, so that a
// folder with blanks ("Program Files") reaches tallow as one argument. Everything from the
// first ">" on is cut before the command runs.
inline constexpr std::string_view WindowTallowTemplate =
    "tallow.exe -nologo -d \"[each_above_path]\" > [each_above_name.wxs]";

// The completion message of a run over folderCount folders: when some failed, it opens
// with them (FailureMessageLines), then an empty line and CompletionMessage.
std::string CompletionText(std::size_t componentCount, bool keptGuids, const std::vector<THarvestFailure>& failures,
                           std::size_t folderCount);

// Field colours of the validation.
inline constexpr TColor ValidColour = clWindow;
inline constexpr TColor InvalidOrange = 0x72A9F3;  // red 243, green 169, blue 114
inline constexpr TColor InvalidYellow = clYellow;

// The read-me document: the program path with its extension (from the last dot of the
// file name on) replaced by ".rtf".
std::string ReadMePath(const std::string& programPath);
// The error box's text when the read-me document could not be opened: it names the file.
std::string ReadMeOpenError(const std::string& path, platform::ShellOpenOutcome outcome);
// Opens the read-me document through the desktop. When the file is missing the standard
// error box says so; when no program could open it, showGuide runs on the main thread once
// the opener has answered (without showGuide, the error box says that instead).
void OpenReadMe(const std::string& path, std::function<void()> showGuide = {});

// The About message for the program file.
std::string AboutText(const std::string& programPath);

class TQuarnelForm : public TForm {
 public:
  // Builds the designed window and runs FormCreate.
  explicit TQuarnelForm(TComponent* owner = nullptr);
  // Runs FormDestroy.
  ~TQuarnelForm() override;

  TMainMenu* MainMenu1;
  TMenuItem *File1, *WholeFolderNames1, *KeepComponentGUIDs1, *StableIds1, *WriteComponentGroups1, *FullSpeed1, *N2,
      *StopHarvest1, *Exit1, *Help1, *ReadMe1, *N1, *About1;
  TMenuItem *SourceVariable1, *DirectoryId1;  // input boxes for SourceVariable and DirectoryRef
  TPanel* PanelHolder;
  TPanel* PanelTopSettings;
  TLabel *Label2, *Label3, *Label8, *Label9, *Label7, *Label6;
  TEdit *EditWXSPathFile, *EditRipBasePath, *EditFreqPrepend, *Edit1;
  TButton* ButtonLoadBasePathsToFragment;
  TPanel* PanelTallowList;
  TLabel *Label1, *Label4;
  TMemo* DirPath;
  TEdit* EditTallow;
  TCheckBox* UICheckBox;
  TButton* ButtonTallow;
  TSplitter* Splitter1;
  TPanel* PanelProgress;
  TLabel* Label5;
  TMemo* MemoTallow;
  TStatusBar* StatusBar1;
  TDosCommand* DosCommand1;
  TTimer* ProgressTimer;  // refreshes StatusBar1 while a run is under way
  // The guide shown when no program opens the read-me document: made at its first showing.
  TForm* ReadMeForm = nullptr;
  TMemo* ReadMeText = nullptr;
  TButton* ReadMeClose = nullptr;

  void FormCreate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void StopHarvest1Click(TObject* sender);
  // Ask for the source variable ("" turns it off) and the directory id ("" gives INSTALLDIR).
  void SourceVariable1Click(TObject* sender);
  void DirectoryId1Click(TObject* sender);
  void Exit1Click(TObject* sender);
  void ReadMe1Click(TObject* sender);
  void About1Click(TObject* sender);
  void EditFileChange(TObject* sender);
  void EditFilePathChange(TObject* sender);
  void EditFreqPrependChange(TObject* sender);
  void ButtonLoadBasePathsToFragmentClick(TObject* sender);
  void ButtonTallowClick(TObject* sender);
  void DosCommand1NewLine(TObject* sender, const std::string& NewLine, int OutputType);
  void DosCommand1Terminated(TObject* sender);
  void DosCommand1CreateProcessError(TObject* sender, const std::string& message);
  void ProgressTimerTimer(TObject* sender);

  // Puts the default command template into EditTallow.
  void ResetTallowCommand();
  // A line of tallow's output rewritten for the folder being harvested (FragmentBaseName)
  // and the project of EditWXSPathFile; a component line adds its reference to ComponentRefs.
  std::string ProcessLine(const std::string& line);
  std::string NewGuidText();
  // Harvests every listed folder into its fragment file, then shows the summary.
  void RunHarvest();
  // With Harvest at Full Speed: starts the run of every listed folder side by side, staged
  // and all or nothing, on threads of its own; FullSpeedEnded shows what it brought.
  void StartFullSpeedHarvest();
  void FullSpeedEnded();
  // What the File menu's items choose for a run (the source folder is found by the run).
  THarvestOptions HarvestOptions() const;
  // Shows the read-me document's text in the Read Me window (an error box when it cannot
  // be read).
  void ShowReadMeText(const std::string& path);

 private:
  // Runs tallow for the folder of the number-th listed line and saves its fragment file
  // unless the harvest failed; false when the window closed or the run was stopped.
  bool HarvestFolder(int number, const std::string& folder, THarvestRun& run);
  // Adds to MemoTallow the fragment lines that a line of tallow's output gives.
  void AddFragmentLines(std::string_view line);
  // Pauses, then lets the window handle what is pending: false when the window closed.
  bool PauseAndProcess();
  // Where the run stands now.
  TRunProgress Progress() const;
  // Shows Progress in StatusBar1, at most every 100 ms unless forced.
  void ShowProgress(bool force);
  void CreateMenu();
  void CreateTopSettings();
  void CreateTallowList();
  void CreateProgress();
  std::string ProgramPath() const;
  // The least height that keeps the splitter, three lines of MemoTallow and StatusBar1 in
  // view below PanelHolder at its designed height.
  int MinimumHeight();

  std::string sourceVariable_, directoryRef_;  // as entered: "" for off, "" for INSTALLDIR
  TLineChoices lineChoices_;                   // the rewriting's, for the run under way
  bool harvesting_ = false;
  bool harvestCancelled_ = false;            // the window closed during a run
  bool harvestStopped_ = false;              // Stop Harvest was chosen during the run
  THarvestFolder* folderHarvest_ = nullptr;  // the folder under way
  std::string startError_;                   // the runner could not start the command
  int lineHandlerDepth_ = 0;
  // The progress of the run under way.
  std::chrono::steady_clock::time_point runStart_, progressShown_;
  int folderNumber_ = 0, folderCount_ = 0;
  std::string folder_;
  std::uint64_t folderLines_ = 0;
  std::unique_ptr<TFullSpeedHarvest> fullSpeed_;  // the full-speed run under way
  TParallelRunOptions fullSpeedOptions_;          // what it harvests with
  std::unique_ptr<TProjectHold> fullSpeedHold_;   // its hold on the project folder
  bool folderShown_ = false;     // StatusBar1 may name the folder: its harvester has started
  std::size_t foldersEnded_ = 0;  // the folders of the run whose harvester ended
  // Outlives the window in what waits for the desktop's opener: the window is gone once
  // this has expired.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};
