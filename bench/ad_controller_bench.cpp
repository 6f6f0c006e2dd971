// The dispatcher's decision at a placement: one ChangeState() that passes the switch, the delay
// and the counter and walks a six-code priority list to its end, none of the codes showing an
// ad. The game asks this at every panel that carries an ad calling point; target: under 5 us.
#include <benchmark/benchmark.h>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "sdk/sandbox/sandbox.h"

namespace {

void BM_ChangeStateWalksSixCodesThatShowNothing(benchmark::State& state) {
  qf::Log::SetEcho(false);
  qf::sdk::Sandbox::Reset();
  AdConstants::ResetForLaunch();
  AdController::ResetForLaunch();
  {
    qf::World world;
    // The dispatcher's object as the resource builds it.
    qf::GameObject* object = world.CreateObject("AdController");
    object->tag = "UI";
    object->AddComponent<UnityAdListener>();
    object->AddComponent<FacebookAdListener>();
    object->AddComponent<AdmobAdListener>();
    auto* dispatcher = object->AddComponent<AdController>();
    world.Frame(1.0 / 60);

    AdConstants::gameovercount = 1;  // every request walks
    AdConstants::onGameoverValues = "3+4+7+8+12+13";
    for (auto _ : state) {
      AdConstants::currentState = AdConstants::States::OnGameOver;
      dispatcher->ChangeState();
      benchmark::DoNotOptimize(AdConstants::showAd);
    }
    if (!AdConstants::showAd || AdConstants::gameovercount_local != int(state.iterations()))
      state.SkipWithError("the requests were not walked to the end");
    AdController::ResetForLaunch();
    AdConstants::ResetForLaunch();
    qf::sdk::Sandbox::Reset();
  }
  qf::Log::Clear();
}
BENCHMARK(BM_ChangeStateWalksSixCodesThatShowNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
