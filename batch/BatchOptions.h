#pragma once
// The command line of quarnel.
#include <string>
#include <vector>

#include "harvest/HarvestRun.h"

struct TBatchOptions {
  bool help = false;
  bool version = false;
  std::string project;
  std::string source;
  std::string prefix{DefaultFragmentPrefix};
  bool includeUi = false;
  bool wholeNames = false;  // --whole-names: fragments and ids named by the whole folder names
  std::string commandTemplate{QuotedTallowTemplate};
  std::vector<std::string> folders;     // --folder: harvested in place of the source's subfolders
  std::size_t jobs = 0;                 // --jobs: folders harvested at once (ParseBatchOptions: the processors)
  bool keepGuids = false;               // --keep-guids
  bool check = false;                   // --check: compare, write nothing
  bool componentGroups = false;         // --component-group
  std::vector<std::string> exclusions;  // --exclude PATTERN
};

// Exit codes; each failure also prints one line on standard error.
enum TBatchExit : int {
  exOk = 0,
  exFailed = 1,         // anything else that stopped the run
  exUsage = 2,          // a missing or unusable argument
  exProjectFolder = 3,  // the project folder cannot be made current
  exSourceFolder = 4,   // the source folder does not exist or cannot be read
  exHarvester = 5,      // the harvester cannot be started, or failed for a folder
  exFragmentWrite = 6,  // a fragment file cannot be written
  exFragmentClash = 7,  // two folders give the same fragment file or ids, or one would replace a source
  exWouldChange = 8,    // --check: a fragment would change
  exInterrupted = 128,  // plus the number of the signal that stopped the run
};

// Stops the program with an exit code and a one-line message.
struct TBatchFailure {
  TBatchExit exitCode;
  std::string message;
};

// Reads the arguments ("--name value" or "--name=value"). Throws TBatchFailure (exUsage).
TBatchOptions ParseBatchOptions(int argc, const char* const* argv);

extern const char* const BatchHelpText;
