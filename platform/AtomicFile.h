#pragma once
// Files replaced whole or not at all: the new contents go to a temporary file beside the
// target (a short name of fixed length, whatever the target's name), are flushed to the
// disk, and the temporary file is then renamed over the target. A target that is a
// symbolic link is replaced through the link (its final target gets the new contents and
// the link stays), unless the writer asks for the link itself to be replaced.
//
// Several staged files go into place as one with CommitTogether: a commit record beside
// them names each temporary file and its target before the first rename, so that a
// writer killed among the renames leaves a record that CompleteCommit carries out.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Who may read the file that Commit puts in place. POSIX: the mode of the new file (0666 or
// 0600, less the umask). Windows: the file takes its folder's inherited access either way.
enum class FileAccess { Everyone, OwnerOnly };

// What Commit does with a target that is a symbolic link (a reparse point): write through
// it to its final target, or replace the link itself, never touching what it points to.
enum class AtLink { Follow, Replace };

// The temporary files of this service begin with this text and have a fixed length.
inline constexpr std::string_view StagingPrefix = ".qtmp-";

// True for a file name that this service gives its temporary files.
bool IsStagingName(std::string_view fileName);

// The file that replacing path replaces: the final target of a symbolic link, else path.
std::string FinalTarget(const std::string& path);

// Removes the temporary files of this service that writers which ended without removing
// them (killed mid-write) left in the folder (empty: the current folder), and returns how
// many it removed. While a writer of any process stages a file in the folder nothing is
// removed there: every StagedFile holds a shared lock on its folder, and this call takes
// it exclusively or leaves the folder alone.
std::size_t RemoveStagingLeftovers(const std::string& folder);

// New contents for one file, staged beside it until Commit. Destroying an uncommitted
// StagedFile removes its temporary file. Errors are std::system_error naming the file.
class StagedFile {
 public:
  // Creates the temporary file beside target (beside the final target of a link).
  explicit StagedFile(const std::string& target, FileAccess access = FileAccess::Everyone,
                      AtLink atLink = AtLink::Follow);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void Write(std::string_view bytes);
  // Flushes the contents to the disk and closes the temporary file; Commit does it too.
  void Finish();
  // Renames the temporary file over the target and makes the rename itself durable.
  void Commit();
  // The rename alone; SyncFolder of the target's folder makes it durable.
  void Rename();
  // What the temporary file holds (once finished).
  std::string Contents() const;
  // From now until the rename, holds the file that it replaces open, with its cached pages
  // dropped, so that the rename frees nothing: the replaced file's blocks go back when
  // ReleaseReplaced lets go of it (Commit and CommitTogether do, and so does the end of
  // this StagedFile). Best effort: nothing is held when nothing stands there, on Windows,
  // or while this process holds many already.
  void HoldReplaced() noexcept;
  void ReleaseReplaced() noexcept;
  bool HoldsReplaced() const { return replacedHold_ != -1; }
  // Removes the temporary file; the target stays as it was.
  void Discard() noexcept;
  // Lets go of the temporary file without removing it: a commit record names it, for the
  // next CompleteCommit to put in place.
  void Keep() noexcept;

  // The target as given, and the file that Commit replaces (the final target of a link).
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  friend class ReplacedRelease;
  std::string target_, replaced_, temporary_;
  std::intptr_t file_ = -1;        // the open temporary file: a descriptor, or a Windows HANDLE; -1: none
  std::intptr_t folderLock_ = -1;  // the shared lock on the temporary file's folder; -1: none
  std::intptr_t replacedHold_ = -1;  // the replaced file held open (HoldReplaced); -1: none
  std::uint64_t written_ = 0, writingBack_ = 0;  // bytes written, and those of them sent to the disk
  bool committed_ = false;
};

// Replaces target with the bytes, whole or not at all.
void WriteFileAtomically(const std::string& target, std::string_view bytes, FileAccess access = FileAccess::Everyone,
                         AtLink atLink = AtLink::Follow);

// Makes the renames and removals in the folder (empty: the current folder) durable. Errors
// are ignored: the renames have been made.
void SyncFolder(const std::string& folder);

// The file of a commit under way in its folder: what CommitTogether writes there and
// CompleteCommit reads.
inline constexpr std::string_view CommitRecordName = ".qcommit";

// The files that a commit's staged files replaced and held open (StagedFile::HoldReplaced),
// let go of on threads of their own while the caller goes on: on a file system that
// discards freed blocks at once, freeing each waits for the disk. Wait (and the end of the
// object) returns once every one is freed.
class ReplacedRelease {
 public:
  ReplacedRelease() = default;
  ~ReplacedRelease() { Wait(); }
  ReplacedRelease(ReplacedRelease&&) = default;
  ReplacedRelease& operator=(ReplacedRelease&& other) noexcept;
  ReplacedRelease(const ReplacedRelease&) = delete;
  ReplacedRelease& operator=(const ReplacedRelease&) = delete;

  // Lets go of the files held by these staged files, each on a thread of its own.
  void Start(std::vector<StagedFile>& files);
  void Wait() noexcept;

 private:
  std::vector<std::thread> threads_;
};

// Puts the staged files (all finished, each in folder or below it) in place as one: writes
// the commit record into folder and syncs it, renames each file over its target, syncs the
// folders once, then removes the record. A process killed on the way leaves the record,
// and the next CompleteCommit there finishes the renames. Errors are std::system_error;
// when a rename fails, the files renamed by then stay renamed, and the record and the
// temporary files not yet renamed stay for CompleteCommit. The replaced files held go once
// the commit is made: before it returns, or with release in the caller's release.
void CommitTogether(std::vector<StagedFile>& files, const std::string& folder, ReplacedRelease* release = nullptr);

// True when folder holds the record of a commit that was cut off.
bool HasCommitRecord(const std::string& folder);

// A commit that was cut off in folder: the renames its record names that had not been made
// are made, the folders synced and the record removed. Returns how many files went into
// place, or none when the folder holds no record. A record that this service did not
// write (a name outside folder, a temporary file without the service's name) is left
// alone: std::runtime_error naming it.
std::optional<std::size_t> CompleteCommit(const std::string& folder);

// An exclusive hold of one process on a folder for as long as the object lives: another
// process that tries to take the folder is refused at once, while this process's own
// StagedFiles still write there (on Windows: a handle of the folder with write access that
// shares none; on POSIX: an exclusive flock of the folder, shared with the writers of this
// process).
class FolderLock {
 public:
  // The folder held, or null when another process holds it (or a writer of another
  // process stages a file there). Throws std::system_error when the folder cannot be opened.
  static std::unique_ptr<FolderLock> TryTake(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // RemoveStagingLeftovers for the folder held: no writer of another process can be at
  // work there, and those of this process are asked not to be.
  std::size_t RemoveStagingLeftovers() const;

 private:
  FolderLock(std::string folder, std::intptr_t token) : folder_(std::move(folder)), token_(token) {}
  std::string folder_;
  std::intptr_t token_;
};

}  // namespace platform
