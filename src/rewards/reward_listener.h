#pragma once
// The game's listener of the dispatcher's notifications: it turns a granted reward into coins,
// health or an opened level on the screens that asked for it, tells the screen on show when no
// video is available, and loads the menu when the boot ends. It sits above both the ad
// framework and the screens, so each knows nothing of the other.
#include "engine/core/component.h"

// Lives on the dispatcher's persistent object, so it listens from the end of the boot on, in
// every scene.
class PluginCallBackManager : public qf::Component {
 public:
  static inline PluginCallBackManager* instance = nullptr;  // not used
  int val = 20;                                              // not used

  void OnEnable() override;
  void OnDisable() override;
  void GaveReward();
  void NoRewardedVideo();
  void LoadScene();
};
