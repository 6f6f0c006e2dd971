/*
 * Keeps a dependency status and an analytics switch for the whole process, and reports the status
 * to a callback on another thread.
 */
#include "sdk/firebase/firebase.h"

#include <atomic>

namespace firebase {
namespace {
// Both are read on the check's thread and written on the game loop.
std::atomic<DependencyStatus> checkResult{DependencyStatus::Available};
std::atomic<bool> collectionEnabled{false};
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enum, which is named like the general failure.
  return "UnavailableOther";
}

std::future<void> CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> then) {
  // The status is read when the task runs, so a result set just after the call may still be seen.
  // The future comes from std::async, so destroying it waits for the callback; a caller that drops
  // it at once blocks.
  return std::async(std::launch::async, [then = std::move(then)] { then(checkResult.load()); });
}

void SetDependencyCheckResult(DependencyStatus status) { checkResult.store(status); }

namespace analytics {
void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled.store(enabled); }
bool AnalyticsCollectionEnabled() { return collectionEnabled.load(); }
}  // namespace analytics

}  // namespace firebase
