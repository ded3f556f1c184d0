#pragma once
// UTF-8, the program's text on every platform.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-8 bytes of a character (a code point up to U+10FFFF).
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of the well-formed UTF-8 sequence at text[at] and its length in bytes (1
// for ASCII); 0, leaving c as it was, when none starts there: a stray continuation byte, an
// overlong form, a surrogate, a value above U+10FFFF, or a sequence cut by the text's end.
inline std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + k) & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  c = value;
  return length;
}

// True when the bytes are well-formed UTF-8 (DecodeUtf8 takes each character). unfinishedEnd:
// a character that the bytes end inside (its start, well-formed so far) counts as well-formed.
inline bool IsValidUtf8(std::string_view text, bool unfinishedEnd = false) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = DecodeUtf8(text, i, c)) {
      i += n;
      continue;
    }
    if (!unfinishedEnd || text.size() - i >= 4) return false;
    // The rest begins a character when some continuation makes it whole (the second byte's
    // range depends on the first: E0 takes A0 on, F0 90 on, ED and F4 less than A0 and 90).
    for (const char second : {'\x80', '\x90', '\xA0'}) {
      std::string whole(text.substr(i));
      if (whole.size() == 1) whole += second;
      while (whole.size() < 4 && DecodeUtf8(whole, 0, c) == 0) whole += '\x80';
      if (DecodeUtf8(whole, 0, c) == whole.size()) return true;
    }
    return false;
  }
  return true;
}

}  // namespace platform
