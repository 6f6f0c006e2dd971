/*
 * Acts on the outcome of a rewarded ad. While enabled, the component listens to three AdController
 * events: a granted reward is dispatched on the kind held in Constants::whichReward, a missing
 * video is reported to the active scene's UI, and the third event loads the main menu. Lasting
 * rewards are written to Prefs before any UI is touched, so they count even when no matching
 * screen is found.
 */
#include "rewards/reward_listener.h"

#include "ads/ad_controller.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "frontend/level_selection_ui_controller.h"
#include "frontend/main_menu_ui_controller.h"
#include "frontend/menu_manager.h"
#include "game/gameplay_ui_controller.h"
#include "game/player_health_hud.h"
#include "state/constants.h"
#include "state/pref_keys.h"
#include "state/scene_names.h"

using qf::Log;
using qf::Prefs;

namespace {

void GiveFreeCoins() {
  Prefs::SetInt(PrefKeys::TotalCoins, Prefs::GetInt(PrefKeys::TotalCoins) + RewardKinds::kFreeCoinsAmount);
  if (auto* menu = qf::FindObjectOfType<MainMenuUIController>()) {
    menu->Reset();
    qf::SetShown(menu->congratsPopup, true);
  }
}

void RefillHealth() {
  if (auto* hud = qf::FindObjectOfType<PlayerHealthHud>()) hud->RefillHealth();
  // Outside the check above, so a paused game runs again even when no health HUD is found.
  qf::Time::setTimeScale(1);
}

// The main menu's controller sits on its panel, hidden while the player is on the level
// selection, and its pop-up is reached all the same.
void UnlockNextLevel() {
  // The stored count goes up first, so UnlockedLevels runs with the new value already in Prefs.
  Prefs::SetInt(PrefKeys::LevelManager, Prefs::GetInt(PrefKeys::LevelManager) + 1);
  if (auto* levels = qf::FindObjectOfType<LevelSelectionUIController>()) levels->UnlockedLevels();
  if (auto* menu = qf::FindObjectOfType<MainMenuUIController>(qf::IncludeInactive{true}))
    qf::SetShown(menu->unlockNextLevelPanel, false);
}

}  // namespace

// Each handler is added under `this` as its key, which OnDisable uses to remove it. The lambdas
// capture `this`, so the two lists must stay in step: a handler left behind could run on a
// destroyed component.
void PluginCallBackManager::OnEnable() {
  AdController::gaveRewardMethod.Add(this, [this] { GaveReward(); });
  AdController::noRewardedVideoMethod.Add(this, [this] { NoRewardedVideo(); });
  AdController::loadNextScene.Add(this, [this] { LoadScene(); });
}

void PluginCallBackManager::OnDisable() {
  AdController::gaveRewardMethod.Remove(this);
  AdController::noRewardedVideoMethod.Remove(this);
  AdController::loadNextScene.Remove(this);
}

void PluginCallBackManager::GaveReward() {
  Log::Info("Gave Rewards");
  // Read when the reward arrives, not when the ad was asked for, so the kind must still be set by
  // then. An unknown kind grants nothing, but the seen-ad flag below is cleared all the same.
  const std::string& kind = Constants::whichReward;
  if (kind == RewardKinds::kFreeCoins) GiveFreeCoins();
  else if (kind == RewardKinds::kRefillHealth) RefillHealth();
  else if (kind == RewardKinds::kUnlockNextLevel) UnlockNextLevel();
  if (AdConstants::sawRewardedAd) AdConstants::sawRewardedAd = false;
}

void PluginCallBackManager::NoRewardedVideo() {
  Log::Info("No Rewards");
  // The scene decides which controller is told; in any other scene the event is only logged.
  const std::string& scene = qf::ActiveSceneName();
  if (scene == SceneNames::kMainMenu) {
    if (auto* menu = qf::FindObjectOfType<MenuManager>()) menu->NotAvailableVideo();
  } else if (scene == SceneNames::kGameplay) {
    if (auto* gameplay = qf::FindObjectOfType<GamePlayUIController>()) gameplay->NotAvailableVideo();
  }
}

void PluginCallBackManager::LoadScene() {
  Log::Info("Scene Loading");
  qf::LoadSceneAsync(SceneNames::kMainMenu);
}

QF_REGISTER_TYPE(PluginCallBackManager) {
  type.field("val", &PluginCallBackManager::val);
  type.op("GaveReward", &PluginCallBackManager::GaveReward);
  type.op("NoRewardedVideo", &PluginCallBackManager::NoRewardedVideo);
  type.op("LoadScene", &PluginCallBackManager::LoadScene);
}
