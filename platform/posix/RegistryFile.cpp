/*
 * Turns the text of a registry export into a RegistryHive and back, and looks up and changes keys
 * and values in between. Parse goes line by line: a key line makes its key current, and the value
 * lines after it go into that key through StoreValue, which SetValue uses too. Lookups ignore
 * ASCII case by folding names, while the spelling first written is kept for ToText. AddKey and
 * SetValue report whether the hive changed, so that a caller can skip writing the file.
 */
#include "platform/posix/RegistryFile.h"

#include <algorithm>
#include <cstdio>

#include "platform/AsciiCase.h"

namespace platform {

namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view Root = "HKEY_CURRENT_USER";
// SplitKey refuses bytes below 0x20, so no name holds the separator and a joined key cannot be
// mistaken for another path's.
constexpr char MapSeparator = '\x01';

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

bool SameFolded(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

// The parts of a key path; empty parts are skipped.
std::vector<std::string_view> SplitKey(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t split = path.find('\\');
    const std::string_view part = path.substr(0, split);
    // The cast keeps UTF-8 bytes from 0x80 up from turning negative, and so being refused, where
    // char is signed.
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20)
        throw RegistryError(RegistryError::Kind::BadName, "a registry key name holds a control character");
    if (!part.empty()) parts.push_back(part);
    path = split == std::string_view::npos ? std::string_view{} : path.substr(split + 1);
  }
  return parts;
}

std::string MapKey(const std::vector<std::string_view>& parts) {
  std::string key;
  for (std::string_view part : parts) {
    if (!key.empty()) key += MapSeparator;
    key += Folded(part);
  }
  return key;
}

void AppendQuoted(std::string& out, std::string_view text) {
  // The length is given because the list itself ends in a null, at which a plain literal would be
  // cut.
  constexpr std::string_view Escaped("\\\"\n\r\0", 5);
  out += '"';
  // Each round copies the plain run before a special character, then its escape: C:\Wix becomes
  // "C:\\Wix".
  for (std::size_t at; (at = text.find_first_of(Escaped)) != std::string_view::npos; text.remove_prefix(at + 1)) {
    out.append(text.substr(0, at)).append(1, '\\');
    switch (text[at]) {
      case '\n':
        out += 'n';
        break;
      case '\r':
        out += 'r';
        break;
      case '\0':
        out += '0';
        break;
      default:
        out += text[at];
    }
  }
  out.append(text).append(1, '"');
}

[[noreturn]] void Unparsable(std::size_t lineNumber, const std::string& why) {
  throw RegistryError(RegistryError::Kind::Unparsable,
                      "line " + std::to_string(lineNumber) + " of the registry file: " + why);
}

// Reads the quoted text at the start of line; moves line past it. False when malformed.
bool TakeQuoted(std::string_view& line, std::string& out) {
  if (line.empty() || line[0] != '"') return false;
  for (std::size_t i = 1; i < line.size(); ++i) {
    // The run up to the next quote or backslash is copied whole; min turns a failed search into
    // the line's end, which means the closing quote is lacking.
    const std::size_t special = std::min(line.find_first_of("\"\\", i), line.size());
    out.append(line.substr(i, special - i));
    if (special == line.size()) return false;
    i = special;
    if (line[i] == '"') {
      line.remove_prefix(i + 1);
      return true;
    }
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      default:
        return false;
    }
  }
  return false;
}

bool TakePrefix(std::string_view& line, std::string_view prefix) {
  if (line.size() < prefix.size() || !SameFolded(line.substr(0, prefix.size()), prefix)) return false;
  line.remove_prefix(prefix.size());
  return true;
}

