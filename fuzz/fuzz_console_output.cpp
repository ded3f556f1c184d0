// The console runner's parsers on arbitrary bytes: the command-line splitting, and the
// line splitting of output cut into pieces at every 0xFF byte.
// fuzz-links: platform
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ConsoleRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::SplitCommandLine(input);

  platform::OutputLineSplitter splitter;
  std::vector<platform::OutputLine> lines;
  std::size_t from = 0;
  for (std::size_t cut; (cut = input.find('\xFF', from)) != std::string_view::npos; from = cut + 1)
    splitter.Feed(input.substr(from, cut - from), lines);
  splitter.Feed(input.substr(from), lines);
  splitter.Finish(lines);
  std::string whole;
  for (const platform::OutputLine& line : lines) {
    if (line.Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) __builtin_trap();
    if (line.OutputType == 0) whole += line.Text;
  }
  // The complete lines hold every byte of the output but the line ends, NULs and cuts.
  std::string expected;
  for (char c : input)
    if (c != '\r' && c != '\n' && c != '\0' && c != '\xFF') expected += c;
  if (whole != expected) __builtin_trap();
  return 0;
}
