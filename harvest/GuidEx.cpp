/*
 * Writes GUIDs as 38 characters of braced upper-case hexadecimal text, built digit by digit in a
 * stack buffer and then copied into the caller's string.
 */
#include "harvest/GuidEx.h"

#include <cstdint>

namespace {

// The value's last digits hexadecimal digits, upper case, at out.
char* PutHex(char* out, std::uint64_t value, int digits) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Fills from the right, so short values get leading zeros: 0x2F with 4 digits gives 002F.
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = hex[value & 0xF];
  return out + digits;
}

}  // namespace

platform::Guid TGuidEx::NewGuid() { return platform::NewGuid(); }

std::string TGuidEx::GuidToText(const platform::Guid& guid) {
  std::string text;
  AssignGuidText(text, guid);
  return text;
}

void TGuidEx::AssignGuidText(std::string& out, const platform::Guid& guid) {
  // 32 digits, 4 hyphens and 2 braces, without a terminating null.
  char text[38];
  char* at = text;
  *at++ = '{';
  at = PutHex(at, guid.Data1, 8);
  *at++ = '-';
  at = PutHex(at, guid.Data2, 4);
  *at++ = '-';
  at = PutHex(at, guid.Data3, 4);
  *at++ = '-';
  at = PutHex(at, (std::uint64_t(guid.Data4[0]) << 8) | guid.Data4[1], 4);
  *at++ = '-';
  for (int i = 2; i < 8; ++i) at = PutHex(at, guid.Data4[i], 2);
  *at = '}';
  out.assign(text, sizeof text);
}

std::string NewGuidText() { return TGuidEx::GuidToText(TGuidEx::NewGuid()); }
