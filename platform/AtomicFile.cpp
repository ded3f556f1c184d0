// The parts of the atomic-file service that are the same on every platform.
#include "platform/AtomicFile.h"

#include <cctype>
#include <utility>

namespace platform {

bool IsStagingName(std::string_view fileName) {
  constexpr std::size_t length = StagingPrefix.size() + 8;
  if (fileName.size() != length || !fileName.starts_with(StagingPrefix)) return false;
  for (char c : fileName.substr(StagingPrefix.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Ownership of a staged file moves with it; the one left behind has nothing to discard.
StagedFile::~StagedFile() {
  if (!committed_) Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, -1)),
      folderLock_(std::exchange(other.folderLock_, -1)),
      committed_(std::exchange(other.committed_, true)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (!committed_) Discard();
    target_ = std::move(other.target_);
    replaced_ = std::move(other.replaced_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::exchange(other.file_, -1);
    folderLock_ = std::exchange(other.folderLock_, -1);
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
}

void WriteFileAtomically(const std::string& target, std::string_view bytes, FileAccess access) {
  StagedFile file(target, access);
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform
