#pragma once
// What the three sandbox SDKs share underneath: one run of the SDKs with its timers on unscaled
// game time, loads, the screen, the banners, delivery on the game loop and on the SDK's own
// thread. Only the SDK sandboxes include this; adapters use the network headers.
//
// A run ends with Sandbox::Reset() or with the world (the pump's object goes with it), so a
// world never sees the previous world's pending work.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/sandbox/sandbox.h"

namespace qf::sdk::detail {

// The SDKs are called from the game loop only, as inside the engine on a phone. False, with an
// error logged, when `call` comes from another thread or with no world.
bool OnGameLoop(const char* call);

// Changes each time a run ends, so state kept per run can tell it is stale.
uint64_t Run();

// A network's state for the current run: a new run (a new world, or a reset) starts from a
// fresh T, as a freshly launched app would.
template <class T>
T& PerRun() {
  static T state;
  static uint64_t run = 0;
  if (run != Run()) {
    state = T{};
    run = Run();
  }
  return state;
}

// Unscaled seconds of the current world: the SDKs' clock.
double Now();

using TimerId = uint64_t;
// `work` runs on the game loop once `seconds` of unscaled time have passed (at the frame's
// sandbox tick). 0 when the world is being torn down and nothing can run any more.
TimerId After(double seconds, std::function<void()> work);
void Cancel(TimerId timer);

// Counts a load of `unit` and, after the unit's latency, calls `done` with its outcome (decided
// then, so an outcome forced while the load is pending applies to it).
TimerId StartLoad(Network network, AdType type, const std::string& unit, std::function<void(LoadOutcome)> done);
// The error text of a failed load: "No fill" or "Internal error".
std::string FailureText(LoadOutcome outcome);

void Count(Network network, AdType type, const std::string& unit, int Counters::*counter);
void CountInitialization(Network network);

// The full-screen ad on screen. `end` receives what the user did; `click` (may be empty) runs
// when the user taps it. Both run on the game loop.
struct FullScreenAd {
  const void* owner;
  Network network;
  AdType type;
  std::string unit;
  std::function<void(UserAction)> end;
  std::function<void()> click;
};
// False when another ad is on screen. Counts the show and schedules the unit's profiled action.
bool BeginShow(FullScreenAd ad);
// Takes `owner`'s ad off the screen without any event (its object was destroyed).
void LeaveScreen(const void* owner);

// The SDK keeps each banner view until it is destroyed, whether or not the game still holds it.
struct BannerSlot {
  const void* owner;
  std::string unit;
  std::function<nlohmann::json()> describe;  // network, unit, position, width, height, onScreen
  std::function<bool()> onScreen;
  std::function<void()> click;
};
void KeepBanner(BannerSlot banner);
void ReleaseBanner(const void* owner);

// Runs `callback` at the sandbox's next tick on the game loop (Audience Network, Unity Ads).
void OnNextTick(std::function<void()> callback);

// Hands `event` to the SDK's own thread, which runs queued events in order (AdMob).
void RaiseOnSdkThread(std::function<void()> event);
// Waits until the SDK's thread has run every queued event. Returns at once on that thread.
void FlushSdkThread();

}  // namespace qf::sdk::detail
