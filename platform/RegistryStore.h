#pragma once
// The per-user registry (HKEY_CURRENT_USER): keys that hold typed values.
// POSIX: one file per user, $XDG_CONFIG_HOME/Zirvane/registry.reg (~/.config when unset), in
// the text format of a registry export. Key and value names compare without regard to ASCII
// case and keep the case they were created with.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

enum class RegistryValueType { String, DWord };  // REG_SZ, REG_DWORD

class RegistryError : public std::runtime_error {
 public:
  enum class Kind {
    NoSuchKey,    // the current key is missing
    NoSuchValue,  // the value is missing
    WrongType,    // the value has another type than the read asks for
    BadName,      // a key name that the store cannot hold (empty part, control character)
    Unparsable,   // the store's file is not a registry export; it has been set aside
    Io,           // the file or its folder cannot be read or written; nothing was changed
  };
  RegistryError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// $XDG_CONFIG_HOME/Zirvane/registry.reg, or ~/.config/Zirvane/registry.reg.
std::string DefaultRegistryFile();

// Access to the store in the manner of an open registry handle: open a key, then read and
// write its values. Key paths are below HKEY_CURRENT_USER, their parts separated by
// backslashes ("SOFTWARE\Zirvane\Quarnel\QuarnelForm"); empty parts are skipped. Every call
// reads the file afresh; a call that changes something writes the file back before it
// returns, under an advisory lock, so that programs sharing the file lose none of each
// other's values. Failures throw RegistryError.
class RegistryStore {
 public:
  explicit RegistryStore(std::string file = DefaultRegistryFile());

  bool KeyExists(std::string_view key) const;
  // Makes key the current key. With create, makes it and every missing key above it;
  // without, returns false (and keeps the current key) when it does not exist.
  bool OpenKey(std::string_view key, bool create);
  void CloseKey();  // back to the root, HKEY_CURRENT_USER

  // The values of the current key. A read of a missing value, or of a value of the other
  // type, throws. Integers are stored as REG_DWORD, two's complement for negative numbers.
  bool ValueExists(std::string_view name) const;
  std::int32_t ReadInteger(std::string_view name) const;
  std::string ReadString(std::string_view name) const;
  // A write makes the current key if it has gone and replaces a value of either type.
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteString(std::string_view name, std::string_view value);

 private:
  std::string file_;
  std::string current_;
};

}  // namespace platform
