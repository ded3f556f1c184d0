// Shell open on Windows: ShellExecuteExW with the default verb, the parameters, the working
// folder and the show mode as given, and no error boxes of the system's own. The system has
// opened the file when the call returns.
#include "platform/ShellOpen.h"

#include <thread>
#include <utility>

#include "platform/windows/Text.h"

#include <shellapi.h>  // after windows.h

namespace platform {

namespace {

ShellOpenOutcome OutcomeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ShellOpenOutcome::FileMissing;
    case ERROR_NO_ASSOCIATION:
      return ShellOpenOutcome::NoOpener;
    default:
      return ShellOpenOutcome::Failed;
  }
}

bool EndsAtOnce(ShellOpenOutcome outcome, const ShellOpenDone& done) {
  if (done) done(outcome);
  return false;
}

bool IsRelative(const std::string& path) {
  return !(path.size() >= 2 && path[1] == ':') && !path.starts_with('\\') && !path.starts_with('/');
}

}  // namespace

bool ShellOpenFile(const std::string& file, const std::string& parameters, const std::string& folder, int showMode,
                   ShellOpenDone done) {
  const std::string where = IsRelative(file) && !folder.empty() ? folder + "\\" + file : file;
  if (file.empty() || ::GetFileAttributesW(windows::Wide(where).c_str()) == INVALID_FILE_ATTRIBUTES)
    return EndsAtOnce(ShellOpenOutcome::FileMissing, done);
  const std::wstring wideFile = windows::Wide(file), wideParameters = windows::Wide(parameters),
                     wideFolder = windows::Wide(folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpFile = wideFile.c_str();
  info.lpParameters = parameters.empty() ? nullptr : wideParameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : wideFolder.c_str();
  info.nShow = showMode;
  if (!::ShellExecuteExW(&info)) return EndsAtOnce(OutcomeOf(::GetLastError()), done);
  if (done) std::thread([done = std::move(done)] { done(ShellOpenOutcome::Opened); }).detach();
  return true;
}

}  // namespace platform
