#pragma once
// The command line of quarnel.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/HarvestRun.h"

struct TBatchOptions {
  bool help = false;
  bool version = false;
  std::string project;
  std::string source;
  std::string prefix{DefaultFragmentPrefix};
  bool includeUi = false;
  std::string commandTemplate{QuotedTallowTemplate};
  std::vector<std::string> folders;  // --folder: harvested in place of the source's subfolders
  std::size_t jobs = 0;              // --jobs: folders harvested at once (ParseBatchOptions: the processors)
  bool check = false;                // --check: compare, write nothing
  // --whole-names, --keep-guids, --component-group, --exclude, --source-var, --directory-ref
  THarvestOptions harvest;
};

// One option of the command line, as the parser reads it and --help shows it.
struct TBatchOption {
  std::string_view name;   // "--project"
  std::string_view value;  // what its value is called ("FILE"), "" for an option without one
  // How it stands in the usage lines ("[--prefix TEXT]"), "" when it stands in none.
  std::string_view usage;
  // Its lines in the list of options, after its name; line breaks as they are to stand.
  std::string_view help;
  // Takes the option's value ("" for an option without one) into the options; throws
  // TBatchFailure (exUsage) for a value it cannot use.
  void (*set)(TBatchOptions& options, const std::string& value);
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
  exBusy = 9,           // another harvest is running in the project folder
  exInterrupted = 128,  // plus the number of the signal that stopped the run
};

// Stops the program with an exit code and a one-line message.
struct TBatchFailure {
  TBatchExit exitCode;
  std::string message;
};

// Reads the arguments ("--name value" or "--name=value"). Throws TBatchFailure (exUsage).
TBatchOptions ParseBatchOptions(int argc, const char* const* argv);

// The options, in the order --help lists them.
std::span<const TBatchOption> BatchOptionTable();

// What --help prints: the usage lines and the options from BatchOptionTable, between the
// fixed paragraphs.
std::string BatchHelpText();
