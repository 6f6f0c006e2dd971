// The gameplay scene headless: one frame with 10, 50 and 200 enemies fighting (the extra
// enemies are the bench's own, no shipped level has them), the same ten seconds of one fight in
// every repetition; one level and twelve played by the autoplay bot with one seed, game time
// against wall time; and the fight drawn in a 1920x1080 window (see window_frames.h; needs a
// display: xvfb-run -a -s '-screen 0 1920x1080x24' build/bench/qf_bench --benchmark_filter=Window).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_folder.h"
#include "window_frames.h"
#include "app/autoplay.h"
#include "app/program.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/render/scene_pass.h"
#include "engine/render/window.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"
#include "packages/thirdperson/character_health.h"

namespace {

qf::Options BenchOptions(const std::string& dataDir, const std::string& scene) {
  qf::Options options;
  options.driver = true;  // frames as fast as they come
  options.headless = true;
  options.scene = scene;
  options.localConfig = true;
  options.assets = std::string(QF_SOURCE_DIR) + "/assets";
  options.dataDir = dataDir;
  options.freshData = true;
  options.seed = 1;  // every repetition plays the same game
  return options;
}

// The first enemy of the last level, as the scene file has it.
nlohmann::json EnemyTemplate() {
  std::ifstream in(std::string(QF_SOURCE_DIR) + "/assets/scenes/Gameplay.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  for (auto& root : scene["objects"])
    if (root["name"] == "Level12")
      for (auto& child : root["children"])
        if (child["tag"] == "Respawn") return child;
  return {};
}

// Frames before a fight is measured: the enemies in reach have closed in on the fighter.
constexpr int kIntoTheFight = 300;
// Frames measured: ten seconds of the fight.
constexpr int kFightFrames = 600;

// Level 12 (10 enemies) under way: cut-scene skipped, the fighter made unbeatable so the fight
// goes on, and `extra` more enemies spread over the street.
std::unique_ptr<qf::Program> FightUnderWay(const std::string& dataDir, int extra, qf::render::Window* window) {
  Constants::ResetForLaunch();
  Constants::selectedLevel = 11;
  auto program = std::make_unique<qf::Program>(BenchOptions(dataDir, "Gameplay"));
  if (window) program->AttachWindow(window);
  if (!program->Start()) return nullptr;
  program->Frame(qf::Program::kFrameDelta);
  if (GamePlayUIController::instance) GamePlayUIController::instance->SkipCutScene();
  if (auto* fighter = GamePlayManager::Fighter())
    if (auto* health = fighter->GetComponent<CharacterHealth>()) health->maxHealth = health->currentHealth = 1e9f;
  nlohmann::json enemy = EnemyTemplate();
  for (int i = 0; i < extra; ++i) {
    enemy["transform"]["position"] = {-4.0 + (i % 9), 0, -8.0 + 0.15 * i};
    auto built = qf::BuildObjects({{"objects", {enemy}}}, "bench enemy");
    if (!built.ok()) return nullptr;
    program->world().Adopt(std::move(built.objects));
  }
  for (int i = 0; i < kIntoTheFight; ++i) program->Frame(qf::Program::kFrameDelta);
  return program;
}

void BM_GameplayFrame(benchmark::State& state) {
  qf::Log::SetEcho(false);
  BenchFolder data;
  auto program = FightUnderWay(data.path(), int(state.range(0)) - 10, nullptr);
  if (!program) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (auto _ : state) program->Frame(qf::Program::kFrameDelta);
  state.counters["enemies"] = double(state.range(0));
}
BENCHMARK(BM_GameplayFrame)->Arg(10)->Arg(50)->Arg(200)->Iterations(kFightFrames)->Unit(benchmark::kMicrosecond);

void BM_GameplayBotLevel(benchmark::State& state) {
  qf::Log::SetEcho(false);
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    BenchFolder data;
    Constants::ResetForLaunch();
    qf::Options options = BenchOptions(data.path(), "");
    options.driver = false;
    options.autoplay = true;
    qf::Program program(options);
    if (!program.Start()) {
      state.SkipWithError("the game did not start");
      return;
    }
    std::ostringstream transcript;
    qf::Autoplay bot(program, int(state.range(0)), transcript);
    auto start = std::chrono::steady_clock::now();
    bot.Run();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gameSeconds += program.world().clock.time();
  }
  state.counters["game_s"] = gameSeconds / double(state.iterations());
  state.counters["times_real_time"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_GameplayBotLevel)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WindowGameplayFrame(benchmark::State& state) {
  qf::Log::SetEcho(false);
  auto window = OpenBenchWindow(state, 1920, 1080);
  if (!window) return;
  std::string error;
  auto arena = qf::render::ScenePassRenderer::Create(error);
  if (!arena) {
    state.SkipWithError(error.c_str());
    return;
  }
  window->SetScenePass([&arena](qf::Vec2 viewport) { return arena->Draw(viewport); });
  BenchFolder data;
  auto program = FightUnderWay(data.path(), 0, window.get());
  if (!program) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  MeasureFrames(state, *window, [&] { program->Frame(qf::Program::kFrameDelta); });
  program.reset();
  window->SetScenePass(nullptr);
}
BENCHMARK(BM_WindowGameplayFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
