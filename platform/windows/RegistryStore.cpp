// The registry store on Windows: the system's registry under HKEY_CURRENT_USER, REG_DWORD
// and REG_SZ values; every call opens and closes the keys it needs.
#include "platform/RegistryStore.h"

#include <vector>

#include "platform/windows/Text.h"

namespace platform {

namespace {

using Kind = RegistryError::Kind;

// The key path with its empty parts skipped, as the system takes it.
std::wstring KeyPath(std::string_view key) {
  // Rebuilt part by part: "\Software\\App\" becomes "Software\App".
  std::string path;
  while (!key.empty()) {
    const std::size_t split = key.find('\\');
    const std::string_view part = key.substr(0, split);
    // The cast to unsigned keeps UTF-8 bytes from 0x80 up from counting as negative and so as
    // control characters.
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20)
        throw RegistryError(Kind::BadName, "a registry key name holds a control character");
    if (!part.empty()) path.append(path.empty() ? "" : "\\").append(part);
    // The last part needs its own case: npos + 1 wraps to 0, which would leave the key unchanged
    // and the loop endless.
    key = split == std::string_view::npos ? std::string_view{} : key.substr(split + 1);
  }
  return windows::Wide(path);
}

// Takes the status as an argument because the registry functions return their error instead of
// setting the last error. Statuses that blame the name or a parameter become BadName, the rest Io.
[[noreturn]] void Fail(LSTATUS status, const std::string& what) {
  const std::string reason = windows::ErrorCategory().message(static_cast<int>(status));
  const Kind kind = status == ERROR_INVALID_NAME || status == ERROR_BAD_PATHNAME || status == ERROR_INVALID_PARAMETER
                        ? Kind::BadName
                        : Kind::Io;
  throw RegistryError(kind, what + ": " + reason);
}

// Owns one registry key handle for the length of a call. Open an object once only: a second Open
// would overwrite key_ without closing it.
class Key {
 public:
  // Opens the key (or makes it and those above it, with create); false when it is missing.
  bool Open(std::string_view path, bool create, REGSAM access) {
    const std::wstring wide = KeyPath(path);
    const LSTATUS status =
        create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr)
               : ::RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, access, &key_);
    if (status == ERROR_SUCCESS) return true;
    // Keeps the destructor from closing a handle that was never opened.
    key_ = nullptr;
    // With create, false is never returned: the key is open or Fail has thrown.
    if (status == ERROR_FILE_NOT_FOUND && !create) return false;
    Fail(status, "cannot open the registry key \"" + std::string(path) + "\"");
  }
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The value's type and bytes; false when the value is missing.
bool QueryValue(const Key& key, std::string_view name, DWORD& type, std::vector<BYTE>& data) {
  const std::wstring wide = windows::Wide(name);
  // Repeats until the value fits, as it may grow between two calls. With 256 bytes of room and a
  // value of 600, the first call gives ERROR_MORE_DATA and size 600, and the second fills the
  // resized buffer.
  for (;;) {
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS status = ::RegQueryValueExW(key.Get(), wide.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    // The size is compared too, because a call with a null data pointer, as an empty vector may
    // give, succeeds and reports only the size.
    if (status == ERROR_SUCCESS && size <= data.size()) {
      data.resize(size);
      return true;
    }
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) Fail(status, "cannot read \"" + std::string(name) + "\"");
    data.resize(size);
  }
}

// Reads a value of exactly the wanted type, with no conversion. A missing key, a missing value and
// another type each throw their own Kind, checked in that order.
std::vector<BYTE> ReadTyped(const std::string& keyPath, std::string_view name, DWORD wanted) {
  Key key;
  if (!key.Open(keyPath, false, KEY_QUERY_VALUE))
    throw RegistryError(Kind::NoSuchKey, "no registry key \"" + keyPath + "\"");
  DWORD type = REG_NONE;
  std::vector<BYTE> data(256);
  if (!QueryValue(key, name, type, data))
    throw RegistryError(Kind::NoSuchValue, "no value \"" + std::string(name) + "\" in \"" + keyPath + "\"");
  if (type != wanted) throw RegistryError(Kind::WrongType, "invalid data type for \"" + std::string(name) + "\"");
  return data;
}

// Makes the key if it is missing, so a write also works after the key was deleted. The size is in
// bytes, and the result of Open needs no check because create is set.
void SetValue(const std::string& keyPath, std::string_view name, DWORD type, const void* data, std::size_t size) {
  Key key;
  key.Open(keyPath, true, KEY_SET_VALUE);
  const LSTATUS status = ::RegSetValueExW(key.Get(), windows::Wide(name).c_str(), 0, type,
                                          static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  if (status != ERROR_SUCCESS) Fail(status, "cannot write \"" + std::string(name) + "\"");
}

}  // namespace

std::string DefaultRegistryFile() { return "HKEY_CURRENT_USER"; }

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

bool RegistryStore::KeyExists(std::string_view key) const {
  Key opened;
  // False means missing only; a key that exists but may not be opened throws.
  return opened.Open(key, false, KEY_QUERY_VALUE);
}

bool RegistryStore::OpenKey(std::string_view key, bool create) {
  Key opened;
  if (!opened.Open(key, create, KEY_QUERY_VALUE)) return false;
  // Only the path is remembered; the handle closes on return and later calls open the key again. A
  // failed open leaves the earlier path in place.
  current_ = key;
  return true;
}

// No handle stays open between calls, so forgetting the path is all there is to do.
void RegistryStore::CloseKey() { current_.clear(); }

bool RegistryStore::ValueExists(std::string_view name) const {
  Key key;
  if (!key.Open(current_, false, KEY_QUERY_VALUE)) return false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data(256);
  return QueryValue(key, name, type, data);
}

std::int32_t RegistryStore::ReadInteger(std::string_view name) const {
  const std::vector<BYTE> data = ReadTyped(current_, name, REG_DWORD);
  // Must come before the bytes are indexed: the registry does not force a REG_DWORD to hold 4
  // bytes.
  if (data.size() != 4) throw RegistryError(Kind::WrongType, "invalid data size for \"" + std::string(name) + "\"");
  // The top byte is shifted as unsigned, so a set high bit does not overflow int: FF FF FF FF
  // gives 0xFFFFFFFF, which becomes -1.
  return static_cast<std::int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24));
}

std::string RegistryStore::ReadString(std::string_view name) const {
  const std::vector<BYTE> data = ReadTyped(current_, name, REG_SZ);
  // Halving drops an odd last byte. The null is removed only if present, as REG_SZ data may be
  // stored without one: 41 00 00 00 and 41 00 both give "A".
  std::wstring text(data.size() / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
  if (!text.empty() && text.back() == L'\0') text.pop_back();  // the terminating null
  return windows::Utf8(text);
}

void RegistryStore::WriteInteger(std::string_view name, std::int32_t value) {
  // Negative numbers keep their bits: -1 is stored as 0xFFFFFFFF, and ReadInteger turns it back.
  const DWORD number = static_cast<DWORD>(value);
  SetValue(current_, name, REG_DWORD, &number, sizeof number);
}

void RegistryStore::WriteString(std::string_view name, std::string_view value) {
  const std::wstring text = windows::Wide(value);
  // The size counts the terminating null and is in bytes: "ab" is written as (2 + 1) * 2 = 6.
  SetValue(current_, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

}  // namespace platform
