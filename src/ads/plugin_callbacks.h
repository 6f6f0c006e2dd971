#pragma once
// The small components that connect the ad dispatcher to the scenes: ad calling points on
// panels, a few dialogs and the boot's end. The reward listener, which talks to the screens,
// lives above them in rewards/.
#include <string>

#include "adconfig/ad_constants.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphics.h"

namespace qf {
class GameObject;
}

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
