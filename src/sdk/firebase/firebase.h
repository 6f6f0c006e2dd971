#pragma once
// Our small Firebase layer: the app's dependency check and the Firebase Analytics collection
// switch. The game's own events do not go through it (they use the engine's analytics service).
//
// As with the real SDK, the check completes on a thread of its own: the continuation may touch
// this layer and the log, nothing else of the game.
#include <functional>
#include <future>

namespace firebase {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableOther };

// The status as the SDK names it: "Available", "UnavailableMissing", "UnavailableOther".
const char* DependencyStatusName(DependencyStatus status);

// Checks (and would fix) the app's dependencies on a new thread, then runs `then` on that thread
// with the result. The future becomes ready once `then` has returned; destroying it waits for
// that, so a holder that goes away never leaves a check running behind it.
std::future<void> CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> then);

// The sandbox's script: what checks report from now on. Available unless told otherwise.
void SetDependencyCheckResult(DependencyStatus status);

namespace analytics {
// Off until the game switches it on. Safe from any thread.
void SetAnalyticsCollectionEnabled(bool enabled);
bool AnalyticsCollectionEnabled();
}  // namespace analytics

}  // namespace firebase
