// The rewriting of tallow lines and the fragment encoding on arbitrary bytes: the input
// is "project file text \n base name \n line".
// fuzz-links: harvest
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/harvest/Fragment.h"
#include "app/harvest/TallowLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto take = [&input] {
    const std::size_t end = input.find('\n');
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return part;
  };
  const std::string_view project = take(), baseName = take();
  std::vector<std::string> refs;
  const std::string line = RewriteTallowLine(input, project, baseName, [] { return std::string("{G}"); }, refs);
  if (refs.size() > 1) __builtin_trap();
  EncodeFragment({line});
  return 0;
}
