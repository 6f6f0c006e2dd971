/*
 * Drives the ad dispatcher by hand, from scene buttons bound to TESTING and from an immediate-mode
 * overlay. An action either asks for a placement through ChangeStateTo, or writes
 * AdConstants::currentState and calls ShowAd with a numeric code, or calls one service directly.
 * Direct dispatcher calls go through WithDispatcher and do nothing when there is no dispatcher.
 * Results come back separately, through the reward events that PluginCallBackTest listens to while
 * it is enabled. AdTestConfiguration has to wake before the dispatcher so that the configuration
 * is in place.
 */
#include "tools/ad_test_bench/ad_test_bench.h"

#include <array>
#include <functional>

#include "ads/ad_controller.h"
#include "ads/unity_ad_listener.h"
#include "analytics/analytics_manager.h"
#include "crosspromo/ui_load_texture.h"
#include "crosspromo/video_downloader.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/platform/input.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

using States = AdConstants::States;

namespace {

// Runs `action` on the dispatcher; a bench without the boot scene has none and does nothing.
void WithDispatcher(const std::function<void(AdController&)>& action) {
  if (AdController::instance) action(*AdController::instance);
}

// Needs no WithDispatcher: the last argument tells RequestPlacement what to do when there is no
// dispatcher.
void ChangeStateTo(States state) {
  AdController::RequestPlacement(state, AdController::Asking::FirstDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
}

// The state is written even when no dispatcher exists; only the show depends on one.
void ShowAdIn(States state, int code) {
  AdConstants::currentState = state;
  WithDispatcher([code](AdController& d) { d.ShowAd(code); });
}

int ActiveSceneIndex() { return qf::World::Current().scenes.activeSceneIndex(); }

// Looked up by tag on each call, so no pointer is kept across scene loads. The result is null when
// the tagged object is absent or has no adapter, and callers have to check it.
UnityAdListener* UnityAdapter() {
  qf::GameObject* ui = qf::GameObject::FindWithTag("UI");
  return ui ? ui->GetComponent<UnityAdListener>() : nullptr;
}

}  // namespace

void TESTING::Update() {
  if (qf::Input::GetKeyUp("escape")) WithDispatcher([](AdController& d) { d.backButtonClicked(); });
}

// Both steps count from the active scene's index: from scene 2, nextScene asks for 3 and backScene
// for 1.
void TESTING::nextScene() { qf::LoadScene(ActiveSceneIndex() + 1); }
void TESTING::backScene() { qf::LoadScene(ActiveSceneIndex() - 1); }

void TESTING::shiftScene() {
  qf::Log::Info("Scene shifting");
  // The same target as nextScene, but through the asynchronous loader.
  qf::World::Current().scenes.LoadSceneAsync(ActiveSceneIndex() + 1);
}

// The test is for the tagged object, not for AdController::instance. MoreGames skips it and calls
// ChangeStateTo directly, so its request is made even without that object.
void TESTING::ChangeStateIfDispatcherPresent(States state) {
  if (qf::GameObject::FindWithTag("UI")) ChangeStateTo(state);
}

void TESTING::OnMainMenuState() { ChangeStateIfDispatcherPresent(States::OnMainMenu); }
void TESTING::OnPauseMenuState() { ChangeStateIfDispatcherPresent(States::OnPause); }
void TESTING::HalfSummaryState() { ChangeStateIfDispatcherPresent(States::OnHalfSummaryMenu); }
void TESTING::OnRewardedState() { ChangeStateIfDispatcherPresent(States::OnRewarded); }
void TESTING::OnGameOverState() { ChangeStateIfDispatcherPresent(States::OnGameOver); }
void TESTING::MoreGames() { ChangeStateTo(States::OnMoreGames); }
// The code comes from the caller, while the state is forced to OnMainMenu whichever state button
// was used before.
void TESTING::callAds(int adType) { ShowAdIn(States::OnMainMenu, adType); }
// 50 is no ad code: the dispatcher only logs the case.
void TESTING::CrossPromotionAd() { ShowAdIn(States::OnMainMenu, 50); }
void TESTING::AdmobBannerShow() { WithDispatcher([](AdController& d) { d.ShowBannerAd(1); }); }
void TESTING::AdmobBannerHide() { WithDispatcher([](AdController& d) { d.HideBannerAd(1); }); }

// Stores the code it shows so that OtherBannerHide hides the same banner. With the default of 2, a
// hide before any show asks for banner 2; after a show it asks for 3.
void TESTING::OtherBannerShow() {
  rand = 3;
  WithDispatcher([](AdController& d) { d.ShowBannerAd(3); });
}

void TESTING::OtherBannerHide() {
  WithDispatcher([code = rand](AdController& d) { d.HideBannerAd(code); });
}

void TESTING::ShowAdaptiveBannerAd() { WithDispatcher([](AdController& d) { d.ShowAdaptiveBannerAd(); }); }
void TESTING::HideAdaptiveBannerAd() { WithDispatcher([](AdController& d) { d.HideAdaptiveBannerAd(); }); }

// Goes straight to the adapter, so the dispatcher has no part in this show or in the matching
// hide.
void TESTING::showUnityBanner() {
  if (UnityAdListener* unity = UnityAdapter()) unity->showBannerAd();
}

void TESTING::hideUnityBanner() {
  if (UnityAdListener* unity = UnityAdapter()) unity->hideBannerAd();
}

void TESTING::showCrossPromotion() {
  if (UILoadTexture::instance) UILoadTexture::instance->showCrossPromoStaticAd();
}

void TESTING::playCrossPromoVideoAd() {
  if (VideoDownloader::instance) VideoDownloader::instance->playVideo();
}

void TESTING::promptRateMenu() { WithDispatcher([](AdController& d) { d.PromptRateMenu(); }); }

void TESTING::sendLevelAnalyticsOnStart() {
  AnalyticsManager::Instance()->LevelStatus(AnalyticsManager::levelState::LEVEL_STARTED, anal);
}

// Sends the number first and raises it afterwards, so a start and the end that follows carry the
// same level: 1 and 1, then 2 and 2.
void TESTING::sendLevelAnalyticsOnEnd() {
  AnalyticsManager::Instance()->LevelStatus(AnalyticsManager::levelState::LEVEL_ENDED, anal);
  anal += 1;
}

// Moves to the next level number without sending an event.
void TESTING::addLevel() { anal += 1; }

namespace {

// One button of the overlay. The action is a plain function pointer, so the lambdas in the table
// cannot capture anything and have to reach the dispatcher through the helpers above.
struct OverlayButton {
  const char* label;
  float x, y, height;  // fractions of the screen width (x) and height (y, height)
  void (*action)();
};

// The two video buttons perform the videos their labels name: the Unity Ads video (code 6)
// and the AdMob rewarded ad (code 10).
constexpr std::array<OverlayButton, 11> kOverlay{{
    {"Show\nBanner", 0.10f, 0.05f, 0.15f, [] { WithDispatcher([](AdController& d) { d.ShowBannerAd(1); }); }},
    {"Hide\nBanner", 0.10f, 0.225f, 0.15f, [] { WithDispatcher([](AdController& d) { d.HideBannerAd(1); }); }},
    {"Show\nVideo", 0.10f, 0.40f, 0.15f, [] { ShowAdIn(States::OnGameOver, 2); }},
    {"Show\nAdmob Interstitial", 0.10f, 0.575f, 0.15f, [] { ShowAdIn(States::OnGameOver, 1); }},
    {"Show\nUnity Video", 0.10f, 0.75f, 0.15f, [] { ShowAdIn(States::OnGameOver, 6); }},
    {"Show\nUnity Reward", 0.55f, 0.05f, 0.15f, [] { ShowAdIn(States::OnGameOver, 9); }},
    {"Show\nAdmob Reward", 0.55f, 0.225f, 0.15f, [] { ShowAdIn(States::OnGameOver, 10); }},
    {"MainMenu", 0.55f, 0.40f, 0.075f, [] { ChangeStateTo(States::OnMainMenu); }},
    {"PauseMenu", 0.55f, 0.50f, 0.075f, [] { ChangeStateTo(States::OnPause); }},
    {"GameOver", 0.55f, 0.60f, 0.075f, [] { ChangeStateTo(States::OnGameOver); }},
    {"Rewarded", 0.55f, 0.70f, 0.075f, [] { ChangeStateTo(States::OnRewarded); }},
}};

// The columns start at 0.10 and 0.55, so the left one ends at 0.45 and the right one at 0.90. A
// width above 0.45 would make them overlap.
constexpr float kOverlayButtonWidth = 0.35f;  // of the screen width
constexpr float kOverlayFontSize = 0.035f;    // of the screen width

}  // namespace

void AdtestingButtons::Start() { ChangeStateTo(States::OnBecomeActive); }

// Lays the whole table out again on each call, so a resized window needs no handling of its own.
// On a 1000 by 500 screen the first button sits at 100, 25 and measures 350 by 75.
void AdtestingButtons::OnGUI() {
  const qf::Vec2 screen = qf::gui::ScreenSize();
  // Scales with the width only, and the cast drops the fraction: a width of 1280 gives 44.8, so
  // 44.
  qf::gui::SetButtonFontSize(static_cast<int>(kOverlayFontSize * screen.x));
  for (const OverlayButton& b : kOverlay) {
    qf::gui::Rect rect{b.x * screen.x, b.y * screen.y, kOverlayButtonWidth * screen.x,
                       b.height * screen.y};
    // Button draws and reports the press in one call, so the action runs in the middle of the
    // loop.
    if (qf::gui::Button(rect, b.label)) b.action();
  }
}

void AdTestConfiguration::Awake() {
  auto reading = ReadAds(document.text);
  // A document that cannot be read is never applied, because the second test is skipped. Both
  // failures end in the same log line and leave documentSource as it was.
  if (!reading.ok() || !ApplyToAdConstants(reading.record))
    qf::Log::Error("The ad test bench could not apply '" + document.path + "'");
  else
    AdConstants::documentSource = "shipped";
}

// The handlers capture this and are registered under it as the key. OnDisable has to remove them
// with the same key, or the events would go on calling a component that is disabled or gone.
void PluginCallBackTest::OnEnable() {
  // Enabling again resets the label but not val, so the running total reappears only with the next
  // reward.
  if (reward) reward->text = jsonStatus;
  AdController::gaveRewardMethod.Add(this, [this] { GaveReward(); });
  AdController::noRewardedVideoMethod.Add(this, [this] { NoRewardedVideo(); });
}

void PluginCallBackTest::OnDisable() {
  AdController::gaveRewardMethod.Remove(this);
  AdController::noRewardedVideoMethod.Remove(this);
}

// Each reward adds 20 to a total that itself starts at 20 by default, so the first one shows
// "reward: 40".
void PluginCallBackTest::GaveReward() {
  qf::Log::Info("Gave Rewards");
  val += 20;
  if (reward) reward->text = "reward: " + std::to_string(val);
  if (AdConstants::sawRewardedAd) AdConstants::sawRewardedAd = false;
}

void PluginCallBackTest::NoRewardedVideo() {
  qf::Log::Info("No Rewards");
  // An open dialog is recognised by the tag on its root. The resource has to keep that tag, or
  // each event would stack another dialog.
  if (!qf::GameObject::FindWithTag("NoAdsAlert")) qf::Resources::Instantiate(noVideoDialog);
}

QF_REGISTER_TYPE(AdTestConfiguration) { type.field("document", &AdTestConfiguration::document); }

// The strings are the names that scene data binds to. Renaming one breaks the buttons that use it,
// while a C++ member can be renamed freely if its string stays.
QF_REGISTER_TYPE(TESTING) {
  type.field("logs", &TESTING::logs);
  type.field("adsizeLabel", &TESTING::adsizeLabel);
  type.field("adsizeSlider", &TESTING::adsizeSlider);
  type.field("rand", &TESTING::rand);
  type.field("anal", &TESTING::anal);
  type.op("nextScene", &TESTING::nextScene);
  type.op("backScene", &TESTING::backScene);
  type.op("shiftScene", &TESTING::shiftScene);
  type.op("OnMainMenuState", &TESTING::OnMainMenuState);
  type.op("OnPauseMenuState", &TESTING::OnPauseMenuState);
  type.op("HalfSummaryState", &TESTING::HalfSummaryState);
  type.op("OnRewardedState", &TESTING::OnRewardedState);
  type.op("OnGameOverState", &TESTING::OnGameOverState);
  type.op("MoreGames", &TESTING::MoreGames);
  type.op("callAds", &TESTING::callAds);
  type.op("CrossPromotionAd", &TESTING::CrossPromotionAd);
  type.op("AdmobBannerShow", &TESTING::AdmobBannerShow);
  type.op("AdmobBannerHide", &TESTING::AdmobBannerHide);
  type.op("OtherBannerShow", &TESTING::OtherBannerShow);
  type.op("OtherBannerHide", &TESTING::OtherBannerHide);
  type.op("ShowAdaptiveBannerAd", &TESTING::ShowAdaptiveBannerAd);
  type.op("HideAdaptiveBannerAd", &TESTING::HideAdaptiveBannerAd);
  type.op("showUnityBanner", &TESTING::showUnityBanner);
  type.op("hideUnityBanner", &TESTING::hideUnityBanner);
  type.op("showCrossPromotion", &TESTING::showCrossPromotion);
  type.op("playCrossPromoVideoAd", &TESTING::playCrossPromoVideoAd);
  type.op("promptRateMenu", &TESTING::promptRateMenu);
  type.op("sendLevelAnalyticsOnStart", &TESTING::sendLevelAnalyticsOnStart);
  type.op("sendLevelAnalyticsOnEnd", &TESTING::sendLevelAnalyticsOnEnd);
  type.op("addLevel", &TESTING::addLevel);
}

QF_REGISTER_TYPE(AdtestingButtons) {}

QF_REGISTER_TYPE(PluginCallBackTest) {
  type.field("noVideoDialog", &PluginCallBackTest::noVideoDialog);
  type.field("reward", &PluginCallBackTest::reward);
  type.field("val", &PluginCallBackTest::val);
  type.staticField("jsonStatus", &PluginCallBackTest::jsonStatus);
  type.op("GaveReward", &PluginCallBackTest::GaveReward);
  type.op("NoRewardedVideo", &PluginCallBackTest::NoRewardedVideo);
}
