#pragma once
// The dispatcher's link to Unity Ads: initialises the SDK, which then makes its placements ready
// on its own, shows the video and rewarded-video placements when they are ready, and turns a
// rewarded video watched to the end into the dispatcher's reward. It lives on the dispatcher's
// persistent object. Unity banners are not used by this game.
#include "engine/core/component.h"
#include "sdk/unityads/unityads.h"

class UnityAdListener : public qf::Component {
 public:
  bool testMode = false;  // the SDK's test-mode switch, set in the scene

  void Start() override;

  void ShowVideoAd();
  void ShowRewardedVideoAd();
  void showBannerAd() {}
  void hideBannerAd() {}

  // The result of a rewarded show.
  static void HandleShowResult(qf::sdk::unityads::ShowResult result);
};
