#pragma once
// The main-menu panel: coin and name display, the first-start defaults, name entry, the rate-us
// and more-games buttons and the rewarded-video button.
#include <string>

#include "crosspromo/store_links.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace qf {
class GameObject;
}

class MainMenuUIController : public qf::Component {
 public:
  // The live main-menu controller, set at its start; reads null once its scene is gone.
  static inline qf::Ref<MainMenuUIController> instance;

  qf::Ref<qf::GameObject> MainMenuPanel;
  qf::Ref<qf::GameObject> unlockNextLevelPanel;  // hidden by the reward callback once the unlock is granted
  qf::Ref<qf::GameObject> congratsPopup;         // shown by the reward callback after the free coins
  qf::Ref<qf::GameObject> LevelSelectionPanel;
  qf::Ref<qf::ui::Text> totalCoins;
  qf::Ref<qf::ui::Text> playerName;
  qf::Ref<qf::ui::InputField> mainInputField;
  // Shown while the preference store cannot save the player's progress.
  qf::Ref<qf::GameObject> saveNotice;

  // Where the store pages live, and the maker's account on the store.
  std::string storeHost = StoreLinks::kDefaultHost;
  std::string developerAccount = "Quorbek Games";

  void Start() override;
  void Update() override;

  void Reset();
  void EnterName();
  void PlayButtonPressed();
  void Setting();
  void MoreGames();
  void RateUS();
  void RateUsNow();
  void RateUSNotNow();
  void ShowRewrdedVideo(const std::string& rewardSelection);

  // https://HOST/store/apps/developer?id=ACCOUNT&hl=en
  std::string DeveloperPageUrl() const;
  // https://HOST/store/apps/details?id=games.quorbek.fight
  std::string AppDetailsUrl() const;
};
