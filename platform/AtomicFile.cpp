// The parts of the atomic-file service that are the same on every platform.
#include "platform/AtomicFile.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AtomicFileParts.h"
#include "platform/Paths.h"

namespace platform {

bool IsStagingName(std::string_view fileName) {
  constexpr std::size_t length = StagingPrefix.size() + 8;
  if (fileName.size() != length || !fileName.starts_with(StagingPrefix)) return false;
  for (char c : fileName.substr(StagingPrefix.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

// The folder part of a path with its delimiter ("" for a bare name). Windows takes "/" too.
std::string FolderPart(const std::string& path) {
  std::size_t split = LastPathSplit(path);
  if (PathDelim != '/') {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && (split == std::string::npos || slash > split)) split = slash;
  }
  return split == std::string::npos ? std::string() : path.substr(0, split + 1);
}

// A name for a temporary file: the prefix and eight hex digits.
std::string StagingName() {
  char name[16];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(atomic::RandomNumber()));
  return std::string(StagingPrefix) + name;
}

// The folder holds of this process: one per folder, shared by all its writers there.
class FolderHolds {
 public:
  static FolderHolds& Instance() {
    static FolderHolds* const holds = new FolderHolds;  // outlives every StagedFile, also at exit
    return *holds;
  }

  // The folder taken exclusively for this process: its token, or -1 when this process or
  // another holds it. Throws std::system_error when it cannot be opened.
  std::intptr_t TakeExclusive(const std::string& folder) {
    std::lock_guard lock(mutex_);
    if (const auto identity = atomic::IdentityOfFolder(folder); identity && Find(*identity))
      return -1;  // this process writes there: only shared
    const std::intptr_t token = atomic::OpenFolderAlone(folder);
    if (token == -1) return -1;
    entries_.push_back({atomic::IdentityOfHold(token).value_or(atomic::FolderIdentity{}), token, 1, true});
    return token;
  }

  // True when the token is an exclusive hold that no writer of this process shares now.
  bool HeldAlone(std::intptr_t token) {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
      if (entry.token == token) return entry.exclusive && entry.users == 1;
    return false;
  }

  // A writer's hold: the one this process has on the folder (an exclusive one included),
  // else a new one.
  std::intptr_t Acquire(const std::string& folder) {
    std::lock_guard lock(mutex_);
    if (const auto identity = atomic::IdentityOfFolder(folder))
      if (Entry* entry = Find(*identity)) return Share(*entry);
    const std::intptr_t token = atomic::OpenFolderForWriters(folder);
    if (token == -1) return -1;
    const auto identity = atomic::IdentityOfHold(token);
    if (!identity) {
      atomic::CloseFolder(token);
      return -1;
    }
    if (Entry* entry = Find(*identity)) {  // reached by another name
      atomic::CloseFolder(token);
      return Share(*entry);
    }
    entries_.push_back({*identity, token, 1, false});
    return token;
  }

  void Release(std::intptr_t token) {
    if (token == -1) return;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->token == token) {
        if (--it->users == 0) {
          atomic::CloseFolder(it->token);
          entries_.erase(it);
        }
        return;
      }
  }

 private:
  struct Entry {
    atomic::FolderIdentity identity;
    std::intptr_t token;
    int users;
    bool exclusive;  // a FolderLock's
  };
  Entry* Find(const atomic::FolderIdentity& identity) {
    for (Entry& entry : entries_)
      if (entry.identity == identity) return &entry;
    return nullptr;
  }
  static std::intptr_t Share(Entry& entry) {
    ++entry.users;
    return entry.token;
  }
  std::mutex mutex_;  // guards entries_
  std::vector<Entry> entries_;
};

}  // namespace

namespace atomic {

std::intptr_t HoldForWriter(const std::string& folder) { return FolderHolds::Instance().Acquire(folder); }
void LetGo(std::intptr_t token) { FolderHolds::Instance().Release(token); }

}  // namespace atomic

std::unique_ptr<FolderLock> FolderLock::TryTake(const std::string& folder) {
  const std::intptr_t token = FolderHolds::Instance().TakeExclusive(folder);
  if (token == -1) return nullptr;
  return std::unique_ptr<FolderLock>(new FolderLock(folder, token));
}

