/*
 * Turns calls from the game into named custom events, nearly all of them passed straight to Send
 * with one parameter. Level reports and the version report first consult the preference store, so
 * a repeat call sends nothing. Play time takes another path: resuming or quitting adds the seconds
 * since the last accounting to a stored total, and no event is sent. The names, keys and texts
 * here are the data that reports are built on, so changing one splits its history.
 */
#include "analytics/analytics_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "state/pref_keys.h"

using qf::Prefs;
namespace Analytics = qf::Analytics;

namespace {

void Send(std::string name, std::vector<Analytics::Param> params = {}) { Analytics::CustomEvent(std::move(name), std::move(params)); }

// An enumeration value is sent as its member's name; a value without a member as its number.
template <class E, size_t N>
std::string MemberName(E value, const char* const (&names)[N]) {
  // A negative value turns into a huge size_t, fails the range test and is sent as its number,
  // just like one past the end. For rewardedstate, 3 gives "HEALTH_INCREASE" and 9 gives "9".
  auto index = static_cast<size_t>(value);
  return index < N ? names[index] : std::to_string(static_cast<int>(value));
}

std::string NameOf(AnalyticsManager::rewardedstate state) {
  // Indexed by the enumeration's value, so the order must match the header. A member added there
  // but not here would be sent as a number.
  static constexpr const char* kNames[] = {"FREE_COINS",   "EXTRA_LIFE", "POWER_INCREASE", "HEALTH_INCREASE",
                                           "UNLOCK_LEVEL", "NO_VIDEO",   "UNLOCK_PLAYER",  "DOUBLE_COINS"};
  return MemberName(state, kNames);
}

std::string NameOf(AnalyticsManager::levelState state) {
  // The same rule as above: position in this list equals the value in levelState.
  static constexpr const char* kNames[] = {"LEVEL_STARTED", "LEVEL_ENDED", "HIGH_LEVEL_STARTED", "HIGH_LEVEL_ENDED",
                                           "OTHER_MODES"};
  return MemberName(state, kNames);
}

// One report a level number, under its own key: the start (or the end) is sent the first time.
void ReportOnce(const std::string& key, const char* logText, const std::string& member, int levelNumber) {
  // Any stored value but 0 counts as already reported. The key is written after the event is sent,
  // so the next call for the same level stops here.
  if (Prefs::GetInt(key, 0) != 0) return;
  qf::Log::Info(logText + std::to_string(levelNumber));
  Send("Levels", {{member, int32_t(levelNumber)}});
  Prefs::SetInt(key, 1);
}

}  // namespace

void AnalyticsManager::adsServed(const std::string& type) {
  // The version is part of the parameter's key, not its value: version 1.2 gives the key "Version
  // | v_1.2 |", which keeps the counts of each version apart.
  Send("Ads-Analysis", {{"Version | v_" + qf::Application::version() + " |", type}});
}

void AnalyticsManager::AdsLoadStatus(const std::string& loc) {
  Send("AdsLoadStatus", {{"state_" + qf::Application::version(), loc}});
  GameStartStatus();
}

void AnalyticsManager::GameStartStatus() { Send("GameStart", {{"State", std::string("Started")}}); }

void AnalyticsManager::LevelStatus(levelState levelstate, int levelNumber) {
  switch (levelstate) {
    case levelState::LEVEL_STARTED:
    case levelState::HIGH_LEVEL_STARTED:
      // Normal and high levels share the key of their number. If LEVEL_STARTED was sent for level
      // 5, HIGH_LEVEL_STARTED for level 5 sends nothing; the member name sent is that of whichever
      // came first.
      ReportOnce(PrefKeys::StageStarted(levelNumber), "Stage Started: ", NameOf(levelstate), levelNumber);
      break;
    case levelState::LEVEL_ENDED:
    case levelState::HIGH_LEVEL_ENDED:
      ReportOnce(PrefKeys::StageEnded(levelNumber), "Stage Ended: ", NameOf(levelstate), levelNumber);
      break;
    case levelState::OTHER_MODES:
      // Here levelNumber is a flag rather than a level: 0 means started, anything else ended. No
      // key guards it, so each call sends an event.
      Send("Levels", {{"OTHER_MODES", std::string(levelNumber == 0 ? "Started" : "Ended")}});
      break;
  }
}

// The player and level arguments are accepted but not sent; the event carries only the state's
// name.
void AnalyticsManager::rewarded_watch(rewardedstate gamestate, int /*playerID*/, int /*levelno*/) {
  Send("rewarded_watch", {{"state", NameOf(gamestate)}});
}

void AnalyticsManager::rateus() { Send("RATEUS"); }
void AnalyticsManager::moregames() { Send("moregames"); }

void AnalyticsManager::crossPromotionAnalysis(const std::string& status) { Send("CrossPromotion", {{"Status", status}}); }

void AnalyticsManager::currentVersion() {
  std::string version = qf::Application::version();
  // Only the last reported version is kept, so an update sends one event, and going back to an
  // earlier version sends one again.
  if (Prefs::GetString(PrefKeys::Version) == version) return;
  Send("GameVersion", {{"Version", version}});
  Prefs::SetString(PrefKeys::Version, version);
}

void AnalyticsManager::InternetConnection(bool check) { Send("isInternet", {{"connected", check}}); }
void AnalyticsManager::characterUnlock(int characterId) { Send("characterUnlock", {{"Status", int32_t(characterId)}}); }

void AnalyticsManager::characterDeath(int levelId, int characterId) {
  // The level is the key and the character the value: a death of character 2 on level 5 sends "5"
  // with "2".
  Send("characterDeathRatio", {{std::to_string(levelId), std::to_string(characterId)}});
}

