// The registry file parser on any input: it either refuses the text or reads it into a
// hive whose written form reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::RegistryHive hive;
  try {
    hive = platform::RegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const platform::RegistryError&) {
    return 0;
  }
  const std::string written = hive.ToText();
  const platform::RegistryHive again = platform::RegistryHive::Parse(written);
  if (!(again == hive) || again.ToText() != written) __builtin_trap();
  return 0;
}
