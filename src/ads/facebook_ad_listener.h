#pragma once
// The dispatcher's link to the Audience Network: keeps one full-screen ad and one rewarded
// video loading ahead of time, grants the reward when a rewarded video is closed, reports shown
// ads to analytics, and offers a bottom banner for controls in a scene. It lives on the
// dispatcher's persistent object, with which every ad object is registered so that the SDK
// delivers its callbacks on the game loop.
#include <memory>

#include "engine/core/component.h"
#include "sdk/audience/audience.h"

class FacebookAdListener : public qf::Component {
 public:
  enum class RewardedAdState : int {
    DEFAULT = 0,        // nothing requested yet
    LOADING = 1,
    LOADED = 2,         // stays so while the video is on screen
    SHOWN = 3,          // closed, or its screen went away without a close
    FAILED = 4,         // the load failed, or the server-side reward validation did
    NOT_AVAILABLE = 5,  // never entered
  };

  std::shared_ptr<qf::sdk::audience::AdView> adView;
  std::shared_ptr<qf::sdk::audience::InterstitialAd> interstitialAd;  // the one requested last
  bool isLoaded = false;  // the full-screen ad has loaded and not been shown
  std::shared_ptr<qf::sdk::audience::RewardedVideoAd> rewardedVideoAd;  // the one requested last
  bool didClose = false;          // the current rewarded video was closed
  bool isRewardedLoaded = false;  // a rewarded video is loaded and not yet shown
  RewardedAdState state = RewardedAdState::DEFAULT;
  qf::sdk::audience::AdPosition adPosition = qf::sdk::audience::AdPosition::Bottom;

  void Awake() override;
  void Start() override;

  void LoadStaticAd();
  void ShowStaticAd();
  void LoadRewardedVideo();
  void ShowRewardedVideo();
  void ShowBannerAd();
  void HideBannerAd();

 private:
  void RewardedVideoClosed();
};
