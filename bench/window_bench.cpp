// The window's frames (see window_frames.h): the menu at 1280x720 and, as the floor of the
// fight's frame (BM_WindowGameplayFrame in gameplay_bench.cpp), the empty window at 1920x1080:
// nothing drawn but the clear, then the swap.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_folder.h"
#include "window_frames.h"
#include "app/program.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace {

void BM_WindowMenuFrame(benchmark::State& state) {
  qf::Log::SetEcho(false);
  auto window = OpenBenchWindow(state, 1280, 720);
  if (!window) return;
  BenchFolder data;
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
  MeasureFrames(state, *window, [&] { program->Frame(qf::Program::kFrameDelta); });
  program.reset();
}
BENCHMARK(BM_WindowMenuFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowClearSwap(benchmark::State& state) {
  qf::Log::SetEcho(false);
  auto window = OpenBenchWindow(state, 1920, 1080);
  if (!window) return;
  qf::World empty;  // no canvases to lay out
  MeasureFrames(state, *window, [&] {
    window->BeginFrame();
    window->EndFrame();
  });
}
BENCHMARK(BM_WindowClearSwap)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
