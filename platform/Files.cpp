// The parts of file access that are the same on every platform.
#include "platform/Files.h"

namespace platform {

std::error_code ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (!IsRegularFile(path)) return std::make_error_code(std::errc::no_such_file_or_directory);  // a FIFO would block
  FileReader reader;
  if (const std::error_code error = reader.Open(path)) return error;
  char buffer[1 << 16];
  std::error_code error;
  while (const std::size_t n = reader.Read(buffer, sizeof buffer, error)) bytes.append(buffer, n);
  return error;
}

}  // namespace platform