bool ParseHex(std::string_view digits, std::uint32_t& value) {
  // Eight digits fill 32 bits, so the shift below loses nothing. The digits 280 give 2, then 0x28,
  // then 0x280, which is 640.
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (char c : digits) {
    const char f = AsciiLower(c);
    const int digit = f >= '0' && f <= '9' ? f - '0' : f >= 'a' && f <= 'f' ? f - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// A value line: "name"="text", "name"=dword:0000000a, or @ for the name.
bool ParseValue(std::string_view line, RegistryValue& value) {
  // @ leaves Name empty, which is also what a quoted empty name gives; ToText writes both as @.
  if (!line.empty() && line[0] == '@')
    line.remove_prefix(1);
  else if (!TakeQuoted(line, value.Name))
    return false;
  if (!TakePrefix(line, "=")) return false;
  if (TakePrefix(line, "dword:")) {
    value.Type = RegistryValueType::DWord;
    return ParseHex(line, value.Number);
  }
  value.Type = RegistryValueType::String;
  return TakeQuoted(line, value.Text) && line.empty();
}

std::string_view TrimBlanks(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return line;
}

}  // namespace

RegistryHive::Key& RegistryHive::AddKeyParts(const std::vector<std::string_view>& parts, bool& added) {
  added = false;
  // The root has no parts: it is held under the empty map key and never reported as added.
  if (parts.empty()) return keys_.try_emplace("", Key{}).first->second;
  std::string mapKey, path;
  Key* key = nullptr;
  for (std::string_view part : parts) {
    if (!path.empty()) {
      mapKey += MapSeparator;
      path += '\\';
    }
    mapKey += Folded(part);
    auto it = keys_.find(mapKey);
    if (it == keys_.end()) {
      // path holds the parents' stored spelling by now: with SOFTWARE held, adding
      // Software\Zirvane creates SOFTWARE\Zirvane.
      it = keys_.emplace(mapKey, Key{path + std::string(part), {}, {}}).first;
      added = true;
    }
    path = it->second.Path;  // the case it was created with
    key = &it->second;
  }
  return *key;
}

bool RegistryHive::HasKey(std::string_view path) const {
  // Every key above a key is held as well, also those that a file names only as parents.
  const std::vector<std::string_view> parts = SplitKey(path);
  return parts.empty() || keys_.count(MapKey(parts)) > 0;
}

bool RegistryHive::AddKey(std::string_view path) {
  const std::vector<std::string_view> parts = SplitKey(path);
  if (parts.empty()) return false;
  bool added = false;
  AddKeyParts(parts, added);
  return added;
}

// The pointer leads into the hive and may dangle once a value is added to that key.
const RegistryValue* RegistryHive::FindValue(std::string_view path, std::string_view name) const {
  auto it = keys_.find(MapKey(SplitKey(path)));
  if (it == keys_.end()) return nullptr;
  const Key& key = it->second;
  const auto found = key.Index.find(Folded(name));
  return found == key.Index.end() ? nullptr : &key.Values[found->second];
}

bool RegistryHive::SetValue(std::string_view path, const RegistryValue& value) {
  bool added = false;
  Key& key = AddKeyParts(SplitKey(path), added);
  // StoreValue stands first because || would skip it once added is true.
  return StoreValue(key, value) || added;
}

bool RegistryHive::StoreValue(Key& key, const RegistryValue& value) {
  // The size is the position push_back fills next; try_emplace ignores it when the folded name is
  // held already.
  const auto [found, isNew] = key.Index.try_emplace(Folded(value.Name), key.Values.size());
  if (isNew) {
    key.Values.push_back(value);
    return true;
  }
  RegistryValue& stored = key.Values[found->second];  // keeps the case it was first written in
  // Name is not compared: writing the same data under width to a held Width counts as no change.
  if (stored.Type == value.Type && stored.Text == value.Text && stored.Number == value.Number) return false;
  stored.Type = value.Type;
  stored.Text = value.Text;
  stored.Number = value.Number;
  return true;
}

std::string RegistryHive::ToText() const {
  std::string out(Header);
  out += "\n\n";
  for (const auto& [mapKey, key] : keys_) {
    out += '[';
    out += Root;
    if (!key.Path.empty()) out.append("\\").append(key.Path);
    out += "]\n";
    for (const RegistryValue& value : key.Values) {
      if (value.Name.empty())
        out += '@';
      else
        AppendQuoted(out, value.Name);
      out += '=';
      if (value.Type == RegistryValueType::DWord) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.Number));
        out += digits;
      } else {
        AppendQuoted(out, value.Text);
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

// Empty or blank text gives an empty hive; otherwise the first line that is not blank must be the
// header, matched exactly.
RegistryHive RegistryHive::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  RegistryHive hive;
  bool sawHeader = false;
  // Points into a std::map, whose nodes stay put as keys are added, so it holds until the next key
  // line.
  Key* current = nullptr;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || (sawHeader && line[0] == ';')) continue;
    if (!sawHeader) {
      if (line != Header) Unparsable(lineNumber, "the header \"" + std::string(Header) + "\" is missing");
      sawHeader = true;
    } else if (line[0] == '[') {
      std::string_view path = line.substr(1);
      if (path.empty() || path.back() != ']' || !TakePrefix(path, Root))
        Unparsable(lineNumber, "not a key of " + std::string(Root));
      path.remove_suffix(1);
      // Without this check a longer name that merely starts with Root would pass as a key below
      // it.
      if (!path.empty() && path[0] != '\\') Unparsable(lineNumber, "not a key of " + std::string(Root));
      bool added = false;
      // SplitKey throws BadName, which becomes Unparsable here, since the bad name is the file's
      // and Load sets a file aside only for that kind.
      try {
        current = &hive.AddKeyParts(SplitKey(path), added);
      } catch (const RegistryError& e) {
        Unparsable(lineNumber, e.what());
      }
    } else {
      RegistryValue value;
      if (!current) Unparsable(lineNumber, "a value before the first key");
      if (!ParseValue(line, value)) Unparsable(lineNumber, "not a string or dword value");
      hive.StoreValue(*current, value);
    }
  }
  return hive;
}

}  // namespace platform
