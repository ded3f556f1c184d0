#pragma once
// Files replaced whole or not at all: the new contents go to a temporary file beside the
// target (a short name of fixed length, whatever the target's name), are flushed to the
// disk, and the temporary file is then renamed over the target. A target that is a
// symbolic link is replaced through the link: its final target gets the new contents and
// the link stays.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Who may read the file that Commit puts in place. POSIX: the mode of the new file (0666 or
// 0600, less the umask). Windows: the file takes its folder's inherited access either way.
enum class FileAccess { Everyone, OwnerOnly };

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
  explicit StagedFile(const std::string& target, FileAccess access = FileAccess::Everyone);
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
  // Removes the temporary file; the target stays as it was.
  void Discard() noexcept;

  // The target as given, and the file that Commit replaces (the final target of a link).
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  std::string target_, replaced_, temporary_;
  std::intptr_t file_ = -1;        // the open temporary file: a descriptor, or a Windows HANDLE; -1: none
  std::intptr_t folderLock_ = -1;  // the shared lock on the temporary file's folder; -1: none
  bool committed_ = false;
};

// Replaces target with the bytes, whole or not at all.
void WriteFileAtomically(const std::string& target, std::string_view bytes, FileAccess access = FileAccess::Everyone);

}  // namespace platform
