/*
 * Pulls tags, attribute values and comparison keys out of WiX text without building a tree.
 * VisitTagAttributes walks one start tag, and TagAttribute, PreferredTagAttribute and FileTagParts
 * differ in the visitor they hand it, whose true result ends the walk. LineAttribute and HoldsTag
 * search plain text instead, for input that need not be a whole tag. The string views given back
 * point into the caller's text and hold raw values, so that text must outlive them.
 * AppendFoldedName appends to a string the caller owns, folding ASCII in words of eight bytes and
 * other letters through UpperLetter.
 */
#include "harvest/Markup.h"

#include <cstdint>
#include <cstring>

#include "platform/Utf8.h"

namespace {

using markup_detail::IsBlank;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

using platform::AppendUtf8;

// Pairs of letters, the upper case first (even) or second (odd) in the range.
char32_t PairedUpper(char32_t c, bool upperIsEven) {
  // With upperIsEven, 0x101 is odd and gives 0x100; without it, 0x13A is even and gives 0x139. An
  // upper-case letter comes back as it is.
  const bool even = (c & 1) == 0;
  return even == upperIsEven ? c : c - 1;
}

char32_t UpperLetter(char32_t c) {
  if (c == 0xB5) return 0x39C;
  // 0xF7 is the division sign amid the letters, so it has no upper case at 0xD7, which is the
  // multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // The dotless i, 0x131, is left out because pairing would make it 0x130, the dotted capital I.
  // The pairs change parity after 0x138 and again after 0x149; those two stand outside the ranges
  // and stay unchanged.
  if (c >= 0x100 && c <= 0x137 && c != 0x131) return PairedUpper(c, true);
  if (c >= 0x139 && c <= 0x148) return PairedUpper(c, false);
  if (c >= 0x14A && c <= 0x177) return PairedUpper(c, true);
  if (c >= 0x179 && c <= 0x17E) return PairedUpper(c, false);
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  // The final sigma gives the same capital as 0x3C3 does below (0x3C3 - 0x20), so the two forms
  // fold alike.
  if (c == 0x3C2) return 0x3A3;
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return PairedUpper(c, true);
  if (c >= 0x4C1 && c <= 0x4CE) return PairedUpper(c, false);
  // This letter's capital stands just before the odd-first pairs above, not next to it.
  if (c == 0x4CF) return 0x4C0;
  return c;
}

}  // namespace

TElement TMarkupScanner::ElementOf(std::string_view name) {
  // A namespace prefix is dropped, so "wix:File" counts as "File". The comparison is
  // case-sensitive, and the length picks the few names worth comparing.
  const std::size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  switch (name.size()) {
    case 3:
      return name == "Wix" ? TElement::kWix : TElement::kOther;
    case 4:
      return name == "File" ? TElement::kFile : TElement::kOther;
    case 8:
      return name == "Fragment" ? TElement::kFragment : TElement::kOther;
    case 9:
      return name == "Directory" ? TElement::kDirectory : name == "Component" ? TElement::kComponent : TElement::kOther;
    case 12:
      return name == "DirectoryRef" ? TElement::kDirectoryRef : TElement::kOther;
    default:
      return TElement::kOther;
  }
}

namespace {

// Calls visit(name, raw value) for the attributes of a start tag in their order until it
// returns true.
template <class Visit>
void VisitTagAttributes(std::string_view tag, Visit&& visit) {
  std::size_t i = tag.starts_with('<') ? 1 : 0;
  while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>' && tag[i] != '/') ++i;
  const auto skipBlanks = [&] {
    while (i < tag.size() && IsBlank(tag[i])) ++i;
  };
  // A ">" or "/" between attributes is stepped over and does not end the walk, so the caller
  // passes one start tag with nothing after it.
  while (i < tag.size()) {
    skipBlanks();
    if (i >= tag.size() || tag[i] == '>' || tag[i] == '/') {
      ++i;
      continue;
    }
    const std::size_t nameStart = i;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
    const std::string_view attribute = tag.substr(nameStart, i - nameStart);
    skipBlanks();
    // A name without "=" is not visited; the walk resumes at the character that stopped it.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    skipBlanks();
    if (i >= tag.size()) break;
    std::string_view value;
    if (tag[i] == '"' || tag[i] == '\'') {
      const std::size_t close = tag.find(tag[i], i + 1);
      // An unclosed quote lets the value run to the end of the tag; i then lies past the end and
      // the loop stops.
      const std::size_t end = close == std::string_view::npos ? tag.size() : close;
      value = tag.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      // An unquoted value ends at a blank or ">", but a "/" belongs to it, as in Source=a/b.
      const std::size_t start = i;
      while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>') ++i;
      value = tag.substr(start, i - start);
    }
    if (visit(attribute, value)) return;
  }
}

}  // namespace

// found tells an attribute with an empty value from a missing one, since both give an empty view.
// The first attribute of that name wins.
std::string_view TagAttribute(std::string_view tag, std::string_view name, bool& found) {
  found = false;
  std::string_view result;
  VisitTagAttributes(tag, [&](std::string_view attribute, std::string_view value) {
    if (attribute != name) return false;
    found = true;
    result = value;
    return true;
  });
  return result;
}

