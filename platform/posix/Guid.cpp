#include "platform/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

// Random bytes taken from the system a block at a time, so that a run making many GUIDs
// makes one call per 256 of them rather than one per GUID.
struct RandomBlock {
  unsigned char bytes[4096];
  std::size_t used = sizeof bytes;

  void Take(unsigned char* to, std::size_t size) {
    if (used + size > sizeof bytes) Refill();
    std::memcpy(to, bytes + used, size);
    used += size;
  }

  void Refill() {
    std::size_t got = 0;
    while (got < sizeof bytes) {
      const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "getrandom");
      }
      got += static_cast<std::size_t>(n);
    }
    used = 0;
  }
};

}  // namespace

Guid NewGuid() {
  thread_local RandomBlock random;
  unsigned char bytes[16];
  random.Take(bytes, sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  Guid g;
  g.Data1 =
      (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}

}  // namespace platform
