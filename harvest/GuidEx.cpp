#include "harvest/GuidEx.h"

#include <cstdint>

namespace {

void AppendHex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

}  // namespace

platform::Guid TGuidEx::NewGuid() { return platform::NewGuid(); }

std::string TGuidEx::GuidToText(const platform::Guid& guid) {
  std::string text;
  text.reserve(38);
  text += '{';
  AppendHex(text, guid.Data1, 8);
  text += '-';
  AppendHex(text, guid.Data2, 4);
  text += '-';
  AppendHex(text, guid.Data3, 4);
  text += '-';
  AppendHex(text, (std::uint64_t(guid.Data4[0]) << 8) | guid.Data4[1], 4);
  text += '-';
  for (int i = 2; i < 8; ++i) AppendHex(text, guid.Data4[i], 2);
  text += '}';
  return text;
}

std::string NewGuidText() { return TGuidEx::GuidToText(TGuidEx::NewGuid()); }
