// The version reader on any input, taken both as a version block and as a whole program
// file (PE or ELF) to find the block in.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr const char* Path = "\\StringFileInfo\\040904E4\\FileVersion";
  const std::span<const std::uint8_t> input(data, size);
  platform::QueryVersionText(input, Path);
  if (const auto block = platform::VersionBlockOfImage(input)) {
    if (block->size() > platform::MaxVersionBlockSize) __builtin_trap();
    platform::QueryVersionText(*block, Path);
  }
  return 0;
}
