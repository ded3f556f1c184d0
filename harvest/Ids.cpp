#include "harvest/Ids.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdChar(char c, bool dots) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || (dots && c == '.');
}
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string IdSafe(std::string_view name, bool keepDots) {
  std::string id;
  id.reserve(name.size() + 1);
  bool inMultiByte = false;
  for (char c : name) {
    if (inMultiByte && IsUtf8Continuation(c)) continue;
    inMultiByte = static_cast<unsigned char>(c) >= 0x80;
    id += IsIdChar(c, keepDots) ? c : '_';
  }
  if (!id.empty() && !IsAsciiLetter(id.front()) && id.front() != '_') id.insert(id.begin(), '_');
  return id;
}

constexpr std::string_view IdAttribute = "Id=\"";
constexpr std::size_t HashDigits = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The 8 bytes from p as a little-endian number, the same on every machine.
std::uint64_t Word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

// MurmurHash64A over the bytes: 8 bytes a step, every bit of the id in every bit of the hash.
std::uint64_t IdHash(std::string_view id) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995u;
  constexpr int r = 47;
  std::uint64_t h = 0x51a3e1d4c0ffee5bu ^ (id.size() * m);
  std::size_t at = 0;
  for (; at + 8 <= id.size(); at += 8) {
    std::uint64_t k = Word(id.data() + at) * m;
    k ^= k >> r;
    h ^= k * m;
    h *= m;
  }
  if (at < id.size()) {
    std::uint64_t tail = 0;
    for (std::size_t i = id.size(); i-- > at;) tail = (tail << 8) | static_cast<unsigned char>(id[i]);
    h ^= tail;
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

namespace {

// How a long id is shortened: the length of the start it keeps, and what follows it.
struct TShortEnd {
  std::size_t keep;
  char text[1 + HashDigits];  // "_" and the hash

  explicit TShortEnd(std::string_view id) : keep(MaxIdLength - sizeof text) {
    while (keep > 0 && IsUtf8Continuation(id[keep])) --keep;
    const std::size_t amp = id.substr(0, keep).rfind('&');
    if (amp != std::string_view::npos && id.substr(amp, keep - amp).find(';') == std::string_view::npos) keep = amp;
    constexpr char digits[] = "0123456789abcdef";
    const std::uint64_t hash = IdHash(id);
    text[0] = '_';
    for (std::size_t digit = 0; digit < HashDigits; ++digit)
      text[1 + digit] = digits[(hash >> (4 * (HashDigits - 1 - digit))) & 0xF];
  }
};

}  // namespace

bool IsPreprocessorVariableName(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  for (const char c : name)
    if (!IsIdChar(c, true)) return false;
  return true;
}

bool IsWixIdentifier(std::string_view id) {
  if (id.empty() || id.size() > MaxIdLength || !(IsAsciiLetter(id.front()) || id.front() == '_')) return false;
  for (const char c : id)
    if (!IsIdChar(c, true)) return false;
  return true;
}

std::string IdSafeName(std::string_view name) { return IdSafe(name, true); }

std::string IdSafeNameWithoutDots(std::string_view name) { return IdSafe(name, false); }

std::string IdPrefix(std::string_view baseName) { return IdSafeName(baseName) + '_'; }

std::string ShortId(std::string_view id) {
  std::string out;
  AppendShortId(out, id);
  return out;
}

void AppendShortId(std::string& out, std::string_view id) {
  if (id.size() <= MaxIdLength) {
    out.append(id);
    return;
  }
  const TShortEnd end(id);
  out.append(id.substr(0, end.keep)).append(end.text, sizeof end.text);
}

// Each "Id=\"" whose value runs past MaxIdLength is a candidate; the tags are followed,
// over their quoted values, only up to the candidates, to tell an Id attribute from text
// that only looks like one (inside a value, or outside any tag).
void ShortenLongIds(std::string& text) {
  enum { kContent, kTag, kValue } state = kContent;
  char quote = '"';
  std::size_t scanned = 0;  // the state holds for the text before this
  for (std::size_t at = text.find(IdAttribute); at != std::string::npos; at = text.find(IdAttribute, at + 1)) {
    const std::size_t start = at + IdAttribute.size();
    const std::size_t end = text.find('"', start);
    if (end == std::string::npos) return;
    if (end - start <= MaxIdLength) continue;
    for (; scanned < at; ++scanned) {
      const char c = text[scanned];
      if (state == kContent) {
        if (c == '<') state = kTag;
      } else if (state == kValue) {
        if (c == quote) state = kTag;
      } else if (c == '>') {
        state = kContent;
      } else if (c == '"' || c == '\'') {
        state = kValue;
        quote = c;
      }
    }
    if (state != kTag || at == 0 || !IsBlank(text[at - 1])) continue;
    const TShortEnd shortEnd(std::string_view(text).substr(start, end - start));
    text.replace(start + shortEnd.keep, end - start - shortEnd.keep, shortEnd.text, sizeof shortEnd.text);
    at = start + shortEnd.keep + sizeof shortEnd.text;  // the closing quote
    scanned = at + 1;
  }
}

std::string ComponentGroupId(std::string_view prefix, std::string_view baseName) {
  return ShortId(IdSafeName(std::string(prefix).append(IdSafeName(baseName))));
}

std::string StableId(std::string_view kind, std::string_view shownPath, std::string_view foldedPath,
                     std::size_t prefixLength) {
  std::string id;
  AssignStableId(id, kind, shownPath, foldedPath, prefixLength);
  return id;
}

void AssignStableId(std::string& id, std::string_view kind, std::string_view shownPath, std::string_view foldedPath,
                    std::size_t prefixLength) {
  constexpr char digits[] = "0123456789abcdef";
  id.clear();
  id.reserve(MaxIdLength);
  id.append(kind).append(1, '_');
  const std::size_t fixed = prefixLength + id.size() + 1 + StableHashDigits;
  if (fixed < MaxIdLength) {
    // The end of the path made id-safe as IdSafe does it (a UTF-8 sequence one "_"), but
    // without its "_" before a first character that cannot start an id, and no further
    // than room characters back. Only a piece of the end is mapped, from a byte that begins
    // a character, when it gives more than room characters.
    const std::size_t room = MaxIdLength - fixed;
    const std::size_t begin = id.size();
    std::size_t from = shownPath.size() > 4 * (room + 1) ? shownPath.size() - 4 * (room + 1) : 0;
    while (from > 0 && IsUtf8Continuation(shownPath[from])) --from;
    for (;;) {
      const std::string_view piece = shownPath.substr(from);
      id.resize(begin + piece.size());  // at most one character a byte
      char* out = id.data() + begin;
      bool inMultiByte = false;
      for (const char c : piece) {
        if (inMultiByte && IsUtf8Continuation(c)) continue;
        inMultiByte = static_cast<unsigned char>(c) >= 0x80;
        *out++ = IsIdChar(c, true) ? c : '_';
      }
      id.resize(static_cast<std::size_t>(out - id.data()));
      if (from == 0 || id.size() - begin > room) break;
      id.resize(begin);  // a piece of too few characters: the whole path
      from = 0;
    }
    std::size_t first = begin;
    if (from == 0 && id.size() > begin && id[begin] == '_' && shownPath.front() != '_') ++first;
    if (id.size() - first > room) first = id.size() - room;
    while (first < id.size() && id[first] == '_') ++first;
    std::size_t last = id.size();
    while (last > first && id[last - 1] == '_') --last;
    id.resize(last);
    id.erase(begin, first - begin);
    if (id.size() > begin) id += '_';
  }
  const std::uint64_t hash = IdHash(foldedPath);
  for (std::size_t digit = 0; digit < StableHashDigits; ++digit)
    id += digits[(hash >> (4 * (StableHashDigits - 1 - digit))) & 0xF];
}
