// The harvest stream and the reading of an earlier fragment on arbitrary bytes: the input
// is "earlier fragment bytes \0 harvester output", the output split into lines at LF.
// fuzz-links: harvest
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/FragmentCheck.h"
#include "harvest/FragmentStream.h"
#include "harvest/TallowLine.h"
#include "platform/Guid.h"

namespace {

std::vector<std::string> Run(const TStreamChoices& choices, const TEarlierFragment& earlier,
                             const std::vector<std::string_view>& lines) {
  std::vector<std::string> refs, out;
  const TGuidTextSource guids = [] { return std::string("{G}"); };
  const TLineRewrite rewrite = [&](std::string_view line) {
    return RewriteTallowLine(line, "/p/P.wxs", "B", guids, refs);
  };
  TFragmentStream stream(choices, &earlier, refs);
  for (std::string_view line : lines) stream.Line(line, rewrite, out);
  stream.Finish(rewrite, out);
  if (stream.GoneComponents() > earlier.Guids.size()) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view earlierBytes = input.substr(0, split);
  const std::string_view output = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < output.size();) {
    const std::size_t end = std::min(output.find('\n', from), output.size());
    lines.push_back(output.substr(from, end - from));
    from = end + 1;
  }
  const TEarlierFragment earlier = ParseEarlierFragment(std::string(earlierBytes), true);

  // Keeping GUIDs and noting paths never adds or drops a line.
  TStreamChoices keep;
  keep.KeepGuids = true;
  keep.CollectPaths = true;
  if (Run(keep, earlier, lines).size() != lines.size()) __builtin_trap();

  const TExcludePatterns patterns({"**/*.pdb", "a/**", "?b*"});
  TStreamChoices all = keep;
  all.Exclusions = &patterns;
  all.ComponentGroupId = "G";
  const std::vector<std::string> out = Run(all, earlier, lines);
  std::string bytes;
  for (const std::string& line : out) bytes += line + "\r\n";
  CheckFragment(earlier, bytes, {}, false);

  // Ids from the install paths, one file a component, derived GUIDs: with and without the
  // earlier GUIDs and the exclusions.
  TStreamChoices stable;
  stable.StableIds = true;
  stable.IdPrefixLength = 2;
  stable.GuidNamespace = platform::Guid{0x0C7E5D1A, 0x52B4, 0x4F55, {0x8E, 0x0B, 0x6A, 0x4F, 0x1D, 0x2C, 0x9B, 0x31}};
  Run(stable, earlier, lines);
  stable.KeepGuids = true;
  stable.CollectPaths = true;
  stable.Exclusions = &patterns;
  stable.ComponentGroupId = "G";
  Run(stable, earlier, lines);
  return 0;
}
