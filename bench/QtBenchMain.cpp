// The main of the benchmarks that drive Qt widgets: one application object on the
// offscreen platform, made before the first benchmark runs.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "toolkit/Forms.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  TApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
