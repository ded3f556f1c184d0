// One folder's harvest over tallow's lines, as the programs run it (THarvestFolder: the
// failure detection, the stream and the rewriting of each line), the fragment lines
// dropped: lines per second on one core, plain and with stable ids.
// bench-links: harvest
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/TallowOutput.h"
#include "harvest/HarvestRun.h"

namespace {

constexpr const char* ProjectFile = "/nowhere/Wix/ProductInstall.wxs";
constexpr const char* Folder = "/nowhere/Wix/Src/Folder0";

// Takes the fragment lines and drops them.
class TDroppedLines : public TFragmentSink {
 public:
  void Line(std::string_view fragmentLine) override { benchmark::DoNotOptimize(fragmentLine.data()); }
  TFolderResult Complete(const THarvestFolder&) override { return {}; }
};

void RunFolder(benchmark::State& state, const THarvestOptions& options) {
  static const std::vector<std::string> lines = TallowFolderOutput(Folder);
  const TGuidTextSource guids = [] { return std::string("{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}"); };
  for (auto _ : state) {
    std::vector<std::string> refs;
    THarvestRun run(refs);
    run.Start(false, options);
    const std::unique_ptr<THarvestFolder> folder = run.Prepare(
        Folder, ProjectFile, "fragment_", "tallow -d \"[each_above_path]\"", std::make_unique<TDroppedLines>());
    for (const std::string& line : lines) folder->Line(line, guids);
    benchmark::DoNotOptimize(folder->End({}, guids));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_FolderPlain(benchmark::State& state) { RunFolder(state, {}); }
BENCHMARK(BM_FolderPlain);

void BM_FolderStableIds(benchmark::State& state) {
  THarvestOptions options;
  options.StableIds = true;
  options.GuidNamespace = "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}";
  RunFolder(state, options);
}
BENCHMARK(BM_FolderStableIds);

}  // namespace

BENCHMARK_MAIN();