FolderLock::~FolderLock() { FolderHolds::Instance().Release(token_); }

namespace {

// Removes the temporary files of this service in the folder held (token) alone.
std::size_t RemoveLeftoversHeld(std::intptr_t token, const std::string& folder) {
  std::size_t removed = 0;
  for (const std::string& name : atomic::EntryNames(token, folder))
    if (IsStagingName(name) && atomic::IsPlainFileIn(token, folder, name) && atomic::RemoveFileIn(token, folder, name))
      ++removed;
  return removed;
}

}  // namespace

std::size_t RemoveStagingLeftovers(const std::string& folder) {
  const std::intptr_t token = atomic::OpenFolderToClear(folder);
  if (token == -1) return 0;  // a writer holds the folder, or it cannot be opened
  const std::size_t removed = RemoveLeftoversHeld(token, folder);
  atomic::CloseFolder(token);  // and with it the hold
  return removed;
}

std::size_t FolderLock::RemoveStagingLeftovers() const {
  return FolderHolds::Instance().HeldAlone(token_) ? RemoveLeftoversHeld(token_, folder_) : 0;
}

StagedFile::StagedFile(const std::string& target, FileAccess access, AtLink atLink)
    : target_(target), replaced_(atLink == AtLink::Follow ? FinalTarget(target) : target) {
  const std::string folder = FolderPart(replaced_);
  folderLock_ = atomic::HoldForWriter(folder);
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + StagingName();
    bool exists = false;
    file_ = atomic::CreateNewFile(temporary_, access, error, exists);
    if (file_ != -1) return;
    if (!exists) break;
  }
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
  throw std::system_error(error, "cannot create a temporary file beside \"" + target_ + "\"");
}

StagedFile::~StagedFile() {
  if (!committed_) Discard();
  ReleaseReplaced();
}

// Ownership of a staged file moves with it; the one left behind has nothing to discard.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, -1)),
      folderLock_(std::exchange(other.folderLock_, -1)),
      replacedHold_(std::exchange(other.replacedHold_, -1)),
      written_(other.written_),
      writingBack_(other.writingBack_),
      committed_(std::exchange(other.committed_, true)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (!committed_) Discard();
    ReleaseReplaced();
    target_ = std::move(other.target_);
    replaced_ = std::move(other.replaced_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::exchange(other.file_, -1);
    folderLock_ = std::exchange(other.folderLock_, -1);
    replacedHold_ = std::exchange(other.replacedHold_, -1);
    written_ = other.written_;
    writingBack_ = other.writingBack_;
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
}

void WriteFileAtomically(const std::string& target, std::string_view bytes, FileAccess access, AtLink atLink) {
  StagedFile file(target, access, atLink);
  file.Write(bytes);
  file.Commit();
}

namespace {

// What a staged file has written goes to the disk in steps of this size while it is written.
// (1 MB: measured faster than 2 and 4 MB, and than none, for fragments of 4 and 12 MB.)
constexpr std::uint64_t WriteBackStep = 1 << 20;

}  // namespace

void StagedFile::Write(std::string_view bytes) {
  if (const std::error_code error = atomic::WriteAll(file_, bytes))
    throw std::system_error(error, "cannot write \"" + target_ + "\"");
  written_ += bytes.size();
  if (written_ - writingBack_ < WriteBackStep) return;
  atomic::StartWriteBack(file_, writingBack_, written_ - writingBack_);
  writingBack_ = written_;
}

void StagedFile::Finish() {
  if (file_ == -1) return;
  if (const std::error_code error = atomic::FlushAndClose(std::exchange(file_, -1)))
    throw std::system_error(error, "cannot write \"" + target_ + "\"");
}

void StagedFile::Rename() {
  if (committed_) return;
  Finish();
  if (const std::error_code error = atomic::MoveOver(temporary_, replaced_))
    throw std::system_error(error, "cannot replace \"" + target_ + "\"");
  committed_ = true;
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
}

void StagedFile::Commit() {
  if (committed_) return;
  Rename();
  // The rename is durable once the folder is synced; at best effort, as the file is in place.
  SyncFolder(FolderPart(replaced_));
  ReleaseReplaced();
}

namespace {

// The replaced files held open by this process: a few at most, so that its descriptors
// stay for other work.
constexpr int MostHeld = 64;
std::atomic<int> held{0};

// Closes a replaced file held open, which frees it unless it is still named.
void CloseReplaced(std::intptr_t hold) noexcept {
  atomic::CloseFile(hold);
  --held;
}

}  // namespace

void StagedFile::HoldReplaced() noexcept {
  if (committed_ || replacedHold_ != -1) return;
  if (held.fetch_add(1) >= MostHeld) {
    --held;
    return;
  }
  replacedHold_ = atomic::HoldReplacedFile(replaced_);
  if (replacedHold_ == -1) --held;
}

void StagedFile::ReleaseReplaced() noexcept {
  if (replacedHold_ != -1) CloseReplaced(std::exchange(replacedHold_, -1));
}

void StagedFile::Keep() noexcept {
  if (file_ != -1) atomic::CloseFile(std::exchange(file_, -1));
  temporary_.clear();
  committed_ = true;  // nothing left for the destructor to remove
  atomic::LetGo(std::exchange(folderLock_, -1));
}

void StagedFile::Discard() noexcept {
  if (file_ != -1) atomic::CloseFile(std::exchange(file_, -1));
  if (!temporary_.empty()) atomic::RemoveFile(temporary_);
  temporary_.clear();
  atomic::LetGo(std::exchange(folderLock_, -1));
}

std::string StagedFile::Contents() const {
  if (temporary_.empty())
    throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "cannot read \"" + target_ + "\"");
  return atomic::ReadWholeFile(temporary_, UINT64_MAX).value_or(std::string());
}

