// The console runner alone: a child printing a million lines, handed to the front end's
// thread through the dispatcher; lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ConsoleRunner.h"

namespace {

// Each pass starts a fresh child and works the queue on this thread until the run has ended. The
// queue, the flag and the count are declared before the runner and so outlive it, as the callbacks
// hold references to them.
void RunChild(benchmark::State& state, const std::string& commandLine, std::int64_t expectedLines) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    platform::TaskQueue queue;
    bool ended = false;
    std::int64_t got = 0;
    // Only lines of type 0 count. A failed start sets ended too, or the wait below would have
    // nothing to stop it; the count then stays 0 and the check reports an error.
    platform::ConsoleRunner runner(queue.Dispatcher(), {[&](const std::string&, int type) { got += type == 0; },
                                                        [&](const platform::ExitStatus&) { ended = true; },
                                                        [&](const std::string&) { ended = true; }});
    runner.Start(commandLine, {});
    queue.RunUntil([&] { return ended; });
    if (got != expectedLines) state.SkipWithError("lines lost");
    lines += got;
  }
  state.SetItemsProcessed(lines);
}

// The same with the lines handed over in batches, as quarnel takes them.
void RunChildBatched(benchmark::State& state, const std::string& commandLine, std::int64_t expectedLines) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    platform::TaskQueue queue;
    bool ended = false;
    std::int64_t got = 0;
    platform::ConsoleRunner::Events events;
    // Adds a whole batch at once, so the callback's work grows with the batches, not with the
    // lines.
    events.OnLines = [&](const platform::OutputBatch& batch) { got += static_cast<std::int64_t>(batch.Count()); };
    events.OnTerminated = [&](const platform::ExitStatus&) { ended = true; };
    events.OnStartError = [&](const std::string&) { ended = true; };
    platform::ConsoleRunner runner(queue.Dispatcher(), std::move(events));
    runner.Start(commandLine, {});
    queue.RunUntil([&] { return ended; });
    if (got != expectedLines) state.SkipWithError("lines lost");
    lines += got;
  }
  state.SetItemsProcessed(lines);
}

void BM_RunnerShortLinesBatched(benchmark::State& state) { RunChildBatched(state, "seq 1 1000000", 1000000); }
// Real time, because the child's work is not in this thread's CPU time.
BENCHMARK(BM_RunnerShortLinesBatched)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_RunnerShortLines(benchmark::State& state) { RunChild(state, "seq 1 1000000", 1000000); }
BENCHMARK(BM_RunnerShortLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// yes repeats one File line until head has passed on a million. The single quotes keep that line,
// blanks included, one argument of yes; the escaped double quotes keep it inside the argument of
// sh -c.
void BM_RunnerTallowLines(benchmark::State& state) {
  RunChild(state,
           "sh -c \"yes '                    <File Id=\\\"file123\\\" Name=\\\"Library Module 1.dll\\\" "
           "Source=\\\"/home/builder/Company/Wix/SourceDir/Library Module 1.dll\\\" />' | head -n 1000000\"",
           1000000);
}
BENCHMARK(BM_RunnerTallowLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
