// Physics and navigation: one fixed step of an arena with capsule characters among boxes, and
// path queries across a 100 x 100 m arena.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_grid.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace {

using qf::Vec2;
using qf::Vec3;

// Thirty crates on a 6 x 5 lattice over the arena, turned a little each.
std::vector<Vec3> CrateSpots() {
  std::vector<Vec3> spots;
  for (int i = 0; i < 30; ++i) spots.emplace_back(-40.0f + 16.0f * float(i % 6), 0.75f, -40.0f + 20.0f * float(i / 6));
  return spots;
}

void BuildArena(qf::World& world, int characters) {
  qf::GameObject* ground = world.CreateObject("Ground");
  ground->transform.setLocalPosition({0, -0.5f, 0});
  ground->AddComponent<qf::BoxCollider>()->size = {100, 1, 100};
  int n = 0;
  for (Vec3 at : CrateSpots()) {
    qf::GameObject* crate = world.CreateObject("Crate");
    crate->transform.setLocalPosition(at);
    crate->transform.setLocalEulerAngles({0, float(7 * n++), 0});
    crate->AddComponent<qf::BoxCollider>()->size = {3, 1.5f, 3};
  }
  for (int i = 0; i < characters; ++i) {
    qf::GameObject* fighter = world.CreateObject("Fighter");
    fighter->transform.setLocalPosition({-45.0f + 4.5f * float(i % 20), 0.0f, -45.0f + 9.0f * float(i / 20) + 2.0f});
    auto* capsule = fighter->AddComponent<qf::CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    auto* body = fighter->AddComponent<qf::Rigidbody>();
    body->mass = 70;
    body->freezeRotationX = body->freezeRotationZ = true;
    body->setVelocity({1.5f, 0, 1.0f});  // walking, so contacts keep changing
  }
}

void BM_PhysicsFixedStep(benchmark::State& state) {
  qf::World world;
  BuildArena(world, int(state.range(0)));
  world.Advance(0.5, qf::Clock::kFixedStep);  // settled on the ground
  for (auto _ : state) world.Frame(qf::Clock::kFixedStep);
  state.SetLabel(std::to_string(state.range(0)) + " capsules, 30 boxes");
}
BENCHMARK(BM_PhysicsFixedStep)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// The crates of the fighting arena, and (maze) walls across it with gaps at alternating ends
// so that a path must wind through all of them: the worst case, most of the arena searched.
std::vector<qf::Footprint> ArenaObstacles(bool maze) {
  std::vector<qf::Footprint> obstacles;
  for (auto spot : CrateSpots()) obstacles.push_back({{spot.x, spot.z + 8}, {1.5f, 1.5f}, 0.3f});
  for (int i = 0; maze && i < 5; ++i) {
    float gapSide = i % 2 ? 1.0f : -1.0f;
    obstacles.push_back({{-gapSide * 4.0f, -32.0f + 16.0f * float(i)}, {44.0f, 0.25f}, 0});
  }
  return obstacles;
}

void BM_NavPathAcrossArena(benchmark::State& state) {
  const bool maze = state.range(0) != 0;
  qf::NavGrid grid(ArenaObstacles(maze), 0.5f);
  // Corner to corner, past a crate that stands on the straight line.
  const Vec2 from{-47, -33}, to{47, 49};
  size_t corners = 0;
  for (auto _ : state) {
    auto path = grid.FindPath(from, to);
    corners = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  state.SetLabel(std::string(maze ? "maze, " : "30 crates, ") + std::to_string(corners) + " corners");
}
BENCHMARK(BM_NavPathAcrossArena)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavGridBuild(benchmark::State& state) {
  const auto obstacles = ArenaObstacles(true);
  for (auto _ : state) {
    qf::NavGrid grid(obstacles, 0.5f);
    benchmark::DoNotOptimize(&grid);
  }
}
BENCHMARK(BM_NavGridBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