// ---- commits of several files

namespace {

constexpr std::string_view RecordHeader = "staged-files commit 1";
constexpr std::string_view RecordEnd = "end";

// A name in the record: the bytes below 0x20 and "%" as "%XX", so that tabs and line ends
// stay the record's own.
std::string Escaped(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescaped(std::string_view text, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return false;
    name += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return true;
}

// A path of the record, relative to its folder: no root, no drive, no ".." among its names.
bool IsInsideName(const std::string& name) {
  if (name.empty() || IsPathSplitChar(name.front()) || name.front() == '/') return false;
  if (HasDriveDelim && name.find(DriveDelim) != std::string::npos) return false;
  std::size_t from = 0;
  while (from <= name.size()) {
    std::size_t end = from;
    while (end < name.size() && !IsPathSplitChar(name[end]) && name[end] != '/') ++end;
    const std::string_view part = std::string_view(name).substr(from, end - from);
    if (part == ".." || (part.empty() && end < name.size())) return false;
    from = end + 1;
  }
  return true;
}

struct RecordEntry {
  std::string staged, target;  // relative to the record's folder
};

// The record's entries; none when it is not a whole record that this service writes.
std::optional<std::vector<RecordEntry>> ParseRecord(std::string_view text) {
  std::vector<RecordEntry> entries;
  bool header = false, ended = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // a record ends with its end line
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (ended) return std::nullopt;
    if (!header) {
      if (line != RecordHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (line == RecordEnd) {
      ended = true;
      continue;
    }
    const std::size_t tab = line.find('\t');
    RecordEntry entry;
    if (tab == std::string_view::npos || !Unescaped(line.substr(0, tab), entry.staged) ||
        !Unescaped(line.substr(tab + 1), entry.target))
      return std::nullopt;
    // A temporary file of this service beside its target, both inside the folder.
    const std::string stagedFolder = FolderPart(entry.staged);
    if (!IsInsideName(entry.staged) || !IsInsideName(entry.target) || stagedFolder != FolderPart(entry.target) ||
        !IsStagingName(std::string_view(entry.staged).substr(stagedFolder.size())))
      return std::nullopt;
    entries.push_back(std::move(entry));
  }
  if (!ended) return std::nullopt;
  return entries;
}

std::string WithDelimiter(const std::string& folder) {
  return folder.empty() || IsPathSplitChar(folder.back()) || folder.back() == '/' ? folder : folder + PathDelim;
}

// A test of the commit's order: with QUARNEL_COMMIT_KILL_AT=N the process ends at once
// (nothing unwound, as under kill -9) just before its N-th rename.
void EndHereForTest(std::size_t rename) {
  static const char* const at = std::getenv("QUARNEL_COMMIT_KILL_AT");
  if (at && std::strtoul(at, nullptr, 10) == rename) std::_Exit(137);
}

}  // namespace

void CommitTogether(std::vector<StagedFile>& files, const std::string& folder, ReplacedRelease* release) {
  if (files.empty()) return;
  const std::string base = WithDelimiter(folder);
  std::string record(RecordHeader);
  record += '\n';
  std::set<std::string> folders;
  for (StagedFile& file : files) {
    file.Finish();
    const std::string& temporary = file.TemporaryPath();
    const std::string& target = file.Target();
    if (!temporary.starts_with(base) || !target.starts_with(base) || FolderPart(temporary) != FolderPart(target))
      throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                              "cannot commit \"" + target + "\" from its folder \"" + folder + "\"");
    record += Escaped(temporary.substr(base.size())) + '\t' + Escaped(target.substr(base.size())) + '\n';
    folders.insert(FolderPart(target));
  }
  record += RecordEnd;
  record += '\n';
  const std::string recordPath = base + std::string(CommitRecordName);
  WriteFileAtomically(recordPath, record, FileAccess::OwnerOnly, AtLink::Replace);  // synced before any rename
  std::size_t renames = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    EndHereForTest(++renames);
    try {
      files[i].Rename();
    } catch (...) {
      // The set is whole only once every rename is made: the rest stay for the record.
      for (std::size_t rest = i; rest < files.size(); ++rest) files[rest].Keep();
      throw;
    }
  }
  for (const std::string& renamed : folders) SyncFolder(renamed);
  EndHereForTest(++renames);
  atomic::RemoveFile(recordPath);
  if (release) return release->Start(files);
  std::size_t holding = 0;
  for (const StagedFile& file : files) holding += file.HoldsReplaced();
  if (holding <= 1) {
    for (StagedFile& file : files) file.ReleaseReplaced();
    return;
  }
  ReplacedRelease all;  // waits for them as it ends
  all.Start(files);
}

