/*
 * Imitates Unity Ads placements on top of the shared sandbox session. Loads have no timers: each
 * has a due time, and IsReady and Show call Refresh to settle it when asked. Initialize must come
 * first, as placements count as loading from that moment. Show passes the ad to detail::BeginShow
 * and returns the user's action to the game as a ShowResult through OnNextTick. All state is per
 * run, so a new world or a reset starts uninitialised.
 */
#include "sdk/unityads/unityads.h"

#include <map>

#include "sdk/sandbox/session.h"

namespace qf::sdk::unityads {

namespace {

// Neither `loading` nor `ready` means the last load failed; `due` matters only while loading.
struct Placement {
  bool loading = false;
  bool ready = false;
  double due = 0;
};

struct RunState {
  bool supported = true;
  bool initialized = false;
  double initializedAt = 0;
  std::string gameId;
  bool testMode = false;
  std::map<std::string, Placement> placements;
};

RunState& State() { return detail::PerRun<RunState>(); }

void StartLoad(Placement& placement, const std::string& id, double startedAt) {
  placement.loading = true;
  placement.ready = false;
  // Latency is fixed here, while the outcome is read in Refresh once the load is due.
  placement.due = startedAt + sdk::Sandbox::ProfileFor(id).latency;
  detail::Count(Network::UnityAds, AdType::Video, id, &Counters::loads);
}

// Brings the placement up to date: the SDK has been loading every placement since it was
// initialised, whether or not anyone had asked about it yet. Null before initialisation.
Placement* Refresh(const std::string& id) {
  RunState& state = State();
  if (!state.initialized) return nullptr;
  // A first question is answered as if loading began at initialisation: initialised at 10 with
  // latency 0.5 and first asked at 12, the load was due at 10.5 and settles within this call.
  auto [it, fresh] = state.placements.try_emplace(id);
  Placement& placement = it->second;
  if (fresh)
    StartLoad(placement, id, state.initializedAt);
  else if (!placement.loading && !placement.ready)
    StartLoad(placement, id, detail::Now());  // the last load failed: the SDK tries again
  if (placement.loading && detail::Now() >= placement.due) {
    placement.loading = false;
    placement.ready = sdk::Sandbox::ProfileFor(id).load == LoadOutcome::Fill;
  }
  return &placement;
}

}  // namespace

bool Advertisement::isSupported() { return detail::OnGameLoop("Advertisement.isSupported") && State().supported; }

bool Advertisement::isInitialized() {
  return detail::OnGameLoop("Advertisement.isInitialized") && State().initialized;
}

void Advertisement::Initialize(const std::string& gameId, bool testMode) {
  if (!detail::OnGameLoop("Advertisement.Initialize")) return;
  RunState& state = State();
  if (!state.supported) return;
  // Repeated calls are counted and replace the game id and test mode, but only the first sets the
  // time loads are measured from.
  detail::CountInitialization(Network::UnityAds);
  state.gameId = gameId;
  state.testMode = testMode;
  if (state.initialized) return;
  state.initialized = true;
  state.initializedAt = detail::Now();
}

bool Advertisement::IsReady(const std::string& placementId) {
  if (!detail::OnGameLoop("Advertisement.IsReady")) return false;
  Placement* placement = Refresh(placementId);
  return placement && placement->ready;
}

void Advertisement::Show(const std::string& placementId, const ShowOptions& options) {
  if (!detail::OnGameLoop("Advertisement.Show")) return;
  // Delivers through the tick queue, so the game's callback never runs inside Show itself, even
  // for an immediate failure.
  auto report = [callback = options.resultCallback](ShowResult result) {
    if (callback) detail::OnNextTick([callback, result] { callback(result); });
  };
  Placement* placement = Refresh(placementId);
  if (!placement || !placement->ready) {
    report(ShowResult::Failed);
    return;
  }
  auto ended = [report](UserAction action) {
    switch (action) {
      case UserAction::Finish: report(ShowResult::Finished); break;
      case UserAction::Skip:
      case UserAction::Close: report(ShowResult::Skipped); break;
      case UserAction::Fail: report(ShowResult::Failed); break;
      // No result is reported for these two, so the callback does not run.
      case UserAction::Destroy:
      case UserAction::Stay: break;
    }
  };
  // BeginShow refuses while another network's ad is up too, since all share one screen; the
  // placement then stays ready.
  if (!detail::BeginShow({&State(), Network::UnityAds, AdType::Video, placementId, ended, nullptr})) {
    report(ShowResult::Failed);
    return;
  }
  // The placement's next ad loads while this one plays.
  StartLoad(*placement, placementId, detail::Now());
}

void Sandbox::SetSupported(bool supported) {
  if (detail::OnGameLoop("unityads::Sandbox::SetSupported")) State().supported = supported;
}

std::string Sandbox::gameId() { return State().gameId; }

bool Sandbox::testMode() { return State().testMode; }

}  // namespace qf::sdk::unityads
