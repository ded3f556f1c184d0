#pragma once
// GUIDs from the system's random source (version 4, RFC 4122 variant).
#include <cstdint>

namespace platform {

struct Guid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
};

// A new random GUID. Throws std::system_error when the system cannot supply random bits.
Guid NewGuid();

}  // namespace platform
