// The window's handling of tallow's lines beyond its pacing: a child prints N tallow lines,
// which reach DosCommand1NewLine through the real runner and TDosCommand while the window
// waits as its harvest run waits (10 ms pauses, then the pending messages). Each line
// event is paced by a 5 ms pause; the counters tell what the run takes beyond that pacing
// (per line, and as a share of the pacing) and the main thread's processor time per line.
//   window_lines_bench [--benchmark_filter=...]   (2,000 and 10,000 lines)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/main.h"
#include "toolkit/Forms.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A file of tallow's lines for one folder: a directory, then components of ten files.
std::string WriteTallowLines(const std::filesystem::path& folder, int count) {
  const std::string path = (folder / "tallow.txt").string();
  std::ofstream out(path);
  out << "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
  int written = 1, files = 0, components = 0;
  while (written < count) {
    if (written % 12 == 1) {
      out << "                <Component Id=\"component" << components++ << "\" Guid=\"PUT-GUID-HERE\">\n";
    } else if (written % 12 == 0) {
      out << "                </Component>\n";
    } else {
      out << "                    <File Id=\"file" << files << "\" Name=\"Module " << files
          << ".dll\" Source=\"/home/builder/Company/Wix/SourceDir/Program Files/Sub Folder/Module " << files
          << ".dll\" />\n";
      ++files;
    }
    ++written;
  }
  return path;
}

// What a 5 ms pause takes beyond 5 ms on this machine now, as a share of 5 ms: the part of
// the figure beyond the pacing that the system's timers add, whatever the window does.
double SleepOvershootShare() {
  constexpr int count = 200;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return (seconds - count * 0.005) / (count * 0.005);
}

void BM_WindowLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("window_lines_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "config");
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  const std::string source = WriteTallowLines(folder, lines);
  double overhead = 0, cpu = 0;
  const double overshootBefore = SleepOvershootShare();
  for (auto _ : state) {
    TQuarnelForm window;
    window.ShowForm();
    window.EditWXSPathFile->SetText("/home/builder/Company/Wix/ProductInstall.wxs");
    FragmentBaseName = "Program Files";
    TallowFinished = false;
    window.DosCommand1->CommandLine = "cat " + source;
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = ThreadSeconds();
    window.DosCommand1->StartCommand();
    while (!TallowFinished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Application->ProcessMessages();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    cpu = ThreadSeconds() - cpuStarted;
    state.SetIterationTime(seconds);
    const int shown = window.MemoTallow->Lines().Count();
    if (shown != lines) state.SkipWithError("lines lost");
    overhead = seconds - lines * 0.005;
  }
  std::filesystem::remove_all(folder);
  state.counters["sleep_overshoot_pct"] = 100 * (overshootBefore + SleepOvershootShare()) / 2;
  state.counters["pacing_s"] = lines * 0.005;
  state.counters["beyond_pacing_ms_per_line"] = overhead * 1000 / lines;
  state.counters["beyond_pacing_pct"] = 100 * overhead / (lines * 0.005);
  state.counters["main_cpu_ms_per_line"] = cpu * 1000 / lines;
}
BENCHMARK(BM_WindowLines)->Arg(2000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
