/*
 * Finds where a path really leads by opening it and asking the system for the final name of the
 * handle. LinkTarget checks the entry's own attributes first and then resolves the same way, so it
 * gives the end of a chain of links, not the next step.
 */
#include "platform/Links.h"

#include <vector>

#include "platform/windows/Text.h"

namespace platform {

namespace {

// The final path of what the handle names, without the "\\?\" the system puts before it.
std::string FinalPath(HANDLE file) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    // On success the length leaves out the null; when the buffer is too small it counts it, so
    // resizing to it is enough.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      // "\\?\UNC\server\share" loses 8 characters and becomes "\\server\share"; "\\?\C:\a" loses
      // 4.
      if (path.starts_with(L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
      else if (path.starts_with(L"\\\\?\\"))
        path = path.substr(4);
      return windows::Utf8(path);
    }
    buffer.resize(length);
  }
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
  // Access 0 is enough to ask for the name, and folders open only with FILE_FLAG_BACKUP_SEMANTICS.
  windows::Handle file(::CreateFileW(windows::Wide(path.empty() ? "." : path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file ? FinalPath(file.Get()) : std::string();
}

std::optional<std::string> LinkTarget(const std::string& path) {
  if (!IsReparsePoint(path)) return std::nullopt;
  // A link whose target cannot be opened gives an empty string, not nullopt.
  return ResolvedPath(path);
}

}  // namespace platform
