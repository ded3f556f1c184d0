// Reading a program file's version block on Windows: the system's version functions, which
// take the RT_VERSION resource of the file.
#include "platform/VersionResource.h"

#include <algorithm>

#include "platform/windows/Text.h"

namespace platform {

std::optional<VersionBlock> ReadVersionBlock(const std::string& path) {
  const std::wstring file = windows::Wide(path);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  VersionBlock block(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;
  // The system's copy has room for its own use after the block: keep the block alone.
  const std::size_t length = block.size() >= 2 ? static_cast<std::size_t>(block[0] | (block[1] << 8)) : 0;
  block.resize(std::min({length, block.size(), MaxVersionBlockSize}));
  return block;
}

}  // namespace platform
