#pragma once
// Starts Firebase when its object starts: checks the SDK's dependencies and switches Firebase
// Analytics collection on, whatever the check reports. The game's own events do not go through
// Firebase.
#include <future>

#include "engine/core/component.h"

class FirebaseManager : public qf::Component {
 public:
  void Start() override;
  void firebaseAnalysis();

 private:
  // Held so that the check's thread never outlives this component (destroying it waits).
  std::future<void> check_;
};
