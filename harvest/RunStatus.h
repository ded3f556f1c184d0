#pragma once
// The texts that tell how far a harvest run is and how it ended: the window's status line
// and the comment that opens the summary of a stopped run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A count with a comma between groups of three digits: 1204 gives "1,204".
std::string GroupedNumber(std::uint64_t number);

// A time as M:SS ("0:42", "13:05"), from an hour on as H:MM:SS ("1:02:03"); parts of a
// second are dropped, a negative time counts as 0.
std::string ElapsedText(std::chrono::milliseconds elapsed);

// The last part of a folder path, trailing delimiters ignored ("/a/Common Files/" gives
// "Common Files"); the path as it stands when it has no such part.
std::string FolderName(std::string_view folder);

// Where a run stands: the folder's number among the listed lines, their count, its name,
// the complete lines received for it and the time since the run started.
struct TRunProgress {
  int FolderNumber = 0;
  int FolderCount = 0;
  std::string FolderName;
  std::uint64_t Lines = 0;
  std::chrono::milliseconds Elapsed{0};
};

// "Folder 3 of 10: Common Files, 1,204 lines, 0:42".
std::string RunningStatus(const TRunProgress& progress);
// "Done with 57 components in 1:23", then "; 2 folders not harvested" when some failed.
std::string DoneStatus(std::size_t components, std::size_t failedFolders, std::chrono::milliseconds elapsed);
// "Stopped at folder 2 of 3: Foo, after 0:05".
std::string StoppedStatus(const TRunProgress& progress);
// "Ended by an error at folder 2 of 3: Foo, after 0:05".
std::string ErrorStatus(const TRunProgress& progress);

// Where a run with its folders harvested side by side stands (TParallelRun).
struct TParallelProgress {
  std::size_t Count = 0;        // folders in the list
  std::size_t Taken = 0;        // folders of the list taken so far (started, or passed over as missing)
  std::size_t Done = 0;         // folders completed
  std::size_t UnderWay = 0;     // folders being harvested now
  std::string Folder;           // the folder taken last
  std::size_t FolderLines = 0;  // the lines its harvester has printed so far (0 for a missing folder)
  std::size_t Lines = 0;        // the lines every harvester of the run has printed so far
};

// Such a run in the window's status line: "3 of 10 folders done, 4 under way, 12,345 lines,
// 0:02"; a missing folder passed over counts as done.
std::string SideBySideStatus(const TParallelProgress& progress, std::chrono::milliseconds elapsed);
// Such a run in quarnel's progress line: "[3/10] /src/Common Files: 1204 lines", the folder
// taken last with its lines (the path's non-printable bytes escaped).
std::string TakenFolderStatus(const TParallelProgress& progress);
// How such a run ended when it wrote nothing: "Stopped after 0:05; no fragment file was
// written", "Ended by an error after 0:05; no fragment file was written".
std::string StoppedUnwrittenStatus(std::chrono::milliseconds elapsed);
std::string ErrorUnwrittenStatus(std::chrono::milliseconds elapsed);

// The comment line that opens the summary of a run stopped at the folder: it names the
// folder and says that no fragment was written for it nor for the lines listed after it.
std::string StoppedComment(int folderNumber, int folderCount, std::string_view folder);
