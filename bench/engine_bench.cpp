// The engine's hot paths: the frame's Update dispatch, delayed calls, routine resumes and
// scene loading.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "floors.h"
#include "engine/core/ref_traits.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// The smallest useful component: a trivial Update on one counter.
class BenchCounter : public qf::Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class BenchTicker : public qf::Component {
 public:
  int ticks = 0;
  float speed = 1;
  std::string title;
  qf::Ref<qf::GameObject> target;
  void Update() override { ++ticks; }
  void Tick() { ++ticks; }
  qf::Routine Loop() {
    for (;;) co_await qf::NextFrame{};
  }
};

QF_REGISTER_TYPE(BenchCounter) {}
QF_REGISTER_TYPE(BenchTicker) {
  type.field("ticks", &BenchTicker::ticks);
  type.field("speed", &BenchTicker::speed);
  type.field("title", &BenchTicker::title);
  type.field("target", &BenchTicker::target);
  type.op("Tick", &BenchTicker::Tick);
}

constexpr int kUpdaters = 10000;

std::vector<std::unique_ptr<PlainBase>> PlainObjects() { return MakePlainTickers(kUpdaters); }

void PlainPass(std::vector<std::unique_ptr<PlainBase>>& objects) {
  for (auto& o : objects) o->Update();
  benchmark::ClobberMemory();
}

void BM_PlainVirtualUpdate10k(benchmark::State& state) {
  auto objects = PlainObjects();
  for (auto _ : state) PlainPass(objects);
  state.SetItemsProcessed(state.iterations() * kUpdaters);
}
BENCHMARK(BM_PlainVirtualUpdate10k);

// One world frame with 10,000 live components that override Update. The counters put the
// same run's plain virtual loop beside it: plain_ns a pass, ratio = frame / plain, and
// callback_ns = frame / 10,000, what one object's Update costs the frame.
void BM_FrameUpdate10k(benchmark::State& state) {
  qf::Log::SetEcho(false);
  qf::World world;
  for (int i = 0; i < kUpdaters; ++i) world.CreateObject("Counter")->AddComponent<BenchCounter>();
  world.Frame(1.0 / 60);  // the start pass
  auto plain = PlainObjects();

  double frameSeconds = 0, plainSeconds = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    world.Frame(1.0 / 60);
    auto t1 = Clock::now();
    PlainPass(plain);
    auto t2 = Clock::now();
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++passes;
  }
  state.SetItemsProcessed(state.iterations() * kUpdaters);
  state.counters["frame_ns"] = frameSeconds / double(passes) * 1e9;
  state.counters["plain_ns"] = plainSeconds / double(passes) * 1e9;
  state.counters["ratio"] = frameSeconds / plainSeconds;
  state.counters["callback_ns"] = frameSeconds / double(passes) * 1e9 / kUpdaters;
}
BENCHMARK(BM_FrameUpdate10k);

// A frame with nothing in the world: the fixed cost every frame pays.
void BM_EmptyFrame(benchmark::State& state) {
  qf::World world;
  for (auto _ : state) world.Frame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

// Schedule one delayed call and fire it, on the scheduler itself; the argument is how many
// other calls wait in the queue, far in the future.
void BM_InvokeScheduleAndFire(benchmark::State& state) {
  qf::World world;
  auto* ticker = world.CreateObject("Caller")->AddComponent<BenchTicker>();
  const qf::OpInfo* op = qf::Registry::Get().Of<BenchTicker>()->Op("Tick");
  qf::InvokeScheduler scheduler;
  for (int64_t i = 0; i < state.range(0); ++i) scheduler.Schedule(ticker, op, 1e9 + double(i), 0);
  double now = 0;
  for (auto _ : state) {
    scheduler.Schedule(ticker, op, now + 0.5, 0);
    now += 0.5;
    scheduler.RunDue(now);
  }
  benchmark::DoNotOptimize(ticker->ticks);
}
BENCHMARK(BM_InvokeScheduleAndFire)->Arg(0)->Arg(1000);

// The same through the component: the name lookup, the delay and the world's scheduler.
void BM_ComponentInvokeAndFire(benchmark::State& state) {
  qf::World world;
  auto* ticker = world.CreateObject("Caller")->AddComponent<BenchTicker>();
  double now = world.clock.time();
  for (auto _ : state) {
    ticker->Invoke("Tick", 0.5f);
    now += 0.5;
    world.invokes.RunDue(now);
  }
  benchmark::DoNotOptimize(ticker->ticks);
}
BENCHMARK(BM_ComponentInvokeAndFire);

// Resume one routine that waits for the next frame in a loop.
void BM_RoutineResumeNextFrame(benchmark::State& state) {
  qf::World world;
  auto* ticker = world.CreateObject("Runner")->AddComponent<BenchTicker>();
  ticker->StartCoroutine(ticker->Loop());
  int64_t frame = world.clock.frameCount();
  for (auto _ : state) world.routines.RunDue(0, ++frame);
  if (world.routines.running() != 1) state.SkipWithError("the routine stopped");
}
BENCHMARK(BM_RoutineResumeNextFrame);

// A scene file of 1,000 objects: 100 roots of 9 children, each with a transform and a
// component with fields and a reference.
nlohmann::json ThousandObjects() {
  using nlohmann::json;
  json roots = json::array();
  for (int r = 0; r < 100; ++r) {
    json children = json::array();
    for (int c = 0; c < 9; ++c) {
      std::string id = "o" + std::to_string(r) + "_" + std::to_string(c);
      children.push_back({{"id", id},
                          {"name", "Child" + std::to_string(c)},
                          {"transform", {{"position", {c, r, 0}}, {"rotation", {0, 90, 0}}}},
                          {"components", {{{"type", "BenchTicker"},
                                           {"fields", {{"speed", 2.5}, {"title", "child"}, {"target", {{"ref", "r" + std::to_string(r)}}}}}}}}});
    }
    roots.push_back({{"id", "r" + std::to_string(r)},
                     {"name", "Root" + std::to_string(r)},
                     {"tag", "Untagged"},
                     {"transform", {{"position", {r, 0, 0}}}},
                     {"components", {{{"type", "BenchTicker"}, {"fields", {{"title", "root"}}}}}},
                     {"children", children}});
  }
  return {{"objects", roots}};
}

void BM_LoadScene1000Objects(benchmark::State& state) {
  qf::Log::SetEcho(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "qf-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "build.json") << R"(["Big"])";
  std::ofstream(dir / "scenes" / "Big.json") << ThousandObjects().dump(1);
  const std::string previous = qf::Assets::Root();
  qf::Assets::SetRoot(dir.string());
  {
    qf::World world;
    for (auto _ : state)
      if (!world.scenes.LoadNow("Big")) state.SkipWithError("the scene did not load");
    state.counters["objects"] = double(world.objects().size());
  }
  qf::Assets::SetRoot(previous);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_LoadScene1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
