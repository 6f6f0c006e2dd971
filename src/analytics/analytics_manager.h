#pragma once
// The catalogue of the game's analytics events. Gameplay, menus, the ad framework and the house
// ads call it through AnalyticsManager::Instance(); each operation sends one custom event of the
// engine's analytics service (AdsLoadStatus two). It also keeps the running play time in the
// preference store ("TimeSpend").
#include <string>

#include "analytics/generic_singleton.h"

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
 public:
  // What a rewarded video was watched for.
  enum class rewardedstate {
    FREE_COINS = 0,
    EXTRA_LIFE = 1,
    POWER_INCREASE = 2,
    HEALTH_INCREASE = 3,
    UNLOCK_LEVEL = 4,
    NO_VIDEO = 5,
    UNLOCK_PLAYER = 6,
    DOUBLE_COINS = 7,
  };

  // What happened to a level.
  enum class levelState {
    LEVEL_STARTED = 0,
    LEVEL_ENDED = 1,
    HIGH_LEVEL_STARTED = 2,
    HIGH_LEVEL_ENDED = 3,
    OTHER_MODES = 4,
  };

  void adsServed(const std::string& type);
  void AdsLoadStatus(const std::string& loc);
  void GameStartStatus();
  // Start and end of each level number are reported once per installation.
  void LevelStatus(levelState levelstate, int levelNumber);
  void rewarded_watch(rewardedstate gamestate, int playerID, int levelno);
  void rateus();
  void moregames();
  void crossPromotionAnalysis(const std::string& status);
  void currentVersion();
  void InternetConnection(bool check);
  void characterUnlock(int characterId);
  void characterDeath(int levelId, int characterId);
  void miniEvents(const std::string& events, const std::string& status);
  void otherads(int adcompany);
  void InHouseLoadStatus(const std::string& loc);
  void languageSelect(const std::string& lang);
  void AutoFire(const std::string& itemName, bool status);
  void MatchesWon();
  void MatchesLoss();
  void HouseAdsNameEvent(const std::string& name);
  void HouseAds_SpecificGameEvent_Click(const std::string& name, const std::string& input);
  void MoreGamesQuit();
  void MoreGamesCancel();
  void MoreGamesMore();
  void PrivacyPolicyConsentYes();
  void PrivacyPolicyConsentNo();
  void PrivacyPolicyDocumentReading();

  // Adds the whole seconds played since the previous accounting (the first time: since start)
  // to "TimeSpend" and saves the store at once. Sends nothing.
  void userTimeSpent();

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  // Seconds since start already added to "TimeSpend". It moves by whole seconds only, so the
  // fraction left over by truncation counts at the next accounting instead of being lost.
  double accountedUntil_ = 0;
};
