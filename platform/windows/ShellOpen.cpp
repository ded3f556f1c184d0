// Shell open on Windows: ShellExecuteW with the default verb, the parameters, the working
// folder and the show mode as given. The system has opened the file when the call returns.
#include "platform/ShellOpen.h"

#include <thread>
#include <utility>

#include "platform/windows/Text.h"

#include <shellapi.h>  // after windows.h

namespace platform {

namespace {

ShellOpenOutcome OutcomeOf(INT_PTR result) {
  switch (result) {
    case SE_ERR_FNF:
    case SE_ERR_PNF: return ShellOpenOutcome::FileMissing;
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE: return ShellOpenOutcome::NoOpener;
    default: return ShellOpenOutcome::Failed;
  }
}

}  // namespace

bool ShellOpenFile(const std::string& file, const std::string& parameters, const std::string& folder, int showMode,
                   ShellOpenDone done) {
  const std::wstring wideFile = windows::Wide(file), wideParameters = windows::Wide(parameters),
                     wideFolder = windows::Wide(folder);
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, nullptr, wideFile.c_str(), parameters.empty() ? nullptr : wideParameters.c_str(),
                      folder.empty() ? nullptr : wideFolder.c_str(), showMode));
  if (result <= 32) {  // 32 and below: the system's reason why nothing was opened
    if (done) done(file.empty() ? ShellOpenOutcome::FileMissing : OutcomeOf(result));
    return false;
  }
  if (done) std::thread([done = std::move(done)] { done(ShellOpenOutcome::Opened); }).detach();
  return true;
}

}  // namespace platform
