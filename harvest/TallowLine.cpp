#include "harvest/TallowLine.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "harvest/HarvestRun.h"
#include "harvest/Xml.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

constexpr std::string_view GuidPlaceholder = "Guid=\"PUT-GUID-HERE\"";
constexpr std::string_view TargetDirRef = "<DirectoryRef Id=\"TARGETDIR\">";
constexpr std::string_view InstallDirRef = "<DirectoryRef Id=\"INSTALLDIR\">";
constexpr std::string_view DirectoryId = "<Directory Id=\"";
constexpr std::string_view FileId = "<File Id=\"";
constexpr std::string_view ComponentId = "<Component Id=\"";

// On POSIX the path delimiter also closes XML tags.
constexpr bool DelimiterClosesTags = platform::PathDelim == '/';

using platform::AsciiLower;

// Replaces every occurrence in place, each after the one before, never in inserted text.
void ReplaceEveryInPlace(std::string& text, std::string_view search, std::string_view replacement) {
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size()))
    text.replace(at, search.size(), replacement);
}

// Where the folder first occurs in the text, letters A-Z compared without case: each
// place of its first character (in either case) found by a byte search, then the rest
// compared.
std::size_t FindFolder(std::string_view text, std::string_view folder) {
  if (folder.empty() || folder.size() > text.size()) return std::string_view::npos;
  const char first = folder.front();
  const char lower = AsciiLower(first);
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  const std::string_view rest = folder.substr(1);
  const char* const begin = text.data();
  const char* const last = begin + (text.size() - folder.size());  // the last place a match can start
  for (const char* p = begin; p <= last; ++p) {
    const std::size_t span = static_cast<std::size_t>(last - p) + 1;
    const char* hit = static_cast<const char*>(std::memchr(p, lower, span));
    if (upper != lower) {
      const char* other =
          static_cast<const char*>(std::memchr(p, upper, hit ? static_cast<std::size_t>(hit - p) : span));
      if (other) hit = other;
    }
    if (!hit) return std::string_view::npos;
    p = hit;
    bool same = true;
    for (std::size_t k = 0; k < rest.size() && same; ++k) same = AsciiLower(p[1 + k]) == AsciiLower(rest[k]);
    if (same) return static_cast<std::size_t>(p - begin);
  }
  return std::string_view::npos;
}

// The id openings whose ids get the prefix; each begins with "<" and holds no other "<" or
// '"' before its end, so no two overlap and one pass over the "<"s finds them all.
constexpr std::string_view IdOpenings[] = {DirectoryId, FileId, ComponentId};

// Inserts the prefix after each id opening, in place; tells whether a component id was
// among them.
bool PrefixIds(std::string& text, std::string_view prefix) {
  bool component = false;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    const std::string_view from = std::string_view(text).substr(at);
    for (const std::string_view opening : IdOpenings) {
      if (!from.starts_with(opening)) continue;
      text.insert(at + opening.size(), prefix);
      at += opening.size() + prefix.size() - 1;
      component = component || opening == ComponentId;
      break;
    }
  }
  return component;
}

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

// What a line's rewriting derives from the project file text and the base name. They are
// the same for every line of a folder, so the last ones are kept.
struct DerivedTexts {
  bool known = false;
  std::string projectFileText, baseName;
  std::string projectFolder;  // XML escaped; empty when rule 3 does nothing
  std::string idPrefix;

  const DerivedTexts& For(std::string_view project, std::string_view base);
};

}  // namespace

std::string IdSafeName(std::string_view name) { return IdSafe(name, true); }

std::string IdSafeWholeName(std::string_view name) { return IdSafe(name, false); }

std::string IdPrefix(std::string_view baseName) { return IdSafeName(baseName) + '_'; }

std::string ShortId(std::string_view id) {
  if (id.size() <= MaxIdLength) return std::string(id);
  const TShortEnd end(id);
  return std::string(id.substr(0, end.keep)).append(end.text, sizeof end.text);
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

const DerivedTexts& DerivedTexts::For(std::string_view project, std::string_view base) {
  if (!known || project != projectFileText) {
    projectFileText = project;
    projectFolder = XmlEscaped(ProjectFolder(project));
    if (DelimiterClosesTags && projectFolder.size() == 1) projectFolder.clear();
  }
  if (!known || base != baseName) {
    baseName = base;
    idPrefix = IdPrefix(base);
  }
  known = true;
  return *this;
}

void RewriteTallowLineInPlace(std::string& text, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs) {
  // The texts derived for the last call on this thread. This keeps the promise of no state:
  // they are a pure function of the two inputs, recomputed whenever either differs, so a
  // call gives the same result whatever came before it; and each thread (quarnel rewrites
  // its folders side by side) has its own.
  thread_local DerivedTexts last;
  const DerivedTexts& derived = last.For(projectFileText, baseName);
  if (text.find(GuidPlaceholder) != std::string::npos)
    ReplaceEveryInPlace(text, GuidPlaceholder, "Guid=\"" + newGuidText() + "\"");
  ReplaceEveryInPlace(text, TargetDirRef, InstallDirRef);
  if (!derived.projectFolder.empty()) {
    const std::size_t at = FindFolder(text, derived.projectFolder);
    if (at != std::string::npos) text.erase(at, derived.projectFolder.size());
  }
  if (PrefixIds(text, derived.idPrefix))
    componentRefs.push_back("      <ComponentRef Id=\"" + ShortId(AttributeValue("Id", text)) + "\" />");
  ShortenLongIds(text);
}

std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs) {
  std::string text(line);
  RewriteTallowLineInPlace(text, projectFileText, baseName, newGuidText, componentRefs);
  return text;
}
