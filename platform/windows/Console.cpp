/*
 * Detects terminals, fetches the program's arguments and writes text to the standard streams. The
 * handle is looked up anew on each call, and a successful GetConsoleMode is the test for a
 * console. Written text first gets Windows line ends, then goes to a console as UTF-16 or to a
 * file or pipe as bytes.
 */
#include "platform/Console.h"

#include <algorithm>

#include "platform/ConsoleRunner.h"
#include "platform/windows/Text.h"

namespace platform {

namespace {

HANDLE StandardHandle(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::Output:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::Error:
      break;
  }
  return ::GetStdHandle(STD_ERROR_HANDLE);
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  const HANDLE handle = StandardHandle(stream);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
  // Input needs nothing more. An output stream counts as a terminal only if escape sequences work,
  // so asking may switch them on, and this changes the console's mode for later writes.
  if (stream == StandardStream::Input || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return true;
  return ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  return SplitCommandLine(windows::Utf8(::GetCommandLineW()));
}

std::error_code WriteStandardText(StandardStream stream, std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  char previous = '\0';
  for (const char c : text) {
    // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is.
    if (c == '\n' && previous != '\r') bytes += '\r';
    bytes += c;
    previous = c;
  }
  const HANDLE out = StandardHandle(stream);
  DWORD mode = 0;
  if (::GetConsoleMode(out, &mode)) {  // a console: its characters, whatever its code page
    const std::wstring wide = windows::Wide(bytes);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      std::size_t piece = std::min<std::size_t>(rest.size(), 1 << 14);
      // With 20000 units left and a high surrogate at index 16383, this piece shrinks from 16384
      // to 16383 units, and the pair starts the next one.
      if (piece < rest.size() && IS_HIGH_SURROGATE(rest[piece - 1])) --piece;  // a pair stays whole
      DWORD written = 0;
      if (!::WriteConsoleW(out, rest.data(), static_cast<DWORD>(piece), &written, nullptr))
        return windows::LastError();
      // Success with nothing written would otherwise repeat forever.
      if (written == 0) return std::make_error_code(std::errc::io_error);
      rest.remove_prefix(written);
    }
    return {};
  }
  std::string_view rest = bytes;  // a file or a pipe: UTF-8
  while (!rest.empty()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 20));
    if (!::WriteFile(out, rest.data(), piece, &written, nullptr)) return windows::LastError();
    if (written == 0) return std::make_error_code(std::errc::io_error);
    rest.remove_prefix(written);
  }
  return {};
}

}  // namespace platform
