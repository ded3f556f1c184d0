// The atomic-file service on Windows: CreateFileW(CREATE_NEW), WriteFile, FlushFileBuffers,
// then MoveFileExW with REPLACE_EXISTING and WRITE_THROUGH.
#include "platform/AtomicFile.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Guid.h"
#include "platform/windows/Text.h"

namespace platform {

namespace {

[[noreturn]] void Throw(const std::string& what) { windows::ThrowLastError(what); }

HANDLE FileOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The folder part of a path, with its delimiter; the system takes "/" for "\" too.
std::string FolderOf(const std::string& path) {
  const std::size_t split = path.find_last_of("\\/:");
  return split == std::string::npos ? std::string() : path.substr(0, split + 1);
}

// The file a rename should replace: the final target of a symbolic link, else the path.
std::string ReplacedFile(const std::string& target) {
  const std::wstring wide = windows::Wide(target);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return target;
  windows::Handle file(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return target;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return target;
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      if (path.starts_with(L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
      else if (path.starts_with(L"\\\\?\\"))
        path = path.substr(4);
      return windows::Utf8(path);
    }
    buffer.resize(length);
  }
}

std::string StagingName() {
  const Guid random = NewGuid();
  char name[16];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(random.Data1));
  return std::string(StagingPrefix) + name;
}

}  // namespace

StagedFile::StagedFile(const std::string& target, FileAccess /*access*/)
    : target_(target), replaced_(ReplacedFile(target)) {
  const std::string folder = FolderOf(replaced_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + StagingName();
    const HANDLE file = ::CreateFileW(windows::Wide(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = reinterpret_cast<std::intptr_t>(file);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  const DWORD error = ::GetLastError();
  temporary_.clear();
  ::SetLastError(error);
  Throw("cannot create a temporary file beside \"" + target_ + "\"");
}

StagedFile::~StagedFile() {
  if (!committed_) Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, -1)),
      committed_(std::exchange(other.committed_, true)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (!committed_) Discard();
    target_ = std::move(other.target_);
    replaced_ = std::move(other.replaced_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::exchange(other.file_, -1);
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
}

void StagedFile::Write(std::string_view bytes) {
  if (file_ == -1) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    Throw("cannot write \"" + target_ + "\"");
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 24));
    if (!::WriteFile(FileOf(file_), bytes.data(), piece, &written, nullptr)) Throw("cannot write \"" + target_ + "\"");
    bytes.remove_prefix(written);
  }
}

void StagedFile::Finish() {
  if (file_ == -1) return;
  const HANDLE file = FileOf(std::exchange(file_, -1));
  DWORD error = ::FlushFileBuffers(file) ? 0 : ::GetLastError();
  if (!::CloseHandle(file) && error == 0) error = ::GetLastError();
  if (error != 0) {
    ::SetLastError(error);
    Throw("cannot write \"" + target_ + "\"");
  }
}

void StagedFile::Commit() {
  if (committed_) return;
  Finish();
  if (!::MoveFileExW(windows::Wide(temporary_).c_str(), windows::Wide(replaced_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Throw("cannot replace \"" + target_ + "\"");
  committed_ = true;
  temporary_.clear();
}

void StagedFile::Discard() noexcept {
  if (file_ != -1) ::CloseHandle(FileOf(file_));
  file_ = -1;
  if (!temporary_.empty()) ::DeleteFileW(windows::Wide(temporary_).c_str());
  temporary_.clear();
}

}  // namespace platform
