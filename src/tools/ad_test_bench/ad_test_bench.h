#pragma once
// The makers' ad test bench: `TESTING`, whose operations the buttons of the "AdTest" scene call,
// the scene's reward listener, and `AdtestingButtons`, an immediate-mode overlay of direct ad
// buttons for any scene. None is reached from the game's own screens.
#include <string>

#include "adconfig/ad_constants.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/text_asset.h"

namespace qf::ui {
class Text;
class Slider;
}  // namespace qf::ui

class TESTING : public qf::Component {
 public:
  qf::Ref<qf::ui::Text> logs;         // set in the scene, not used
  qf::Ref<qf::ui::Text> adsizeLabel;  // set in the scene, not used
  qf::Ref<qf::ui::Slider> adsizeSlider;
  int rand = 2;  // the banner code OtherBannerHide() hides
  int anal = 1;  // the level number of the test analytics events

  void Update() override;

  void nextScene();
  void backScene();
  void shiftScene();
  void OnMainMenuState();
  void OnPauseMenuState();
  void HalfSummaryState();
  void OnRewardedState();
  void OnGameOverState();
  void MoreGames();
  void callAds(int adType);
  void CrossPromotionAd();
  void AdmobBannerShow();
  void AdmobBannerHide();
  void OtherBannerShow();
  void OtherBannerHide();
  void ShowAdaptiveBannerAd();
  void HideAdaptiveBannerAd();
  void showUnityBanner();
  void hideUnityBanner();
  void showCrossPromotion();
  void playCrossPromoVideoAd();
  void promptRateMenu();
  void sendLevelAnalyticsOnStart();
  void sendLevelAnalyticsOnEnd();
  void addLevel();

 private:
  // The state buttons act only while the dispatcher's object (tagged "UI") exists.
  static void ChangeStateIfDispatcherPresent(AdConstants::States state);
};

// The ad test scene's listener: counts rewards on a label and opens one dialog at a time when
// no video is available.
class PluginCallBackTest : public qf::Component {
 public:
  static inline PluginCallBackTest* instance = nullptr;  // not used
  std::string noVideoDialog = "NoVideoAlertDialog";       // the dialog's resource; its root is tagged "NoAdsAlert"
  static inline std::string jsonStatus;                   // nothing sets it: the label starts empty
  qf::Ref<qf::ui::Text> reward;
  int val = 20;

  void OnEnable() override;
  void OnDisable() override;
  void GaveReward();
  void NoRewardedVideo();
};


class AdtestingButtons : public qf::Component {
 public:
  void Start() override;
  void OnGUI() override;
};

// The bench runs on its own, without the boot scene: this applies a configuration document to
// the ad state when the bench opens, before its dispatcher wakes (it comes first in the scene).
class AdTestConfiguration : public qf::Component {
 public:
  qf::TextAsset document;
  void Awake() override;
};
