#pragma once
// Frames drawn in a window without vsync, for the window's benchmarks: a fixed count of frames
// (kMeasuredFrames after kWarmUpFrames), so every repetition covers the same stretch; wall time
// per frame (and `fps`), `main_cpu_ms` the main thread's CPU time per frame (the game and the
// collecting of what the frame shows), `render_cpu_ms` the render thread's (placing the vertices,
// our GL calls, Mesa's vertex and set-up work, the swap; llvmpipe rasterises on threads of its
// own) and `process_cpu_ms` the whole process's. Needs a display; under none, run through Xvfb, e.g.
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

inline constexpr int kWarmUpFrames = 60;
inline constexpr int kMeasuredFrames = 600;  // the benchmarks' Iterations

// Runs `frame` kWarmUpFrames times, then for the benchmark's iterations, and reports the frame
// rate and CPU columns. One frame is in flight on the render thread at the start and at the end
// alike, so the counts even out.
template <class Frame>
void MeasureFrames(benchmark::State& state, const qf::render::Window& window, Frame frame) {
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  double mainBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  double renderBefore = window.renderCpuSeconds();
  for (auto _ : state) frame();
  double frames = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["main_cpu_ms"] = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore) * 1000 / frames;
  state.counters["render_cpu_ms"] = (window.renderCpuSeconds() - renderBefore) * 1000 / frames;
  state.counters["process_cpu_ms"] = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) * 1000 / frames;
}
