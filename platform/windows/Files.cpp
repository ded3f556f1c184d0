// File access on Windows: every path as UTF-16, as it stands, so that UNC ("\\server\share")
// and "\\?\" paths keep their meaning.
#include "platform/Files.h"

#include "platform/windows/Text.h"

namespace platform {

std::filesystem::path NativePath(std::string_view path) { return std::filesystem::path(windows::Wide(path)); }

std::string PathText(const std::filesystem::path& path) { return windows::Utf8(path.native()); }

namespace {

// The identity of an existing file or folder (links followed).
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for metadata only, so a file that others have open without sharing can still be
  // identified. The backup flag admits folders.
  const windows::Handle file(::CreateFileW(windows::Wide(path).c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && ::GetFileInformationByHandle(file.Get(), &info);
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  // These attributes describe the link, not its target, so the target has to be opened. A link
  // that leads nowhere counts as kNone.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {  // a link: what it leads to
    BY_HANDLE_FILE_INFORMATION info{};
    if (!Identity(path, info)) return PathKind::kNone;
    return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::kOther;
  return PathKind::kFile;
}

// Two hard links to one file compare as the same; if either path cannot be opened, the answer is
// false.
bool IsSameExistingFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return Identity(a, first) && Identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// Folders are left out because on them the attribute does not stop writing inside.
bool HasReadOnlyAttribute(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

// Closes the previous file first, so a reader can be reused; after a failed open it holds none.
// Sharing write access allows reading a file that another program has open for writing, such as a
// growing log.
std::error_code FileReader::Open(const std::string& path) {
  Close();
  const HANDLE file = ::CreateFileW(windows::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return windows::LastError();
  file_ = reinterpret_cast<std::intptr_t>(file);
  return {};
}

// A result of 0 with error clear means the end of the file (or a size of 0), so callers have to
// look at error to tell a failure apart. Fewer bytes than asked is no error.
std::size_t FileReader::Read(char* buffer, std::size_t size, std::error_code& error) {
  error.clear();
  if (file_ == -1) {
    error = std::error_code(ERROR_INVALID_HANDLE, windows::ErrorCategory());
    return 0;
  }
  DWORD n = 0;
  // Capped at 1 GiB, since a plain cast would turn a size of 4 GiB into 0, which looks like the
  // end of the file.
  const DWORD piece = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(file_), buffer, piece, &n, nullptr)) {
    error = windows::LastError();
    return 0;
  }
  return n;
}

// Resetting file_ to -1 makes a second Close do nothing, so a handle value the system has reused
// is never closed by mistake.
void FileReader::Close() {
  if (file_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(file_));
  file_ = -1;
}

}  // namespace platform
