/*
 * Converts text between UTF-8, code pages and UTF-16, and gives system error codes their messages.
 * Code-page text goes through UTF-16 both ways, since the system converts only to and from wide
 * text. Each conversion calls the system twice, first to measure and then to fill.
 */
#include "platform/windows/Text.h"

namespace platform::windows {

namespace {

std::wstring ToWide(std::string_view text, UINT codePage) {
  // The system's call rejects a length of 0, so empty text never reaches it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  // The length was passed explicitly, so n counts no terminating null.
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), n);
  return out;
}

std::string FromWide(std::wstring_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0) ::WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

class SystemErrors final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override {
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Shown unsigned when the system has no text: an HRESULT of 0x80004005 reads "error
    // 2147500037", not a negative number.
    std::string message = n ? Utf8(std::wstring_view(text, n)) : "error " + std::to_string(static_cast<DWORD>(code));
    if (text) ::LocalFree(text);
    // System messages usually end in a line break, which would split the callers' own messages.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
      message.pop_back();
    return message;
  }
};

}  // namespace

std::wstring Wide(std::string_view text) { return ToWide(text, CP_UTF8); }
std::string Utf8(std::wstring_view text) { return FromWide(text, CP_UTF8); }

std::string FromCodePage(std::string_view text, UINT codePage) {
  // ASCII text is taken to be the same in each code page and is returned unconverted.
  if (codePage == CP_UTF8 || IsAscii(text)) return std::string(text);
  return Utf8(ToWide(text, codePage));
}

std::string ToCodePage(std::string_view text, UINT codePage) {
  if (codePage == CP_UTF8 || IsAscii(text)) return std::string(text);
  return FromWide(Wide(text), codePage);
}

const std::error_category& ErrorCategory() {
  // One shared object, because error categories compare by address.
  static const SystemErrors category;
  return category;
}

}  // namespace platform::windows
