/*
 * Derives GUIDs from names with SHA-1, parses GUID text and finds a project's UpgradeCode. A TSha1
 * takes its input through Add in pieces of any size, and Digest then pads and finishes the same
 * state, so one object serves for one digest. NameBasedGuid hashes the namespace bytes and then
 * the name, and FromBytes turns the result into a GUID, as it does for ParseGuid.
 * ProductUpgradeCode scans the text itself and leaves the attributes to TagAttribute; its result
 * is the raw value, not checked to be a GUID.
 */
#include "harvest/NameGuid.h"

#include <algorithm>
#include <cstring>

#include "harvest/Markup.h"

namespace {

// n must be from 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// word.
std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One step of SHA-1 with the round's function f: the five words turn by one place, which
// the caller's order of arguments makes (no moves).
#define QUARNEL_SHA1_STEP(f, k, a, b, c, d, e, wi) \
  do {                                             \
    e += Rotl(a, 5) + (f) + (k) + (wi);            \
    b = Rotl(b, 30);                               \
  } while (0)

// One 64-byte block into the state: 80 steps in four rounds, five at a time, the message
// schedule kept in a ring of its last 16 words.
void Sha1Block(std::uint32_t state[5], const std::uint8_t* block) {
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
           std::uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  const auto word = [&w](int i) {
    if (i < 16) return w[i];
    // Modulo 16 the indexes mean i-3, i-8, i-14 and i-16: step 16 mixes w[13], w[8], w[2] and w[0]
    // and stores into w[0]. Each call overwrites the oldest word, so word must be called once for
    // each step, in rising order.
    return w[i & 15] = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
  };
// Each line passes the names turned by one place, so the e just computed acts as a in the next
// step. After five steps the names are back in their first places, which is why the loops below
// advance by five.
#define QUARNEL_SHA1_FIVE(F, k, i)                              \
  QUARNEL_SHA1_STEP(F(b, c, d), k, a, b, c, d, e, word(i));     \
  QUARNEL_SHA1_STEP(F(a, b, c), k, e, a, b, c, d, word(i + 1)); \
  QUARNEL_SHA1_STEP(F(e, a, b), k, d, e, a, b, c, word(i + 2)); \
  QUARNEL_SHA1_STEP(F(d, e, a), k, c, d, e, a, b, word(i + 3)); \
  QUARNEL_SHA1_STEP(F(c, d, e), k, b, c, d, e, a, word(i + 4))
// Takes the bits of y where x has a 1 and those of z where it has a 0. These macros repeat their
// arguments, so they are given plain variables.
#define QUARNEL_SHA1_CH(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define QUARNEL_SHA1_PARITY(x, y, z) ((x) ^ (y) ^ (z))
#define QUARNEL_SHA1_MAJ(x, y, z) (((x) & (y)) | ((x) & (z)) | ((y) & (z)))
#pragma GCC unroll 4
  for (int i = 0; i < 20; i += 5) {
    QUARNEL_SHA1_FIVE(QUARNEL_SHA1_CH, 0x5A827999u, i);
  }
#pragma GCC unroll 4
  for (int i = 20; i < 40; i += 5) {
    QUARNEL_SHA1_FIVE(QUARNEL_SHA1_PARITY, 0x6ED9EBA1u, i);
  }
#pragma GCC unroll 4
  for (int i = 40; i < 60; i += 5) {
    QUARNEL_SHA1_FIVE(QUARNEL_SHA1_MAJ, 0x8F1BBCDCu, i);
  }
#pragma GCC unroll 4
  for (int i = 60; i < 80; i += 5) {
    QUARNEL_SHA1_FIVE(QUARNEL_SHA1_PARITY, 0xCA62C1D6u, i);
  }
#undef QUARNEL_SHA1_FIVE
#undef QUARNEL_SHA1_CH
#undef QUARNEL_SHA1_PARITY
#undef QUARNEL_SHA1_MAJ
  // The block's result is added to the state it began with, which chains each block to those
  // before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}
#undef QUARNEL_SHA1_STEP

// SHA-1 over bytes given in pieces, without joining them.
class TSha1 {
 public:
  void Add(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    length_ += size;
    while (size > 0) {
      // Whole blocks are hashed straight from the input, but only while no earlier bytes wait in
      // block_, or the order would be lost. After 16 bytes, an Add of 100 first fills the block
      // with 48, hashes it and keeps the other 52.
      if (used_ == 0 && size >= 64) {
        Sha1Block(state_, data);
        data += 64;
        size -= 64;
        continue;
      }
      const std::size_t take = std::min<std::size_t>(64 - used_, size);
      std::memcpy(block_ + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      // A full block is hashed at once, so used_ is below 64 between calls and Digest has room for
      // its first padding byte.
      if (used_ == 64) {
        Sha1Block(state_, block_);
        used_ = 0;
      }
    }
  }
  // The 0x80 byte, zeros and the length in bits, then the state's words big-endian.
  std::array<std::uint8_t, 20> Digest() {
    const std::uint64_t bits = length_ * 8;
    block_[used_++] = 0x80;
    // The length needs the last 8 bytes. A tail of 55 bytes makes used_ 56 and still fits; one of
    // 56 makes it 57, so this block is filled with zeros and hashed, and the length goes into
    // another.
    if (used_ > 56) {
      std::memset(block_ + used_, 0, 64 - used_);
      Sha1Block(state_, block_);
      used_ = 0;
    }
    std::memset(block_ + used_, 0, 56 - used_);
    // The length is stored big-endian, its lowest byte in block_[63].
    for (int i = 0; i < 8; ++i) block_[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Sha1Block(state_, block_);
    std::array<std::uint8_t, 20> digest{};
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
  }

 private:
  std::uint32_t state_[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::uint8_t block_[64] = {};
  // Bytes waiting in block_ for the block to fill.
  std::size_t used_ = 0;
  // The bytes of all pieces, those already hashed included; Digest turns them into bits.
  std::uint64_t length_ = 0;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The GUID's 16 bytes in the order RFC 4122 hashes them (each field big-endian).
std::array<std::uint8_t, 16> Bytes(const platform::Guid& guid) {
  std::array<std::uint8_t, 16> bytes{};
  // Shifts rather than a copy of the struct make the result independent of the machine's byte
  // order: Data1 0x12345678 gives 12 34 56 78.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
  bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  bytes[5] = static_cast<std::uint8_t>(guid.Data2);
  bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  bytes[7] = static_cast<std::uint8_t>(guid.Data3);
  std::memcpy(bytes.data() + 8, guid.Data4, 8);
  return bytes;
}

// The inverse of Bytes. It reads exactly 16 bytes, so of a 20-byte SHA-1 digest the last four go
// unused.
platform::Guid FromBytes(const std::uint8_t* bytes) {
  platform::Guid guid;
  guid.Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(guid.Data4, bytes + 8, 8);
  return guid;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  TSha1 sha;
  sha.Add(bytes);
  return sha.Digest();
}

// The same namespace and name give the same GUID. The name is hashed byte for byte, so a
// difference in case alone leads to another one.
platform::Guid NameBasedGuid(const platform::Guid& space, std::string_view name) {
  const std::array<std::uint8_t, 16> prefix = Bytes(space);
  TSha1 sha;
  sha.Add(std::string_view(reinterpret_cast<const char*>(prefix.data()), prefix.size()));
  sha.Add(name);
  std::array<std::uint8_t, 20> digest = sha.Digest();
  // The upper half of the byte is replaced and the lower kept: 0x3C becomes 0x5C. This byte
  // becomes the high one of Data3.
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return FromBytes(digest.data());
}

std::optional<platform::Guid> ParseGuid(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  // Braces are removed as a pair; text with a single brace keeps 37 characters and fails the next
  // test.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::uint8_t bytes[16];
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i++] != '-') return std::nullopt;
      continue;
    }
    // The digit groups have even lengths, so a pair never straddles a dash, and i + 1 is at most
    // 35. The 32 digits fill bytes exactly.
    const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  return FromBytes(bytes);
}

std::optional<std::string> ProductUpgradeCode(std::string_view projectText) {
  constexpr std::string_view opening = "<Product";
  for (std::size_t at = 0; (at = projectText.find('<', at)) != std::string_view::npos;) {
    const std::string_view rest = projectText.substr(at);
    if (rest.starts_with("<!--")) {  // a comment: past its end
      const std::size_t end = projectText.find("-->", at + 4);
      // An unclosed comment takes in the rest of the text, so no Product can follow.
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    // The character after the name tells "<Product" from a longer name such as "<ProductSearch".
    // At the end of the text the null character stands for none, and the tag does not count.
    const char after = rest.size() > opening.size() ? rest[opening.size()] : '\0';
    if (!rest.starts_with(opening) ||
        !(after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '>' || after == '/')) {
      ++at;
      continue;
    }
    // The start tag up to its ">", quoted values skipped.
    char quote = 0;
    std::size_t end = opening.size();
    // A ">" inside quotes, as in Name="a>b", does not end the tag, and a quote of the other kind
    // inside a value does not close it.
    for (; end < rest.size() && (quote || rest[end] != '>'); ++end)
      if (quote ? rest[end] == quote : rest[end] == '"' || rest[end] == '\'') quote = quote ? 0 : rest[end];
    bool found = false;
    const std::string_view value = TagAttribute(rest.substr(0, end), "UpgradeCode", found);
    // The first Product outside comments decides: without an UpgradeCode there, no later one is
    // looked at.
    if (!found) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}
