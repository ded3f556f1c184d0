/*
 * Sets and reads the process's current folder and makes paths absolute, converting between UTF-8
 * and UTF-16. Failures throw the system's last error.
 */
#include "platform/CurrentFolder.h"

#include <vector>

#include "platform/windows/Text.h"

namespace platform {

void SetCurrentFolder(const std::string& folder) {
  if (!::SetCurrentDirectoryW(windows::Wide(folder).c_str())) windows::ThrowLastError(folder);
}

std::string CurrentFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) windows::ThrowLastError("current folder");
    if (length < buffer.size()) return windows::Utf8(std::wstring_view(buffer.data(), length));
    // When the buffer is too small, length counts the terminator: a path of 300 characters reports
    // 301, and the next call returns 300, which is below 301 and ends the loop.
    buffer.resize(length);
  }
}

std::string FullPath(const std::string& path) {
  const std::wstring wide = windows::Wide(path);
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) windows::ThrowLastError(path);
    if (length < buffer.size()) return windows::Utf8(std::wstring_view(buffer.data(), length));
    buffer.resize(length);
  }
}

}  // namespace platform
