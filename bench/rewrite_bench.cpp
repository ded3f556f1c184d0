// Rewriting of tallow lines: lines per second on one core, over the output that tallow
// gives for a realistic tree (nested folders, a component per folder, files).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "harvest/GuidEx.h"
#include "harvest/TallowLine.h"
#include "harvest/Xml.h"

namespace {

constexpr const char* ProjectFile = "/home/builder/Company/Wix/ProductInstall.wxs";
// Its last part is the name that the constructor passes to Folder and that two of the benchmarks
// pass as the base name; change them together.
constexpr const char* Source = "/home/builder/Company/Wix/SourceDir/Program Files";

// tallow's output for `depth` levels of `breadth` folders, each holding `files` files.
class TallowOutput {
 public:
  std::vector<std::string> lines;

  // The 3 is the nesting level of the top Directory: its indent of 12 blanks puts it one step
  // inside DirectoryRef.
  TallowOutput(int depth, int breadth, int files) {
    lines.push_back("<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">");
    lines.push_back("    <Fragment>");
    lines.push_back("        <DirectoryRef Id=\"TARGETDIR\">");
    Folder(Source, "Program Files", 3, depth, breadth, files);
    lines.push_back("        </DirectoryRef>");
    lines.push_back("    </Fragment>");
    lines.push_back("</Wix>");
  }

 private:
  // Writes a folder's component and files, then its subfolders by calling itself with depth one
  // less, and closes the Directory last so that the tags nest. At depth 0 the folder gets no
  // subfolders. The counters belong to the object, not to the call, so the ids run on in that
  // order: with 8 files a folder, the top takes file0 to file7 and its first subfolder file8 to
  // file15.
  void Folder(const std::string& path, const std::string& name, int level, int depth, int breadth, int files) {
    const std::string indent(level * 4, ' ');
    lines.push_back(indent + "<Directory Id=\"directory" + std::to_string(directories_++) + "\" Name=\"" +
                    XmlEscaped(name) + "\">");
    lines.push_back(indent + "    <Component Id=\"component" + std::to_string(components_++) +
                    "\" Guid=\"PUT-GUID-HERE\">");
    for (int f = 0; f < files; ++f) {
      const std::string file = "Library Module " + std::to_string(f) + ".dll";
      lines.push_back(indent + "        <File Id=\"file" + std::to_string(files_++) + "\" Name=\"" + file +
                      "\" Source=\"" + XmlEscaped(path + "/" + file) + "\" />");
    }
    lines.push_back(indent + "    </Component>");
    if (depth > 0)
      for (int b = 0; b < breadth; ++b) {
        const std::string sub = "Sub Folder " + std::to_string(b);
        Folder(path + "/" + sub, sub, level + 1, depth - 1, breadth, files);
      }
    lines.push_back(indent + "</Directory>");
  }

  int directories_ = 0, components_ = 0, files_ = 0;
};

void BM_RewriteTallowLines(benchmark::State& state) {
  // 1 + 4 + 16 + 64 folders with 4 tag lines each, 680 file lines and 6 lines around them: 1026 in
  // all.
  const TallowOutput output(3, 4, 8);  // 85 folders, 680 files, about a thousand lines
  const TGuidTextSource guids = NewGuidText;
  std::vector<std::string> refs;
  for (auto _ : state) {
    // Emptied for each pass, so that none starts with entries left by the one before; the vector
    // keeps its capacity.
    refs.clear();
    for (const std::string& line : output.lines)
      benchmark::DoNotOptimize(RewriteTallowLine(line, ProjectFile, "Program Files", guids, refs));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(output.lines.size()));
  state.counters["lines"] = static_cast<double>(output.lines.size());
}
BENCHMARK(BM_RewriteTallowLines);

// As quarnel rewrites: each line copied into one reused buffer, rewritten there in place.
void BM_RewriteTallowLinesInPlace(benchmark::State& state) {
  const TallowOutput output(3, 4, 8);
  const TGuidTextSource guids = NewGuidText;
  std::vector<std::string> refs;
  std::string text;
  for (auto _ : state) {
    refs.clear();
    for (const std::string& line : output.lines) {
      // The rewrite changes its buffer, and output must stay as it is for the next pass, hence the
      // copy. Since text lives outside both loops, its memory is used again from line to line.
      text.assign(line);
      RewriteTallowLineInPlace(text, ProjectFile, "Program Files", guids, refs);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(output.lines.size()));
}
BENCHMARK(BM_RewriteTallowLinesInPlace);

// The same output for a first-level folder of 120 characters: every id is shortened.
void BM_RewriteTallowLinesLongName(benchmark::State& state) {
  const TallowOutput output(3, 4, 8);
  // Only the base name handed to the rewriter differs; the lines still carry Program Files, so the
  // gap to BM_RewriteTallowLines is the cost of the long name.
  const std::string baseName(120, 'L');
  const TGuidTextSource guids = NewGuidText;
  std::vector<std::string> refs;
  for (auto _ : state) {
    refs.clear();
    for (const std::string& line : output.lines)
      benchmark::DoNotOptimize(RewriteTallowLine(line, ProjectFile, baseName, guids, refs));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(output.lines.size()));
}
BENCHMARK(BM_RewriteTallowLinesLongName);

}  // namespace

BENCHMARK_MAIN();