// The first argument becomes the event's own name. The rate dialog's call with "Rate" and "Shown"
// sends an event "Rate" whose status is "Shown".
void AnalyticsManager::miniEvents(const std::string& events, const std::string& status) { Send(events, {{"status", status}}); }
void AnalyticsManager::otherads(int adcompany) { Send("OtherAds", {{"Adtype", int32_t(adcompany)}}); }
void AnalyticsManager::InHouseLoadStatus(const std::string& loc) { Send("InHouseLoadStatus", {{"state", loc}}); }
void AnalyticsManager::languageSelect(const std::string& lang) { Send("Language", {{"name", lang}}); }
// The item's name is the parameter key, so each item is counted under its own key.
void AnalyticsManager::AutoFire(const std::string& itemName, bool status) { Send("AutoFire", {{itemName, status}}); }
void AnalyticsManager::MatchesWon() { Send("MatchesWon", {{"WinCount", std::string("win")}}); }
void AnalyticsManager::MatchesLoss() { Send("MatchesLoss", {{"LossCount", std::string("loss")}}); }
void AnalyticsManager::HouseAdsNameEvent(const std::string& name) { Send("HouseAds", {{"GameName", name}}); }

void AnalyticsManager::HouseAds_SpecificGameEvent_Click(const std::string& name, const std::string& input) {
  Send("InHouseAd", {{name, input}});
}

// The three MoreGames outcomes share one event and differ only in Status.
void AnalyticsManager::MoreGamesQuit() { Send("AdOnGameEnd", {{"Status", std::string("Quited")}}); }
void AnalyticsManager::MoreGamesCancel() { Send("AdOnGameEnd", {{"Status", std::string("Cancel")}}); }
void AnalyticsManager::MoreGamesMore() { Send("AdOnGameEnd", {{"Status", std::string("MoreGamesList")}}); }
// The three privacy answers likewise share one event and one key, Consent.
void AnalyticsManager::PrivacyPolicyConsentYes() { Send("PrivacyPolicy", {{"Consent", std::string("Agree")}}); }
void AnalyticsManager::PrivacyPolicyConsentNo() { Send("PrivacyPolicy", {{"Consent", std::string("no")}}); }
void AnalyticsManager::PrivacyPolicyDocumentReading() { Send("PrivacyPolicy", {{"Consent", std::string("Policy")}}); }

void AnalyticsManager::userTimeSpent() {
  // Unscaled time keeps counting while the rate dialog holds the time scale at 0.
  double now = qf::Time::clock().unscaledTime();
  // With nothing accounted yet, a call at 12.7 s adds 12 and moves accountedUntil_ to 12. A call
  // at 20.5 s then sees 8.5, adds 8 and moves it to 20, leaving 0.5 for later.
  double whole = std::trunc(now - accountedUntil_);
  accountedUntil_ += whole;
  // Summed wide and capped: a huge stored total must not wrap around to a negative one.
  int64_t total = int64_t(Prefs::GetInt(PrefKeys::TimeSpend, 0)) + int64_t(whole);
  // A stored 2147483640 plus 12 is held at 2147483647, and the total stays there from then on.
  Prefs::SetInt(PrefKeys::TimeSpend, int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max())));
  Prefs::Save();
}

void AnalyticsManager::OnApplicationPause(bool paused) {
  // A copy waiting to be destroyed must not account the same time again.
  if (!paused && instance == this) userTimeSpent();
}

// A duplicate has its own accountedUntil_, starting at 0, so without this test it would add the
// whole time since start a second time.
void AnalyticsManager::OnApplicationQuit() {
  if (instance == this) userTimeSpent();
}

QF_REGISTER_TYPE(AnalyticsManager) {
  // Operations with no argument or one: the ones controls in scenes, delayed calls and the
  // driver can reach by name.
  type.op("adsServed", &AnalyticsManager::adsServed);
  type.op("AdsLoadStatus", &AnalyticsManager::AdsLoadStatus);
  type.op("GameStartStatus", &AnalyticsManager::GameStartStatus);
  type.op("rateus", &AnalyticsManager::rateus);
  type.op("moregames", &AnalyticsManager::moregames);
  type.op("crossPromotionAnalysis", &AnalyticsManager::crossPromotionAnalysis);
  type.op("currentVersion", &AnalyticsManager::currentVersion);
  type.op("InternetConnection", &AnalyticsManager::InternetConnection);
  type.op("characterUnlock", &AnalyticsManager::characterUnlock);
  type.op("otherads", &AnalyticsManager::otherads);
  type.op("InHouseLoadStatus", &AnalyticsManager::InHouseLoadStatus);
  type.op("languageSelect", &AnalyticsManager::languageSelect);
  type.op("MatchesWon", &AnalyticsManager::MatchesWon);
  type.op("MatchesLoss", &AnalyticsManager::MatchesLoss);
  type.op("HouseAdsNameEvent", &AnalyticsManager::HouseAdsNameEvent);
  type.op("MoreGamesQuit", &AnalyticsManager::MoreGamesQuit);
  type.op("MoreGamesCancel", &AnalyticsManager::MoreGamesCancel);
  type.op("MoreGamesMore", &AnalyticsManager::MoreGamesMore);
  type.op("PrivacyPolicyConsentYes", &AnalyticsManager::PrivacyPolicyConsentYes);
  type.op("PrivacyPolicyConsentNo", &AnalyticsManager::PrivacyPolicyConsentNo);
  type.op("PrivacyPolicyDocumentReading", &AnalyticsManager::PrivacyPolicyDocumentReading);
  // Extra calls by name do not count time twice, because each one adds only the seconds since the
  // previous accounting.
  type.op("userTimeSpent", &AnalyticsManager::userTimeSpent);
}
