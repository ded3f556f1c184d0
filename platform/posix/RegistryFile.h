#pragma once
// The registry file of the POSIX backend: the keys below HKEY_CURRENT_USER and their values,
// read from and written as the text of a registry export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\Zirvane]
//   "Width"=dword:00000280
//   "Path"="C:\\Company\\Wix"
//
// Strings escape \ and " with a backslash, and line feed, carriage return and null as
// \n, \r and \0; @ names the unnamed value. Keys come in tree order, values in the order
// they were first written.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryStore.h"

namespace platform {

struct RegistryValue {
  std::string Name;
  RegistryValueType Type = RegistryValueType::String;
  std::string Text;          // REG_SZ
  std::uint32_t Number = 0;  // REG_DWORD
  bool operator==(const RegistryValue&) const = default;
};

class RegistryHive {
 public:
  // Throws RegistryError (Unparsable) naming the first line that is not understood.
  static RegistryHive Parse(std::string_view text);
  std::string ToText() const;

  // Key paths as RegistryStore takes them; the root "" always exists. Throw RegistryError
  // (BadName) for a path that cannot be held.
  bool HasKey(std::string_view path) const;
  // Adds the key and every missing key above it; false when it was there already.
  bool AddKey(std::string_view path);
  const RegistryValue* FindValue(std::string_view path, std::string_view name) const;
  // Stores the value in the key, adding the key when needed; false when nothing changed.
  bool SetValue(std::string_view path, const RegistryValue& value);

  bool operator==(const RegistryHive&) const = default;

 private:
  struct Key {
    std::string Path;                          // as first created, parts separated by backslashes
    std::vector<RegistryValue> Values;         // in the order first written
    std::map<std::string, std::size_t> Index;  // folded name -> position in Values
    bool operator==(const Key&) const = default;
  };
  // By folded path with the parts separated by '\x01', which sorts a key before its
  // children and the children before its next sibling.
  std::map<std::string, Key> keys_;

  Key& AddKeyParts(const std::vector<std::string_view>& parts, bool& added);
  // False when the key held the value already.
  static bool StoreValue(Key& key, const RegistryValue& value);
};

}  // namespace platform
