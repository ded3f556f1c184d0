// One folder's harvest over tallow's lines, as the programs run it (THarvestFolder: the
// failure detection, the stream and the rewriting of each line), the fragment lines
// dropped: lines per second on one core, plain and with stable ids.
// bench-links: harvest
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "harvest/HarvestRun.h"

namespace {

constexpr const char* ProjectFile = "/nowhere/Wix/ProductInstall.wxs";
constexpr const char* Folder = "/nowhere/Wix/Src/Folder0";

// tallow's output for one first-level folder of the benchmark tree: 20 subfolders of 100 files.
std::vector<std::string> FolderOutput() {
  std::vector<std::string> lines = {"<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">", "    <Fragment>",
                                    "        <DirectoryRef Id=\"TARGETDIR\">",
                                    "            <Directory Id=\"directory0\" Name=\"Folder0\">"};
  int file = 0;
  for (int s = 0; s < 20; ++s) {
    const std::string sub = "Sub Folder " + std::to_string(s);
    lines.push_back("                <Directory Id=\"directory" + std::to_string(s + 1) + "\" Name=\"" + sub + "\">");
    lines.push_back("                    <Component Id=\"component" + std::to_string(s) + "\" Guid=\"PUT-GUID-HERE\">");
    for (int i = 0; i < 100; ++i, ++file) {
      const std::string name = "Module " + std::to_string(i) + ".dll";
      lines.push_back("                        <File Id=\"file" + std::to_string(file) + "\" Name=\"" + name +
                      "\" Source=\"" + Folder + "/" + sub + "/" + name + "\" />");
    }
    lines.push_back("                    </Component>");
    lines.push_back("                </Directory>");
  }
  for (const char* end : {"            </Directory>", "        </DirectoryRef>", "    </Fragment>", "</Wix>"})
    lines.emplace_back(end);
  return lines;
}

// Takes the fragment lines and drops them.
class TDroppedLines : public TFragmentSink {
 public:
  void Line(std::string_view fragmentLine) override { benchmark::DoNotOptimize(fragmentLine.data()); }
  TFolderResult Complete(const THarvestFolder&) override { return {}; }
};

void RunFolder(benchmark::State& state, const THarvestOptions& options) {
  static const std::vector<std::string> lines = FolderOutput();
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
