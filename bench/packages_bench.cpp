// A fight frame: the fighter walking under the joystick with the follow camera behind it, and
// enemies that chase it over the nav grid, surround it and strike with animated fists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/time/random.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/followcam/follow_camera.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/strike_volume.h"
#include "packages/thirdperson/third_person_controller.h"

namespace {

using qf::GameObject;
using qf::Vec3;

// One small state machine serves for every enemy. The Attack trigger leads from Idle to Jab, and
// Jab falls back to Idle through its exit time. The strike events at 0.2 and 0.4 lie inside the
// jab's length of 0.6 and carry the same EnemyPunch text that BuildFight gives each fist as its
// damage type.
std::shared_ptr<const qf::AnimatorController> EnemyController() {
  return qf::AnimatorController::Parse(nlohmann::json::parse(R"({
      "parameters": [{"name": "Speed", "kind": "float"}, {"name": "Attack", "kind": "trigger"},
                     {"name": "Attack Index", "kind": "int"}],
      "states": [{"name": "Idle", "length": 1, "loop": true},
                 {"name": "Jab", "length": 0.6, "events": [
                   {"time": 0.2, "op": "StrikeOn", "arg": "EnemyPunch"}, {"time": 0.4, "op": "StrikeOff", "arg": "EnemyPunch"}]}],
      "transitions": [{"from": "Idle", "to": "Jab", "conditions": [{"parameter": "Attack"}]},
                      {"from": "Jab", "to": "Idle", "exitTime": 1}]})"),
                                       "enemy");
}

void Capsule(GameObject& object) {
  auto* capsule = object.AddComponent<qf::CapsuleCollider>();
  // Half the height of 1.8, so the capsule's lowest point is the object's origin and characters
  // placed at y = 0 stand on the ground.
  capsule->center = {0, 0.9f, 0};
  capsule->radius = 0.4f;
  capsule->height = 1.8f;
}

void BuildFight(qf::World& world, int enemies) {
  GameObject* ground = world.CreateObject("Ground");
  // The box is 1 high, so its centre at -0.5 puts the top face at y = 0.
  ground->transform.setLocalPosition({0, -0.5f, 0});
  ground->AddComponent<qf::BoxCollider>()->size = {80, 1, 80};
  GameObject* fighter = world.CreateObject("Fighter");
  fighter->tag = "Player";
  Capsule(*fighter);
  auto* body = fighter->AddComponent<qf::Rigidbody>();
  body->freezeRotationX = body->freezeRotationZ = true;
  fighter->AddComponent<ThirdPersonController>();
  auto* health = fighter->AddComponent<CharacterHealth>();
  health->maxHealth = health->currentHealth = 1e9f;  // lasts the whole run
  GameObject* camera = world.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<qf::Camera>();
  camera->AddComponent<FollowCamera>()->target = fighter;
  // Parsed once and shared by all the enemies' animators.
  auto controller = EnemyController();
  for (int i = 0; i < enemies; ++i) {
    GameObject* enemy = world.CreateObject("Enemy" + std::to_string(i));
    enemy->tag = "Respawn";
    // Spreads the enemies evenly on a circle of radius 12: with 4 of them, number 1 gets a quarter
    // turn and starts near (12, 0, 0). With none the loop never runs, so there is no division by
    // zero.
    float angle = 6.2832f * float(i) / float(enemies);
    enemy->transform.setLocalPosition({12 * std::sin(angle), 0, 12 * std::cos(angle)});
    Capsule(*enemy);
    enemy->AddComponent<qf::Rigidbody>()->isKinematic = true;
    enemy->AddComponent<qf::NavMeshAgent>()->stoppingDistance = 0.8f;
    enemy->AddComponent<qf::Animator>()->controller = controller;
    enemy->AddComponent<CharacterHealth>();
    auto* ai = enemy->AddComponent<EnemyAI>();
    // Well beyond the starting distance of 12, so the fighter is within range from the first
    // frame.
    ai->detectRange = 30;
    // A child of the enemy, so the offset below is relative to it and the fist moves along.
    GameObject* fist = world.CreateObject("Fist", enemy);
    fist->transform.setLocalPosition({0.3f, 1.2f, 0.5f});
    auto* sphere = fist->AddComponent<qf::SphereCollider>();
    sphere->radius = 0.15f;
    sphere->isTrigger = true;
    auto* volume = fist->AddComponent<StrikeVolume>();
    volume->damageType = "EnemyPunch";
    // The fighter's tag alone; enemies are tagged Respawn, so a crowd's fists do not list one
    // another as targets.
    volume->targetTags = {"Player"};
  }
}

// The library may call this several times per argument, so each call seeds the generator, clears
// the input and builds a new world. Input outlives the world, hence the second reset after the
// timed loop.
void BM_FightFrame(benchmark::State& state) {
  qf::Random::Seed(3);
  qf::Input::Reset();
  qf::World world;
  BuildFight(world, int(state.range(0)));
  qf::Input::SetAxis({0.6f, 0.8f});  // the fighter circles, so paths keep changing
  world.Advance(5);                  // the enemies have closed in
  for (auto _ : state) world.Frame(1.0 / 60);
  qf::Input::Reset();
  state.SetLabel(std::to_string(state.range(0)) + " enemies");
}
BENCHMARK(BM_FightFrame)->Arg(4)->Arg(12)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
