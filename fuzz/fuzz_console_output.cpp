// The console runner's parsers on arbitrary bytes: the command-line splitting, and the
// line splitting of output cut into pieces at every 0xFF byte (the parts of unfinished
// lines begin the lines they belong to, each byte once).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ConsoleRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::SplitCommandLine(input);

  platform::OutputLineSplitter splitter, batchSplitter;
  std::vector<platform::OutputLine> lines;
  platform::OutputBatch batch;
  std::size_t from = 0;
  for (std::size_t cut; (cut = input.find('\xFF', from)) != std::string_view::npos; from = cut + 1) {
    splitter.Feed(input.substr(from, cut - from), lines);
    batchSplitter.Feed(input.substr(from, cut - from), batch);
  }
  splitter.Feed(input.substr(from), lines);
  splitter.Finish(lines);
  batchSplitter.Feed(input.substr(from), batch);
  batchSplitter.Finish(batch);
  std::string whole, parts;
  std::vector<std::string_view> complete;
  for (const platform::OutputLine& line : lines) {
    if (line.Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) __builtin_trap();
    if (line.OutputType == 1) {
      // Each part continues the ones before it: together they begin the line.
      if (line.Text.empty()) __builtin_trap();
      parts += line.Text;
      continue;
    }
    if (!line.Text.starts_with(parts)) __builtin_trap();
    parts.clear();
    whole += line.Text;
    complete.push_back(line.Text);
  }
  // The batches hold the same complete lines.
  if (batch.Count() != complete.size()) __builtin_trap();
  for (std::size_t i = 0; i < complete.size(); ++i)
    if (batch.Line(i) != complete[i]) __builtin_trap();
  // The complete lines hold every byte of the output but the line ends, NULs and cuts.
  std::string expected;
  for (char c : input)
    if (c != '\r' && c != '\n' && c != '\0' && c != '\xFF') expected += c;
  if (whole != expected) __builtin_trap();
  return 0;
}
