#pragma once
// Hides a transient object (a hit flash, a notice) 1.3 s after it was last shown; showing it
// again before then starts the 1.3 s anew.
#include "engine/core/component.h"

class DisableObject : public qf::Component {
 public:
  static constexpr float kShownSeconds = 1.3f;

  void OnEnable() override;
  void Wait();
};
