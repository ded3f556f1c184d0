#include "harvest/StatableText.h"

#include <cstdint>
#include <cstring>

#include "platform/Utf8.h"

namespace {

using platform::DecodeUtf8;

bool IsPlainAscii(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r'; }

void AppendHexByte(std::string& out, unsigned char b) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[b >> 4];
  out += hex[b & 0xF];
}

// True when the eight bytes at p are all printable ASCII or DEL (0x20 to 0x7F); may be
// false for some such bytes too.
bool EightPrintable(const char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  std::uint64_t x = 0;
  std::memcpy(&x, p, sizeof x);
  // A high bit of x: a byte of 0x80 or more; of (x - 0x20...) & ~x: one below 0x20.
  return ((x | ((x - 0x20 * ones) & ~x)) & highs) == 0;
}

}  // namespace

std::size_t UnstatableAt(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    while (text.size() - i >= 8 && EightPrintable(text.data() + i)) i += 8;
    if (i == text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsPlainAscii(b) || b == 0x7F) {
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0 || c < 0x20 || c == 0xFFFE || c == 0xFFFF) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = b < 0x80 ? 0 : DecodeUtf8(text, i, c);
    if (length == 0 || (c >= 0x80 && c < 0xA0)) {
      // A control character, or a byte of no character: each of its bytes escaped.
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < bytes; ++k) AppendHexByte(out, static_cast<unsigned char>(text[i + k]));
      i += bytes;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}
