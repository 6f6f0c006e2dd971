// Frames drawn in a window without vsync: wall time per frame (and `fps`), `main_cpu_ms` the
// main thread's CPU time per frame (the game, our draw calls and Mesa's vertex work; the
// rasteriser runs on threads of its own) and `process_cpu_ms` the whole process's. Three views:
// the menu at 1280x720, a fight at 1920x1080 (level 12 under way, its ten thugs and the
// bystanders) and, as the floor beside it, the empty window at 1920x1080 (clear and swap). Needs
// a display; under none, run it through Xvfb:
//   xvfb-run -a -s '-screen 0 1920x1080x24' build/bench/qf_bench --benchmark_filter=Window
// LP_NUM_THREADS sets llvmpipe's rasteriser threads.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "app/program.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/render/scene_pass.h"
#include "engine/render/window.h"
#include "game/constants.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"
#include "packages/thirdperson/character_health.h"

namespace {

double CpuSeconds(clockid_t clock) {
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

std::unique_ptr<qf::Program> StartProgram(const std::string& dataDir, const std::string& scene, qf::render::Window& window) {
  qf::Options options;
  options.driver = true;  // frames as fast as they come, no wall-clock pacing
  options.headless = true;
  options.scene = scene;
  options.localConfig = true;
  options.assets = std::string(QF_SOURCE_DIR) + "/assets";
  options.dataDir = dataDir;
  options.freshData = true;
  auto program = std::make_unique<qf::Program>(options);
  program->AttachWindow(&window);
  if (!program->Start()) return nullptr;
  return program;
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
  auto program = StartProgram(data.path(), "MainMenu", *window);
  if (!program) {
    state.SkipWithError("the menu scene did not load");
    return;
  }
  for (int i = 0; i < 120; ++i) program->Frame(qf::Program::kFrameDelta);  // the opening slide over
  MeasureFrames(state, [&] { program->Frame(qf::Program::kFrameDelta); });
  program.reset();
}
BENCHMARK(BM_WindowMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFightFrame(benchmark::State& state) {
  qf::Log::SetEcho(false);
  std::string error;
  auto window = qf::render::Window::Open({1920, 1080, false}, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  auto arena = qf::render::ScenePassRenderer::Create(error);
  if (!arena) {
    state.SkipWithError(error.c_str());
    return;
  }
  window->SetScenePass([&arena](qf::Vec2 viewport) { arena->Draw(viewport); });
  BenchFolder data;
  Constants::ResetForLaunch();
  Constants::selectedLevel = 11;
  auto program = StartProgram(data.path(), "Gameplay", *window);
  if (!program) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  program->Frame(qf::Program::kFrameDelta);
  if (GamePlayUIController::instance) GamePlayUIController::instance->SkipCutScene();
  // The fighter holds out, so the fight goes on however long the benchmark runs.
  if (auto* fighter = GamePlayManager::Fighter())
    if (auto* health = fighter->GetComponent<CharacterHealth>()) health->maxHealth = health->currentHealth = 1e9f;
  for (int i = 0; i < 120; ++i) program->Frame(qf::Program::kFrameDelta);  // into the fight
  MeasureFrames(state, [&] { program->Frame(qf::Program::kFrameDelta); });
  program.reset();
  window->SetScenePass(nullptr);
}
BENCHMARK(BM_WindowFightFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a frame in the window: nothing drawn but the clear, then the swap.
void BM_WindowClearSwap(benchmark::State& state) {
  qf::Log::SetEcho(false);
  std::string error;
  auto window = qf::render::Window::Open({1920, 1080, false}, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  qf::World empty;  // no canvases to lay out
  MeasureFrames(state, [&] {
    window->BeginFrame();
    window->EndFrame();
  });
}
BENCHMARK(BM_WindowClearSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
