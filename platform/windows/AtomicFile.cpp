// The atomic-file service on Windows: CreateFileW(CREATE_NEW), WriteFile, FlushFileBuffers,
// then MoveFileExW with REPLACE_EXISTING and WRITE_THROUGH. A writer holds its folder open
// with write access, shared; RemoveStagingLeftovers opens it without sharing write access,
// which the system refuses while any writer holds it, and which keeps writers out meanwhile.
// A FolderLock holds the folder with write access, sharing none: the writers of its own
// process share its handle.
#include "platform/AtomicFile.h"

#include <algorithm>
#include <vector>

#include "platform/AtomicFileParts.h"
#include "platform/Guid.h"
#include "platform/Links.h"
#include "platform/windows/Text.h"

namespace platform {

namespace {

[[noreturn]] void Throw(const std::string& what) { windows::ThrowLastError(what); }

HANDLE FileOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// An empty name stands for the current folder. CreateFileW opens a directory only with
// FILE_FLAG_BACKUP_SEMANTICS.
HANDLE OpenFolder(const std::string& folder, DWORD access, DWORD share) {
  return ::CreateFileW(windows::Wide(folder.empty() ? "." : folder).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of an entry of the folder.
std::string PathIn(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

}  // namespace

// The final target of a symbolic link (a reparse point), else the path.
std::string FinalTarget(const std::string& path) {
  const std::optional<std::string> link = LinkTarget(path);
  return link && !link->empty() ? *link : path;
}

// Every rename is written through (MOVEFILE_WRITE_THROUGH): nothing is left to sync.
void SyncFolder(const std::string&) {}

namespace atomic {

namespace {

// The volume serial number and the 64-bit file index identify a folder however its path is
// spelled. The index comes in two halves: high 1 and low 2 give 0x100000002.
std::optional<FolderIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FolderIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

// By an open for its attributes alone, which no sharing refuses.
std::optional<FolderIdentity> IdentityOfFolder(const std::string& folder) {
  windows::Handle probe(
      OpenFolder(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  if (!probe) return std::nullopt;
  return IdentityOf(probe.Get());
}

std::optional<FolderIdentity> IdentityOfHold(std::intptr_t token) { return IdentityOf(FileOf(token)); }

// Asks for write access (FILE_ADD_FILE) without sharing it, so the open fails while another handle
// has write access, and later writers are refused as long as this one stays open. The result -1
// means just that sharing conflict; any other failure throws.
std::intptr_t OpenFolderAlone(const std::string& folder) {
  const HANDLE handle = OpenFolder(folder, FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (handle != INVALID_HANDLE_VALUE) return reinterpret_cast<std::intptr_t>(handle);
  if (::GetLastError() == ERROR_SHARING_VIOLATION) return -1;
  Throw("cannot open the folder \"" + folder + "\"");
}

// Writers share write access with each other, so a sharing violation means somebody holds the
// folder without sharing it. That alone is retried, up to 500 times with 10 ms between, about five
// seconds; another error ends the loop at once. Either way the failure comes back as -1 and does
// not throw.
std::intptr_t OpenFolderForWriters(const std::string& folder) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 500; ++attempt) {  // a removal of leftovers takes moments
    handle =
        OpenFolder(folder, FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION) break;
    ::Sleep(10);
  }
  return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

void CloseFolder(std::intptr_t token) { ::CloseHandle(FileOf(token)); }

// Requests no write access itself, so two clearing handles can be open together, but it does not
// share it either: one open writer makes this return -1. There is no waiting here, unlike in
// OpenFolderForWriters.
std::intptr_t OpenFolderToClear(const std::string& folder) {
  const HANDLE handle = OpenFolder(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_DELETE);
  return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

// Lists by path, not through the token. The names include folders and the entries "." and "..", so
// a caller has to filter them, for instance with IsPlainFileIn. A search that cannot start gives
// an empty list, the same as having found nothing.
std::vector<std::string> EntryNames(std::intptr_t /*token*/, const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(windows::Wide(PathIn(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(windows::Utf8(found.cFileName));
  while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool IsPlainFileIn(std::intptr_t /*token*/, const std::string& folder, const std::string& name) {
  return IsPlainFile(PathIn(folder, name));
}

bool RemoveFileIn(std::intptr_t /*token*/, const std::string& folder, const std::string& name) {
  return ::DeleteFileW(windows::Wide(PathIn(folder, name)).c_str()) != 0;
}

// CREATE_NEW makes the check for the name and the creation one step, so two callers can't both get
// the same file. Sharing is 0: nobody else can open it for reading or writing until it is closed.
// On success error and exists are left untouched, so the caller must set them beforehand if it
// reads them.
std::intptr_t CreateNewFile(const std::string& path, FileAccess /*access*/, std::error_code& error, bool& exists) {
  const HANDLE file =
      ::CreateFileW(windows::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<std::intptr_t>(file);
  error = windows::LastError();
  // Sets a taken name apart from real failures such as a missing folder or denied access.
  exists = error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
  return -1;
}

std::error_code WriteAll(std::intptr_t file, std::string_view bytes) {
  if (file == -1) return std::error_code(ERROR_INVALID_HANDLE, windows::ErrorCategory());
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile counts in a 32-bit DWORD, so a larger size must not be passed in one go. Pieces
    // are at most 16 MiB: 40 MiB goes out as 16, 16 and 8.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 24));
    if (!::WriteFile(FileOf(file), bytes.data(), piece, &written, nullptr)) return windows::LastError();
    bytes.remove_prefix(written);
  }
  return {};
}

std::error_code FlushAndClose(std::intptr_t file) {
  // The flush error is fetched before CloseHandle can overwrite it, and the first error wins. The
  // handle is closed even when the flush failed, so the caller must not use or close it again.
  DWORD error = ::FlushFileBuffers(FileOf(file)) ? 0 : ::GetLastError();
  if (!::CloseHandle(FileOf(file)) && error == 0) error = ::GetLastError();
  return error == 0 ? std::error_code() : std::error_code(static_cast<int>(error), windows::ErrorCategory());
}

void CloseFile(std::intptr_t file) { ::CloseHandle(FileOf(file)); }

void StartWriteBack(std::intptr_t, std::uint64_t, std::uint64_t) {}  // FlushFileBuffers at the end does it all

// Holds nothing on this platform; -1 is the value for "no handle" throughout these functions.
std::intptr_t HoldReplacedFile(const std::string&) { return -1; }

std::uint32_t RandomNumber() { return NewGuid().Data1; }

// The attributes are those of the entry itself, so a symbolic link is not plain even when it leads
// to an ordinary file. A missing path gives false too.
bool IsPlainFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
// which could be seen half done. Both paths therefore have to be on one volume.
std::error_code MoveOver(const std::string& from, const std::string& to) {
  if (::MoveFileExW(windows::Wide(from).c_str(), windows::Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return windows::LastError();
}

// Only a missing file or folder gives nullopt; an empty file gives an empty string, and every
// other failure throws.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t limit) {
  const std::wstring wide = windows::Wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Throw("cannot read \"" + path + "\"");
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    ::SetLastError(ERROR_INVALID_FUNCTION);
    Throw("\"" + path + "\" is no regular file");
  }
  // If the path has become a link since the attributes were read, FILE_FLAG_OPEN_REPARSE_POINT
  // opens the link itself and not its target. Sharing delete access lets others rename or delete
  // the file during the read, while writers are kept out.
  windows::Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) Throw("cannot read \"" + path + "\"");
  std::string bytes;
  char buffer[1 << 14];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) Throw("cannot read \"" + path + "\"");
    if (read == 0) break;
    bytes.append(buffer, read);
    // Checked after each piece, so a file of exactly limit bytes passes, and memory use exceeds
    // the limit by at most one 16 KiB buffer before the throw.
    if (bytes.size() > limit) {
      ::SetLastError(ERROR_FILE_TOO_LARGE);
      Throw("cannot read \"" + path + "\"");
    }
  }
  return bytes;
}

void RemoveFile(const std::string& path) { ::DeleteFileW(windows::Wide(path).c_str()); }

}  // namespace atomic

}  // namespace platform
