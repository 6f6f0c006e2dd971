#pragma once
// The small components that connect the ad dispatcher to the game: the reward listener, ad
// calling points on panels, and a few dialogs.
#include <string>

#include "ads/ad_constants.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphics.h"

namespace qf {
class GameObject;
}

// The game's listener of the dispatcher's notifications. It lives on the dispatcher's
// persistent object, so it is enabled from the end of the boot on, in every scene.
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

// An ad calling point on a panel: when the panel is shown, sets the banner and requests the
// panel's placement.
class AdsCallingManager : public qf::Component {
 public:
  bool showBanner = false;
  bool showAd = true;
  AdConstants::States currentState = AdConstants::States::OnGameOver;

  void OnEnable() override;
  void CallAd();
};

// A calling point for the dispatcher's native banner (which shows nothing).
class CustomBannerScript : public qf::Component {
 public:
  qf::Ref<qf::GameObject> UI;
  void OnEnable() override;
  void OnDisable() override;
};

class NoVideoAlertDialogManager : public qf::Component {
 public:
  static inline std::string descriptionText;  // not used
  qf::Ref<qf::ui::Text> description;          // not used
  void okButtonClicked();  // closes the whole dialog
};

// A rate dialog that pauses the game while it is open.
class IOSRateMenuSupportManager : public qf::Component {
 public:
  void Start() override;
  void okButtonCLicked();
};

// Keeps its object shown only while the device has a network, checked when it is shown.
class CheckIfInternet : public qf::Component {
 public:
  void OnEnable() override;
};

// A boot-end loader that moves on to the menu 3 seconds after it is enabled.
class SceneLoadingScript : public qf::Component {
 public:
  void OnEnable() override;
  void LoadScene();
};
