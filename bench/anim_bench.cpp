// A crowded street's animation cost: 200 fighters, half running with root motion and half
// attacking over and over (transitions, cross-fades and strike events), stepped one frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/reflect/registry.h"

namespace {

// Takes the strike events of the fighter controller, as the gameplay's strike volumes will.
class BenchStrikes : public qf::Component {
 public:
  int open = 0;
  void StrikeOn(std::string) { ++open; }
  void StrikeOff(std::string) { --open; }
};

QF_REGISTER_TYPE(BenchStrikes) {
  type.op("StrikeOn", &BenchStrikes::StrikeOn);
  type.op("StrikeOff", &BenchStrikes::StrikeOff);
}

class Street {
 public:
  static constexpr int kFighters = 200;

  Street() {
    const std::string previous = qf::Assets::Root();
    qf::Assets::SetRoot(std::string(QF_SOURCE_DIR) + "/assets");
    auto fighter = qf::AnimatorController::Load("fighter", &error);
    qf::Assets::SetRoot(previous);
    if (!fighter) return;
    for (int i = 0; i < kFighters; ++i) {
      qf::GameObject* object = world.CreateObject("Fighter");
      object->AddComponent<BenchStrikes>();
      auto* animator = object->AddComponent<qf::Animator>();
      animator->controller = fighter;
      animator->applyRootMotion = true;
      (i % 2 ? attackers : runners).push_back(animator);
    }
    for (auto* runner : runners) runner->SetFloat("Speed", 1);
  }

  void Frame() {
    for (auto* attacker : attackers) attacker->SetTrigger("Attack");
    world.Frame(1.0 / 60);
  }

  qf::World world;
  std::string error;
  std::vector<qf::Animator*> runners, attackers;
};

void BM_TwoHundredAnimatorsOneFrame(benchmark::State& state) {
  Street street;
  if (!street.error.empty()) {
    state.SkipWithError(street.error.c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) street.Frame();  // into their stride
  for (auto _ : state) street.Frame();
  if (street.runners.front()->GetCurrentState().name != "Run") state.SkipWithError("the runners do not run");
}
BENCHMARK(BM_TwoHundredAnimatorsOneFrame);

}  // namespace
