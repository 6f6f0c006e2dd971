// The HUD at the level's end, in the pause menu and at the health-refill offer: payouts and
// stars, the placements announced to the ad dispatcher, and the buttons that leave the level.
#include "game/gameplay_ui_controller.h"

#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/player_health_hud.h"
#include "state/pref_keys.h"
#include "state/scene_names.h"
#include "game/sound_manager.h"

using qf::Prefs;
using States = AdConstants::States;
using Asking = AdController::Asking;
using WithoutDispatcher = AdController::WithoutDispatcher;

namespace {

// 0 high, 1 middle, 2 low: the index of the tier's coin reward and star display.
int TierOf(float health) {
  if (health >= GamePlayUIController::kHighHealth) return 0;
  if (health >= GamePlayUIController::kMiddleHealth) return 1;
  return 2;
}

int StarsOf(int tier) { return 3 - tier; }

void AddCoins(int amount) { Prefs::SetInt(PrefKeys::TotalCoins, Prefs::GetInt(PrefKeys::TotalCoins) + amount); }

}  // namespace

void GamePlayUIController::LevelCompleted() {
  const int level = Constants::selectedLevel;
  const int tier = TierOf(Constants::currentHealth);
  if (oneTime) {
    const bool firstCompletion = level == Prefs::GetInt(PrefKeys::LevelManager, PrefKeys::kFirstLevelManager) &&
                                 level < kLevelCount;
    const int coins = rewardedCoins.size() > 3 ? rewardedCoins[firstCompletion ? tier : 3] : 0;
    AddCoins(coins);
    if (rewardedCoinsText) rewardedCoinsText->text = std::to_string(coins);
    if (firstCompletion) {
      Prefs::SetInt(PrefKeys::LevelManager, level + 1);
      AnalyticsManager::Instance()->LevelStatus(AnalyticsManager::levelState::LEVEL_ENDED, level + 1);
    }
    if (SoundManager::instance) SoundManager::instance->PlayLevelCompleteSound();
    qf::SetShown(completedPanel, true);
    oneTime = false;
    Invoke("AdS", kCompletionAdDelay);
  }
  ShowStars(tier);
  const std::string starsKey = PrefKeys::TotalStars(level);
  if (Prefs::GetInt(starsKey) < StarsOf(tier)) Prefs::SetInt(starsKey, StarsOf(tier));
}

// One star display at a time, so a later call with another health does not leave two shown.
void GamePlayUIController::ShowStars(int tier) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->gameObject()->SetActive(int(i) == tier);
}

void GamePlayUIController::AdS() { AdController::RequestPlacement(States::OnGameOver, Asking::TaggedDispatcher, WithoutDispatcher::ChangeNothing); }

void GamePlayUIController::LevelFailed() {
  Invoke("FreezeGame", kFreezeDelay);
  qf::SetShown(failedPanel, true);
  AdController::RequestPlacement(States::OnGameOver, Asking::TaggedDispatcher, WithoutDispatcher::ChangeNothing);
}

void GamePlayUIController::FreezeGame() { qf::Time::setTimeScale(0); }

void GamePlayUIController::PauseButtonPressed() {
  PlayButtonSound();
  Invoke("Ad", kPauseAdDelay);
}

void GamePlayUIController::Ad() {
  qf::Time::setTimeScale(0);
  AdController::RequestPlacement(States::OnPause, Asking::TaggedDispatcher, WithoutDispatcher::ChangeNothing);
}

// A resume within the 0.3 s before the freeze drops the pending freeze, so the game does not
// freeze after its pause panel has closed.
void GamePlayUIController::ResumeButtonPressed() {
  PlayButtonSound();
  CancelInvoke("Ad");
  qf::Time::setTimeScale(1);
}

void GamePlayUIController::HomeButtonPressed() {
  PlayButtonSound();
  qf::SetShown(loading, true);
}

void GamePlayUIController::RestartButtonPressed() {
  PlayButtonSound();
  RequestBanner();
  qf::LoadScene(SceneNames::kGameplay);
}

void GamePlayUIController::NextButtonPressed() {
  PlayButtonSound();
  Constants::selectedLevel = (Constants::selectedLevel + 1) % kLevelCount;
  RequestBanner();
  qf::LoadScene(SceneNames::kGameplay);
}

void GamePlayUIController::RequestBanner() {
  if (AdConstants::shouldBannerShowInMatch != 1) return;
  if (AdController* dispatcher = AdController::OnTaggedObject()) dispatcher->ShowBannerAd(1);
}

void GamePlayUIController::WatchAdToRefillHealth(const std::string& rewardSelection) {
  if (!AdController::OnTaggedObject()) return;
  Constants::whichReward = rewardSelection;  // before the request: a reward can arrive within it
  AdController::RequestPlacement(States::OnRewarded, Asking::TaggedDispatcher, WithoutDispatcher::ChangeNothing);
  AnalyticsManager::Instance()->rewarded_watch(AnalyticsManager::rewardedstate::HEALTH_INCREASE, -1, -1);
}

// Too few coins leave the game paused behind the offer; the notice then goes with the game's
// clock, so it stays until the game runs again.
void GamePlayUIController::RefillByCoins() {
  const int coins = Prefs::GetInt(PrefKeys::TotalCoins);
  if (coins < kRefillPrice) {
    qf::SetShown(insufficientCoins, true);
    Invoke("InsufficientCoins", kCoinsNoticeTime);
    return;
  }
  Prefs::SetInt(PrefKeys::TotalCoins, coins - kRefillPrice);
  if (auto* hud = qf::FindObjectOfType<PlayerHealthHud>()) hud->RefillHealth();
  qf::SetShown(insufficientCoins, false);
  qf::Time::setTimeScale(1);
}

void GamePlayUIController::InsufficientCoins() { qf::SetShown(insufficientCoins, false); }

void GamePlayUIController::TimeScaleSetting() {
  if (auto* hud = qf::FindObjectOfType<PlayerHealthHud>()) hud->CancelPendingFreeze();
  qf::Time::setTimeScale(1);
  Invoke("Tag", kImmunityAfterResume);
}

void GamePlayUIController::Tag() { GamePlayManager::TagFighter(GamePlayManager::kVulnerableTag); }

void GamePlayUIController::NotAvailableVideo() { qf::SetShown(rewardedVideoNotAvailablePanel, true); }
