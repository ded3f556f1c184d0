// The parts of the atomic-file service that are the same on every platform.
#include "platform/AtomicFile.h"

#include <cctype>

namespace platform {

bool IsStagingName(std::string_view fileName) {
  constexpr std::size_t length = StagingPrefix.size() + 8;
  if (fileName.size() != length || !fileName.starts_with(StagingPrefix)) return false;
  for (char c : fileName.substr(StagingPrefix.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

void WriteFileAtomically(const std::string& target, std::string_view bytes, FileAccess access) {
  StagedFile file(target, access);
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform
