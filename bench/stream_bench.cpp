// The harvest stream over tallow's lines: lines per second on one core with no option, with
// the GUIDs kept from an earlier fragment (read once per run, timed apart), with exclusions,
// and the reading of the earlier fragment itself.
// bench-links: harvest
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/TallowOutput.h"
#include "harvest/Fragment.h"
#include "harvest/FragmentStream.h"
#include "harvest/GuidEx.h"
#include "harvest/TallowLine.h"

namespace {

constexpr const char* ProjectFile = "/home/builder/Company/Wix/ProductInstall.wxs";

// Makes its own earlier fragment: the lines are rewritten with new GUIDs, written to a temporary
// file and read back, so the fragment describes the same files as the lines streamed later. The
// file stays until the destructor, since BM_ReadEarlierFragment reads it again in each pass.
struct Fixture {
  std::vector<std::string> lines = TallowFolderOutput("/home/builder/Company/Wix/Src/Folder0");
  std::string earlierPath = (std::filesystem::temp_directory_path() / "stream_bench_fragment.wxs").string();
  TEarlierFragment earlier;

  Fixture() {
    std::vector<std::string> refs, fragment{std::string(FragmentDeclaration)};
    const TGuidTextSource guids = NewGuidText;
    for (const std::string& line : lines)
      fragment.push_back(RewriteTallowLine(line, ProjectFile, "Folder0", guids, refs));
    WriteFragmentFile(earlierPath, fragment);
    earlier = ReadEarlierFragment(earlierPath, false);
  }
  ~Fixture() { std::filesystem::remove(earlierPath); }
};

// Built on first use and kept until the program ends, so the pointer to earlier that
// BM_StreamKeepGuids passes on stays valid.
const Fixture& Shared() {
  static const Fixture fixture;
  return fixture;
}

void RunStream(benchmark::State& state, const TStreamChoices& choices, const TEarlierFragment* earlier) {
  const Fixture& f = Shared();
  const TGuidTextSource guids = NewGuidText;
  std::vector<std::string> refs, out;
  // Reserved here and only cleared in the loop, so that growing the vector is not part of the
  // measured work.
  out.reserve(f.lines.size());
  const TLineRewrite rewrite = [&](std::string_view line) {
    return RewriteTallowLine(line, ProjectFile, "Folder0", guids, refs);
  };
  for (auto _ : state) {
    refs.clear();
    out.clear();
    // A new stream for each pass, so no state carries over; Finish must follow the last line and
    // belongs to the measured time.
    TFragmentStream stream(choices, earlier, refs);
    for (const std::string& line : f.lines) stream.Line(line, rewrite, out);
    stream.Finish(rewrite, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.lines.size()));
}

void BM_StreamPlain(benchmark::State& state) { RunStream(state, {}, nullptr); }
BENCHMARK(BM_StreamPlain);

void BM_StreamKeepGuids(benchmark::State& state) {
  TStreamChoices choices;
  choices.KeepGuids = true;
  // The argument is evaluated before RunStream begins its loop, so building the fixture is not
  // timed.
  RunStream(state, choices, &Shared().earlier);
}
BENCHMARK(BM_StreamKeepGuids);

void BM_StreamExclusions(benchmark::State& state) {
  // The tree has no .pdb file and no logs folder, so the first two patterns only cost matching
  // time. The third, read as a usual glob, covers Module 9 and 90 to 99 in Sub Folder 10 to 19:
  // 110 of the 2000 files.
  const TExcludePatterns patterns({"**/*.pdb", "logs/**", "Sub Folder 1?/Module 9*.dll"});
  TStreamChoices choices;
  choices.Exclusions = &patterns;
  RunStream(state, choices, nullptr);
}
BENCHMARK(BM_StreamExclusions);

void BM_ReadEarlierFragment(benchmark::State& state) {
  const Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(ReadEarlierFragment(f.earlierPath, false));
  // The extra one is the declaration line that the fixture puts before the rewritten lines.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.lines.size() + 1));
}
BENCHMARK(BM_ReadEarlierFragment);

}  // namespace

BENCHMARK_MAIN();
