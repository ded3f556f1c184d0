/*
 * Answers whether a standard stream is a terminal, writes text straight to the descriptor without
 * the buffers of stdio, and turns argv into strings.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsTerminal(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return ::isatty(STDIN_FILENO) == 1;
    case StandardStream::Output:
      return ::isatty(STDOUT_FILENO) == 1;
    case StandardStream::Error:
      break;
  }
  return ::isatty(STDERR_FILENO) == 1;
}

std::error_code WriteStandardText(StandardStream stream, std::string_view text) {
  const int fd = stream == StandardStream::Error ? STDERR_FILENO : STDOUT_FILENO;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::error_code(errno, std::generic_category());
    // A write that takes nothing is reported as an error, since trying again could loop forever.
    // Streams other than Error all go to standard output.
    if (n == 0) return std::make_error_code(std::errc::io_error);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace platform
