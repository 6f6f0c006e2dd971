#pragma once
// Frames drawn in a window without vsync, for the window's benchmarks: wall time per frame (and
// `fps`), `main_cpu_ms` the main thread's CPU time per frame (the game, our draw calls and
// Mesa's vertex and set-up work; llvmpipe rasterises on threads of its own) and
// `process_cpu_ms` the whole process's. Needs a display; under none, run through Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1920x1080x24' build/bench/qf_bench --benchmark_filter=Window
// LP_NUM_THREADS sets llvmpipe's rasteriser threads.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/window.h"

// A window of that size, vsync off; none, with the benchmark skipped, without a display.
inline std::unique_ptr<qf::render::Window> OpenBenchWindow(benchmark::State& state, int width, int height) {
  std::string error;
  auto window = qf::render::Window::Open({width, height, false}, error);
  if (!window) state.SkipWithError(("no window: " + error).c_str());
  return window;
}

inline double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `frame` for the benchmark's iterations and reports the frame rate and CPU columns.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame frame) {
  double mainBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) frame();
  double frames = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["main_cpu_ms"] = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore) * 1000 / frames;
  state.counters["process_cpu_ms"] = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) * 1000 / frames;
}
