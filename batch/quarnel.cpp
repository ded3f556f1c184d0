// quarnel: the harvest of QuarnelGui from the command line, for scripted builds.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "platform/Console.h"
#include "platform/ProgramPath.h"
#include "support/ApplicationWorkUnit.h"

namespace {

int Fail(int exitCode, const std::string& message) {
  std::fprintf(stderr, "quarnel: %s\n", message.c_str());
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    std::vector<const char*> args;
    for (const std::string& argument : arguments) args.push_back(argument.c_str());
    const TBatchOptions options = ParseBatchOptions(static_cast<int>(args.size()), args.data());
    if (options.help) {
      std::fputs(BatchHelpText().c_str(), stdout);
    } else if (options.version) {
      std::printf("quarnel %s\n", FileVersionText(platform::ProgramPath()).c_str());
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
