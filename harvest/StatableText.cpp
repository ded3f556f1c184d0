#include "harvest/StatableText.h"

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

}  // namespace

std::size_t UnstatableAt(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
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
