#include "platform/posix/RegistryFile.h"

#include <cstdio>

namespace platform {

namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view Root = "HKEY_CURRENT_USER";
constexpr char MapSeparator = '\x01';

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The parts of a key path; empty parts are skipped.
std::vector<std::string_view> SplitKey(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t split = path.find('\\');
    const std::string_view part = path.substr(0, split);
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
    for (char c : part) key += Fold(c);
  }
  return key;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  out += '"';
}

[[noreturn]] void Unparsable(std::size_t lineNumber, const std::string& why) {
  throw RegistryError(RegistryError::Kind::Unparsable,
                      "line " + std::to_string(lineNumber) + " of the registry file: " + why);
}

// Reads the quoted text at the start of line; moves line past it. False when malformed.
bool TakeQuoted(std::string_view& line, std::string& out) {
  if (line.empty() || line[0] != '"') return false;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: return false;
    }
  }
  return false;
}

bool TakePrefix(std::string_view& line, std::string_view prefix) {
  if (line.size() < prefix.size() || !SameName(line.substr(0, prefix.size()), prefix)) return false;
  line.remove_prefix(prefix.size());
  return true;
}

bool ParseHex(std::string_view digits, std::uint32_t& value) {
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (char c : digits) {
    const char f = Fold(c);
    const int digit = f >= '0' && f <= '9' ? f - '0' : f >= 'a' && f <= 'f' ? f - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// A value line: "name"="text", "name"=dword:0000000a, or @ for the name.
bool ParseValue(std::string_view line, RegistryValue& value) {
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
  if (parts.empty()) return keys_.try_emplace("", Key{}).first->second;
  std::string mapKey, path;
  Key* key = nullptr;
  for (std::string_view part : parts) {
    if (!path.empty()) {
      mapKey += MapSeparator;
      path += '\\';
    }
    for (char c : part) mapKey += Fold(c);
    auto [it, inserted] = keys_.try_emplace(mapKey, Key{path + std::string(part), {}});
    path = it->second.Path;  // the case it was created with
    added |= inserted;
    key = &it->second;
  }
  return *key;
}

bool RegistryHive::HasKey(std::string_view path) const {
  const std::vector<std::string_view> parts = SplitKey(path);
  if (parts.empty()) return true;
  const std::string wanted = MapKey(parts);
  auto it = keys_.lower_bound(wanted);
  // A key written only as a child of others exists as well.
  return it != keys_.end() && it->first.compare(0, wanted.size(), wanted) == 0 &&
         (it->first.size() == wanted.size() || it->first[wanted.size()] == MapSeparator);
}

bool RegistryHive::AddKey(std::string_view path) {
  const std::vector<std::string_view> parts = SplitKey(path);
  if (parts.empty()) return false;
  bool added = false;
  AddKeyParts(parts, added);
  return added;
}

const RegistryValue* RegistryHive::FindValue(std::string_view path, std::string_view name) const {
  auto it = keys_.find(MapKey(SplitKey(path)));
  if (it == keys_.end()) return nullptr;
  for (const RegistryValue& value : it->second.Values)
    if (SameName(value.Name, name)) return &value;
  return nullptr;
}

bool RegistryHive::SetValue(std::string_view path, const RegistryValue& value) {
  bool added = false;
  Key& key = AddKeyParts(SplitKey(path), added);
  for (RegistryValue& stored : key.Values) {
    if (!SameName(stored.Name, value.Name)) continue;
    if (stored.Type == value.Type && stored.Text == value.Text && stored.Number == value.Number) return added;
    stored.Type = value.Type;
    stored.Text = value.Text;
    stored.Number = value.Number;
    return true;
  }
  key.Values.push_back(value);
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

RegistryHive RegistryHive::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  RegistryHive hive;
  bool sawHeader = false;
  const Key* current = nullptr;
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
      if (path.empty() || path.back() != ']' || !TakePrefix(path, Root)) Unparsable(lineNumber, "not a key of " + std::string(Root));
      path.remove_suffix(1);
      if (!path.empty() && path[0] != '\\') Unparsable(lineNumber, "not a key of " + std::string(Root));
      bool added = false;
      try {
        current = &hive.AddKeyParts(SplitKey(path), added);
      } catch (const RegistryError& e) {
        Unparsable(lineNumber, e.what());
      }
    } else {
      RegistryValue value;
      if (!current) Unparsable(lineNumber, "a value before the first key");
      if (!ParseValue(line, value)) Unparsable(lineNumber, "not a string or dword value");
      hive.SetValue(current->Path, value);
    }
  }
  return hive;
}

}  // namespace platform