std::string_view PreferredTagAttribute(std::string_view tag, std::string_view preferred, std::string_view other,
                                       int& which) {
  which = 0;
  std::string_view result;
  VisitTagAttributes(tag, [&](std::string_view attribute, std::string_view value) {
    if (attribute == preferred) {
      which = 1;
      result = value;
      return true;
    }
    // A match for other does not end the walk, because preferred may still follow and then
    // replaces it. The test for 0 keeps the first other when several stand in the tag.
    if (which == 0 && attribute == other) {
      which = 2;
      result = value;
    }
    return false;
  });
  return result;
}

TFileTagParts FileTagParts(std::string_view tag) {
  TFileTagParts parts;
  VisitTagAttributes(tag, [&](std::string_view attribute, std::string_view value) {
    const auto take = [&](bool& has, std::string_view& to) {
      if (!has) {
        has = true;
        to = value;
      }
    };
    if (attribute == "Name")
      take(parts.HasName, parts.Name);
    else if (attribute == "LongName")
      take(parts.HasLongName, parts.LongName);
    else if (attribute == "Source")
      take(parts.HasSource, parts.Source);
    else if (attribute == "Id")
      take(parts.HasId, parts.Id);
    else if (attribute == "KeyPath" && !parts.HasKeyPath) {
      // A KeyPath of "no" still sets HasKeyPath, and later ones change nothing. Just the exact
      // text "yes" counts as true.
      parts.HasKeyPath = true;
      parts.KeyPath = value == "yes";
    }
    return false;
  });
  return parts;
}

std::string_view LineAttribute(std::string_view line, std::string_view name, bool& found) {
  found = false;
  for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    const std::size_t open = at + name.size();
    // The blank before the name keeps "Id" from matching the end of DirId="x". The "=" and the
    // quote must follow at once, so Id = "x" is passed over.
    if (at == 0 || (line[at - 1] != ' ' && line[at - 1] != '\t') || line.substr(open, 2) != "=\"") continue;
    const std::size_t close = line.find('"', open + 2);
    // With no quote left on the line no later match could succeed either, so the search ends.
    if (close == std::string_view::npos) return {};
    found = true;
    return line.substr(open + 2, close - open - 2);
  }
  return {};
}

bool HoldsTag(std::string_view text, std::string_view opening, bool atEndCounts) {
  for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at + 1)) {
    const std::size_t after = at + opening.size();
    // The character after the name keeps "<File" from matching "<FileSearch". At the end of the
    // text that character is unknown, and the caller decides.
    if (after == text.size() ? atEndCounts : IsBlank(text[after]) || text[after] == '>' || text[after] == '/')
      return true;
  }
  return false;
}

namespace {

constexpr std::uint64_t EachByte(unsigned char b) { return 0x0101010101010101u * b; }

// Eight ASCII bytes with their letters a-z made A-Z (no sum carries into the next byte).
std::uint64_t UpperAscii8(std::uint64_t word) {
  // For a to z, fromA has the top bit of its byte set and pastZ does not: "m" (0x6D) gives 0x8C
  // and 0x72. That bit shifted right by two is 0x20, the distance to "M". "{" gives 0x80 in pastZ
  // and is left alone. Each byte must be below 0x80 on entry, or a sum could carry into its
  // neighbour.
  const std::uint64_t fromA = word + EachByte(0x80 - 'a'), pastZ = word + EachByte(0x80 - 'z' - 1);
  return word - ((fromA & ~pastZ & EachByte(0x80)) >> 2);
}

}  // namespace

void AppendFoldedName(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // A run of ASCII at once, eight bytes at a time.
    std::size_t run = i;
    for (std::uint64_t word; run + 8 <= text.size(); run += 8) {
      std::memcpy(&word, text.data() + run, 8);
      // The word holds a byte outside ASCII; the loop below still takes the ASCII bytes in front
      // of it.
      if (word & EachByte(0x80)) break;
    }
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    if (run > i) {
      const std::size_t at = out.size();
      // Growing out may move its buffer, so text must not be a view into out.
      out.resize(at + run - i);
      char* to = out.data() + at;
      std::size_t k = i;
      for (std::uint64_t word; k + 8 <= run; k += 8, to += 8) {
        std::memcpy(&word, text.data() + k, 8);
        word = UpperAscii8(word);
        std::memcpy(to, &word, 8);
      }
      // The last bytes of the run, fewer than eight, are folded one by one.
      for (; k < run; ++k) {
        const char b = text[k];
        *to++ = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b;
      }
      i = run;
      continue;
    }
    const char b = text[i];
    char32_t c = 0;
    const std::size_t length = platform::DecodeUtf8(text, i, c);
    // A byte that does not decode is copied unchanged, and the step of one keeps the loop moving.
    if (length == 0) {
      out += b;
      ++i;
      continue;
    }
    AppendUtf8(out, UpperLetter(c));
    i += length;
  }
}

bool IsGuidText(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    // The offsets count the opening brace: eight digits at 1 to 8, then the dash at 9.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
  }
  return true;
}
