#pragma once
// The Windows backend's edge: the program's text (UTF-8) turned into UTF-16 for every
// system call and back, code-page texts of consoles, and the system's error texts.
#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>

namespace platform::windows {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);
// A text in a code page (CP_OEMCP, CP_ACP or a number) as UTF-8, and back.
std::string FromCodePage(std::string_view text, UINT codePage);
std::string ToCodePage(std::string_view text, UINT codePage);

// The system's error codes, with the system's texts as their messages.
const std::error_category& ErrorCategory();
// The calling thread's last error. GetLastError is read before anything else runs: the
// first call of ErrorCategory sets up its category, which may itself reset the last error.
inline std::error_code LastError() {
  const DWORD code = ::GetLastError();
  return std::error_code(static_cast<int>(code), ErrorCategory());
}
[[noreturn]] inline void ThrowLastError(const std::string& what) {
  const std::error_code error = LastError();
  throw std::system_error(error, what);
}

// Closes a handle when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Close() {
    if (handle_) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace platform::windows
