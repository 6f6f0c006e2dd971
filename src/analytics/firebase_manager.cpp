#include "analytics/firebase_manager.h"

#include <string>

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "sdk/firebase/firebase.h"

void FirebaseManager::Start() { firebaseAnalysis(); }

void FirebaseManager::firebaseAnalysis() {
  // The completion runs on the check's thread: it may touch only the Firebase layer and the log.
  check_ = firebase::CheckAndFixDependenciesAsync([](firebase::DependencyStatus status) {
    firebase::analytics::SetAnalyticsCollectionEnabled(true);
    if (status != firebase::DependencyStatus::Available)
      qf::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + firebase::DependencyStatusName(status));
  });
}

QF_REGISTER_TYPE(FirebaseManager) { type.op("firebaseAnalysis", &FirebaseManager::firebaseAnalysis); }
