// quarnel: the harvest of QuarnelGui from the command line, for scripted builds.
#include <exception>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "platform/Console.h"
#include "platform/Memory.h"
#include "platform/ProgramPath.h"
#include "support/ApplicationWorkUnit.h"

namespace {

// quarnel's text goes out as the system's console programs write theirs: on a Windows
// console through WriteConsoleW, redirected as UTF-8 (platform/Console.h).
int Fail(int exitCode, const std::string& message) {
  platform::WriteStandardText(platform::StandardStream::Error, "quarnel: " + message + "\n");
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareMemoryForThreads();  // the folders are harvested on threads side by side
  try {
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    std::vector<const char*> args;
    for (const std::string& argument : arguments) args.push_back(argument.c_str());
    const TBatchOptions options = ParseBatchOptions(static_cast<int>(args.size()), args.data());
    if (options.help) {
      platform::WriteStandardOutput(BatchHelpText());
    } else if (options.version) {
      platform::WriteStandardOutput("quarnel " + FileVersionText(platform::ProgramPath()) + "\n");
    } else {
      RunBatchHarvest(options);
    }
    return exOk;
  } catch (const TBatchFailure& failure) {
    return Fail(failure.exitCode, failure.message);
  } catch (const std::exception& e) {
    return Fail(exFailed, e.what());
  }
}
