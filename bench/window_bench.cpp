// The menu drawn in a window at 1280x720, vsync off: wall time per frame (1 / frames per second),
// the main thread's CPU time per frame and the whole process's, GL driver threads included. Needs a display; under none,
// run it through Xvfb:  xvfb-run -a -s '-screen 0 1280x720x24' build/bench/qf_bench --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "app/program.h"
#include "engine/platform/log.h"
#include "engine/render/window.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_WindowMenuFrame(benchmark::State& state) {
  qf::Log::SetEcho(false);
  std::string error;
  auto window = qf::render::Window::Open({1280, 720, false}, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  BenchFolder data;
  if (!data.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  qf::Options options;
  options.driver = true;  // frames as fast as they come, no wall-clock pacing
  options.headless = true;
  options.scene = "MainMenu";
  options.localConfig = true;
  options.assets = std::string(QF_SOURCE_DIR) + "/assets";
  options.dataDir = data.path();
  options.freshData = true;
  auto program = std::make_unique<qf::Program>(options);
  program->AttachWindow(window.get());
  if (!program->Start()) {
    state.SkipWithError("the menu scene did not load");
    return;
  }
  for (int i = 0; i < 120; ++i) program->Frame(qf::Program::kFrameDelta);  // the opening slide over
  double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) program->Frame(qf::Program::kFrameDelta);
  double cpu = ProcessCpuSeconds() - cpuBefore;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // The CPU column is this thread's; the GL driver rasterises on threads of its own.
  state.counters["process_cpu_ms"] = cpu * 1000 / double(std::max<int64_t>(state.iterations(), 1));
  program.reset();
}
BENCHMARK(BM_WindowMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