ReplacedRelease& ReplacedRelease::operator=(ReplacedRelease&& other) noexcept {
  if (this != &other) {
    Wait();
    threads_ = std::move(other.threads_);
  }
  return *this;
}

void ReplacedRelease::Start(std::vector<StagedFile>& files) {
  threads_.reserve(threads_.size() + files.size());
  for (StagedFile& file : files) {
    if (file.replacedHold_ == -1) continue;
    const std::intptr_t hold = std::exchange(file.replacedHold_, -1);
    try {
      threads_.emplace_back([hold] { CloseReplaced(hold); });
    } catch (const std::system_error&) {  // no thread to be had: let go of it here
      CloseReplaced(hold);
    }
  }
}

void ReplacedRelease::Wait() noexcept {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool HasCommitRecord(const std::string& folder) {
  return atomic::IsPlainFile(WithDelimiter(folder) + std::string(CommitRecordName));
}

std::optional<std::size_t> CompleteCommit(const std::string& folder) {
  const std::string base = WithDelimiter(folder);
  const std::string recordPath = base + std::string(CommitRecordName);
  const std::optional<std::string> text = atomic::ReadWholeFile(recordPath, 1 << 24);
  if (!text) return std::nullopt;
  const std::optional<std::vector<RecordEntry>> entries = ParseRecord(*text);
  if (!entries)
    throw std::runtime_error("\"" + recordPath +
                             "\" is not the record of a commit that was cut off, as this program writes it; "
                             "remove it when no harvest is under way");
  std::size_t renamed = 0;
  std::set<std::string> folders;
  for (const RecordEntry& entry : *entries) {
    // A temporary file that is gone has been renamed already: every one was in place
    // before the record was written.
    if (!atomic::IsPlainFile(base + entry.staged)) continue;
    if (const std::error_code error = atomic::MoveOver(base + entry.staged, base + entry.target))
      throw std::system_error(error, "cannot replace \"" + base + entry.target + "\"");
    folders.insert(FolderPart(base + entry.target));
    ++renamed;
  }
  for (const std::string& synced : folders) SyncFolder(synced);
  atomic::RemoveFile(recordPath);
  SyncFolder(base);
  return renamed;
}

}  // namespace platform
