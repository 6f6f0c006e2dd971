/*
 * Decides whether a request for an ad is granted and, if so, walks a priority list of ad codes
 * until one of them shows. RequestPlacement stores the placement in AdConstants::currentState and
 * calls ChangeState, which opens a decision record, lets Decide apply the switch, delay and count
 * rules, and keeps the record. The walk is steered by AdConstants::showAd: true means still
 * looking, and whatever shows an ad has to clear it. While a request runs, decision_ points to its
 * record; outside one it is null, so the methods that can be called directly test it first. Awake
 * must have run for the instance and the network components to be set.
 */
#include "ads/ad_controller.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_network_state.h"
#include "adconfig/ad_vocabulary.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "analytics/analytics_manager.h"
#include "crosspromo/ui_load_texture.h"
#include "crosspromo/video_downloader.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/screen.h"
#include "engine/time/clock.h"
#include "sdk/unityads/unityads.h"

using qf::Log;
using States = AdConstants::States;

namespace {

// Record times, oldDate and the delay test all use this one clock, so their values can be compared
// and subtracted.
double MonotonicNow() { return qf::Time::clock().unscaledTime(); }

// The three placements named here skip the time delay and the adAfterPlay block alike.
bool Delayed(States state) {
  return state != States::OnBecomeActive && state != States::OnMoreGames && state != States::OnRewarded;
}

// What came on screen after `code` ended the walk.
std::string ShownNow(int code, const NetworkAd* network) {
  if (code == AdCode::kHouseImage) return "house image ad";
  // A house video code ends the walk even when no video is loaded, so the end of the walk alone
  // does not prove that something was shown; the empty text keeps the record honest.
  if (code == AdCode::kHouseVideo) return VideoDownloader::instance && VideoDownloader::instance->isAdLoaded ? "house video ad" : "";
  if (!network) return "";
  return std::string(network->network) + " " + network->format + " " + *network->unit;
}

}  // namespace

void AdController::Awake() {
  instance = this;
  qf::DontDestroyOnLoad(gameObject());
  if (bannerCanvas) bannerCanvas->SetActive(false);
  // A component missing from this object leaves a null pointer. The methods below test each one
  // before use, so a network can be left out.
  unityAds = GetComponent<UnityAdListener>();
  fbAds = GetComponent<FacebookAdListener>();
  admobAds = GetComponent<AdmobAdListener>();
  // Captures nothing and goes through instance, so after ResetForLaunch has cleared instance a
  // late call does nothing instead of using an old dispatcher.
  AdConstants::dispatcherHideBanner = [](int bannerAd) {
    if (instance) instance->HideBannerAd(bannerAd);
  };
  qf::Screen::SetNeverSleep(true);
  StartCoroutine(LoadSceneAfterASecond());
}

AdController* AdController::OnTaggedObject() {
  qf::GameObject* ui = qf::GameObject::FindWithTag("UI");
  return ui ? ui->GetComponent<AdController>() : nullptr;
}

// Finds the dispatcher either by the "UI" tag or through instance, and returns it, or null when
// there is none. With NotePlacement the placement is stored even then; otherwise currentState
// keeps its old value.
AdController* AdController::RequestPlacement(States placement, Asking asking, WithoutDispatcher without) {
  AdController* dispatcher = asking == Asking::TaggedDispatcher ? OnTaggedObject() : instance;
  // Must precede ChangeState, which takes the placement from currentState and not from an
  // argument.
  if (dispatcher || without == WithoutDispatcher::NotePlacement) AdConstants::currentState = placement;
  if (dispatcher) dispatcher->ChangeState();
  return dispatcher;
}

qf::Routine AdController::LoadSceneAfterASecond() {
  co_await qf::WaitForSeconds{1};
  LoadScene();
}

// With no handler attached, the errors are logged and no scene change is asked for.
void AdController::LoadScene() {
  if (!loadNextScene.empty()) {
    loadNextScene.Raise();
    return;
  }
  Log::Error("You might haven't written code for scene loading in PluginCallBackManager like I did in SceneLoadingScript.");
  Log::Error("-> Add SceneLoadingScript Logic in PluginCallBackManager");
}

void AdController::OnApplicationPause(bool paused) {
  // Coming back to the app restarts the delay. With a delay of 5 seconds and a return at 100,
  // delayed placements are refused until 105.
  if (!paused) oldDate = MonotonicNow();
}

void AdController::Report(const std::string& type) { AnalyticsManager::Instance()->adsServed(type); }

// Runs one request and keeps its record. It can be entered again from within itself, through
// ShowMoreGames with choice 3, so the pointer to the outer record is saved and put back.
void AdController::ChangeState() {
  AdDecision decision;
  decision.time = MonotonicNow();
  decision.placement = AdConstants::NameOf(AdConstants::currentState);
  // decision_ now points to a local variable, so it has to be restored before this method returns.
  AdDecision* outer = std::exchange(decision_, &decision);
  Decide(decision);
  decision_ = outer;
  if (outer) {  // more-games choice 3 asks again: its record follows the outer one
    followers_.push_back(std::move(decision));
    return;
  }
  AdDecisions::Keep(decision);
  // The exchange empties followers_ before the loop, so the next outer request starts without old
  // followers.
  for (const AdDecision& follower : std::exchange(followers_, {})) AdDecisions::Keep(follower);
}

void AdController::Decide(AdDecision& decision) {
  using A = AdConstants;
  const States state = A::currentState;
  // Zero stops all placements alike, before showAd, the counters or adAfterPlay are touched.
  if (A::adSwitch == 0) {
    decision.rule = "switch off";
    return;
  }
  // A rewarded request is turned down before any walk starts when no network has a video ready;
  // the player hears of it through NoRewardedAdAvailable.
  if (state == States::OnRewarded && !isRewardedVideoAvailable()) {
    decision.rule = "no rewarded video";
    decision.note = "the player is told no video is available";
    NoRewardedAdAvailable();
    return;
  }
  // Arms the walk. Without this, the value left by the last shown ad would make DecideandCallAd
  // return before its first code.
  A::showAd = true;
  // Clearing comes before the test below, so a game over is not held back by adAfterPlay. With
  // adAfterPlay 1, a main menu request is refused until a game over or half summary has come
  // through here.
  if (state == States::OnGameOver || state == States::OnHalfSummaryMenu) A::adAfterPlay = 0;
  const double now = MonotonicNow();
  // The comparison is strict: with oldDate 100 and a delay of 5, a request at 103 is refused with
  // 2 seconds left and one at 105 goes on. If both reasons hold, the record names adAfterPlay. A
  // refused request returns before the counter moves.
  if (Delayed(state) && (now < oldDate + A::timeToDelayAds || A::adAfterPlay != 0)) {
    Log::Info(A::adAfterPlay == 1 ? "ad after play called" : "ad not served due to time delay");
    decision.rule = A::adAfterPlay != 0 ? "adAfterPlay" : "delay";
    decision.adAfterPlay = A::adAfterPlay;
    decision.delay = A::timeToDelayAds;
    decision.delayLeft = std::max(0.0, oldDate + A::timeToDelayAds - now);
    return;
  }
  if (const auto settings = A::SettingsOf(state); settings.counter) {
    decision.count = *settings.count;
    // Also keeps the remainder below from dividing by zero.
    if (*settings.count < 1) {
      decision.rule = "count off";
      return;
    }
    decision.rule = "counter";
    // The counter moves for each request that gets here, whether or not an ad then shows. With a
    // count of 3, requests 1 and 2 do not pass and request 3 does; a count of 1 passes each one.
    decision.counter = ++*settings.counter;
    decision.passed = *settings.counter % *settings.count == 0;
    if (decision.passed) DecideandCallAd(*settings.list);
    return;
  }
  switch (state) {
    case States::OnMoreGames:
      decision.rule = "more games";
      decision.passed = true;
      ShowMoreGames();
      break;
    case States::OnHalfSummaryMenu:
      decision.rule = "uncounted";
      decision.passed = true;
      DecideandCallAd(A::onHalfSummaryMenuValues);
      break;
    case States::OnRewarded:
      decision.rule = "uncounted";
      decision.passed = true;
      // Set before the walk because the kEndOfRewarded code acts only while a reward is pending.
      A::isRewardedAd = true;
      DecideandCallAd(A::onRewardedValues);
      break;
    default: decision.rule = "nothing to show"; break;
  }
}

// Tries the codes from left to right and stops once showAd is false. If in "6+5+1" code 6 shows
// nothing and 5 shows an ad, two attempts are recorded and 1 is not tried. Called outside
// ChangeState there is no record, and the codes go straight to ShowAd; showAd must then already be
// true.
void AdController::DecideandCallAd(const std::string& value) {
  if (decision_) decision_->list = value;
  auto list = AdVocabulary::ParsePriorityList(value);
  for (int code : list.codes) {
    if (!AdConstants::showAd) return;
    if (!decision_) {
      ShowAd(code);
      continue;
    }
    decision_->tried.push_back(Try(code));
  }
  // A bad part matters only when the good codes before it showed nothing. The stored index starts
  // at 0 and the note counts from 1, so in "6+x+1" index 1 is reported as part 2.
  if (AdConstants::showAd && !list.ok()) {
    Log::Error("ad priority list \"" + value + "\": part \"" + list.badText + "\" is not an ad code; the rest is skipped");
    if (decision_)
      decision_->note = "part " + std::to_string(*list.badPart + 1) + " (\"" + list.badText +
                        "\") is not an ad code: the rest of the list is abandoned";
  }
}

// Runs one code and describes the result. Readiness and the pending reward are read before ShowAd,
// since showing can change them: kEndOfRewarded, for one, clears isRewardedAd.
AdDecision::Try AdController::Try(int code) {
  using A = AdConstants;
  AdDecision::Try attempt{code};
  const NetworkAd* network = FindNetworkAd(code);
  if (network) {
    attempt.ad = network->name;
    attempt.state = NetworkAdState(*network, *this);
  }
  const bool rewardedPending = A::isRewardedAd;
  const bool houseImage = UILoadTexture::instance && UILoadTexture::instance->isAdLoaded;
  const bool houseVideo = VideoDownloader::instance && VideoDownloader::instance->isAdLoaded;
  ShowAd(code);
  // The walk calls this only while showAd is true, so false at this point means that this code
  // ended it.
  const bool shown = !A::showAd;
  switch (code) {
    case AdCode::kOff: attempt.outcome = "reported OFF"; break;
    case AdCode::kNoAds: attempt.outcome = std::string("reported NO-ADS-") + (A::isInternetConnected ? "True" : "False"); break;
    case AdCode::kEndOfRewarded:
      attempt.outcome = rewardedPending ? "no rewarded video" : "nothing pending: does nothing";
      if (rewardedPending && decision_) decision_->note = "the player is told no video is available";
      break;
    case AdCode::kHouseImage:
      attempt.ad = "house-image";
      attempt.state = houseImage ? "loaded" : "not loaded";
      attempt.outcome = shown ? "shown" : houseImage ? "declined: the promoted game is installed" : "not shown";
      break;
    case AdCode::kHouseVideo:
      attempt.ad = "house-video";
      attempt.state = houseVideo ? "loaded" : "not loaded";
      attempt.outcome = houseVideo ? "played; ends the list" : "not shown; ends the list";
      break;
    default: attempt.outcome = network ? (shown ? "shown" : "not shown") : "does nothing"; break;
  }
  if (shown && decision_ && decision_->shown.empty()) decision_->shown = ShownNow(code, network);
  return attempt;
}

// Carries out one code and returns nothing; the caller learns the outcome from showAd. Codes
// without a case, and networks whose component is missing, leave it true, so the walk goes on.
void AdController::ShowAd(int value) {
  using A = AdConstants;
  Log::Info("AD CASE : " + std::to_string(value));
  switch (value) {
    case AdCode::kOff: Report("OFF"); break;
    case AdCode::kAdmobStatic: if (admobAds) admobAds->ShowStaticAd(); break;
    case AdCode::kAudienceInterstitial: if (fbAds) fbAds->ShowStaticAd(); break;
    case AdCode::kAdmobVideo: if (admobAds) admobAds->ShowVideoAd(); break;
    case AdCode::kUnityVideo: if (unityAds) unityAds->ShowVideoAd(); break;
    case AdCode::kUnityRewarded: if (unityAds) unityAds->ShowRewardedVideoAd(); break;
    case AdCode::kAdmobRewarded: if (admobAds) admobAds->ShowRewardedAd(); break;
    case AdCode::kAudienceRewarded: if (fbAds) fbAds->ShowRewardedVideo(); break;
    case AdCode::kEndOfRewarded:
      // Ends a rewarded list in which no earlier code showed a video. Two events are reported, one
      // here and one in NoRewardedAdAvailable. In a list that is not for a reward the code has no
      // effect.
      if (A::isRewardedAd) {
        A::isRewardedAd = false;
        A::showAd = false;
        Report("NO REWARD AVAILABLE");
        NoRewardedAdAvailable();
      }
      break;
    case AdCode::kNoAds: Report(std::string("NO-ADS-") + (A::isInternetConnected ? "True" : "False")); break;
    case AdCode::kHouseImage:
      if (UILoadTexture::instance && UILoadTexture::instance->isAdLoaded) {
        UILoadTexture::instance->showCrossPromoStaticAd();  // clears showAd when it shows
        Report("CP-INTERSTITIAL");
      }
      break;
    case AdCode::kHouseVideo:
      if (VideoDownloader::instance && VideoDownloader::instance->isAdLoaded) {
        VideoDownloader::instance->playVideo();
        Report("CP-VIDEO");
      }
      A::showAd = false;  // always ends the walk, ready or not
      break;
    default: break;
  }
}

// One ready network is enough for true, whichever it is. The answer is more than a query: on false
// it has also asked the networks to act, so avoid calling it merely to look.
bool AdController::isRewardedVideoAvailable() {
  bool admobReady = admobAds && admobAds->isAdmobRewardedAdLoaded;
  bool unityReady = qf::sdk::unityads::Advertisement::IsReady(AdConstants::unityRewardedVideoID);
  bool audienceReady = fbAds && fbAds->isRewardedLoaded;
  if (admobReady || unityReady || audienceReady) {
    Log::Info("rewarded Available");
    return true;
  }
  if (admobAds && !admobReady) admobAds->RequestAdmobRewardedAd();
  if (unityAds && !unityReady) unityAds->ShowRewardedVideoAd();
  if (fbAds && !audienceReady) fbAds->LoadRewardedVideo();
  Log::Info("rewarded not available");
  return false;
}

void AdController::NoRewardedAdAvailable() {
  Report("NO-REWARDED");
  noRewardedVideoMethod.Raise();
}

void AdController::GaveReward() {
  gaveRewardMethod.Raise();
  AdConstants::sawRewardedAd = false;
}

void AdController::ShowBannerAd(int bannerAd) {
  // Only the value 1 lets banners appear. HideBannerAd has no such test, so a banner already on
  // screen can still be taken down after the setting changes.
  if (AdConstants::shouldBannerShowInMatch != 1) return;
  if (bannerAd == 1 && admobAds) admobAds->ShowBannerAd();
  else if (bannerAd == 2 && unityAds) unityAds->showBannerAd();
}

void AdController::HideBannerAd(int bannerAd) {
  // Banner codes are a numbering of their own, apart from the ad codes: 1 is AdMob, 2 is Unity
  // Ads, and others do nothing. The AdMob view may not exist yet, hence the extra test.
  if (bannerAd == 2 && unityAds) unityAds->hideBannerAd();
  else if (bannerAd == 1 && admobAds && admobAds->bannerView) admobAds->bannerView->Hide();
}

void AdController::ShowMoreGames() {
  const int choice = AdConstants::moreGamesPreferenceItem;
  auto open = [this](const std::string& link) {
    qf::Application::OpenURL(link);
    if (decision_) decision_->shown = link.empty() ? "" : "opened " + link;
  };
  if (decision_) decision_->choice = choice;
  switch (choice) {
    case 1: open(AdConstants::developerAccountLink); break;
    case 2: open(AdConstants::promotedGameLink); break;
    case 3:
      if (decision_) decision_->shown = "asked for an OnGameOver ad (the next record)";
      // The second request obeys the game over rules in full, delay and counter included, although
      // more games itself skips them. So choice 3 may show nothing, and it advances the game over
      // counter when it passes the delay. currentState stays at OnGameOver afterwards.
      AdConstants::currentState = States::OnGameOver;
      ChangeState();
      break;
    default: break;
  }
}

void AdController::PromptRateMenu() {
  if (AdConstants::shouldDisplayRateMenu()) qf::Resources::Instantiate("NativeAndroidRateDialogMenu");
}

// The callback is taken by value so that it lives in the coroutine until the request ends. It must
// not be empty, since calling an empty std::function throws.
qf::Routine AdController::checkInternetFile(std::function<void(bool)> action) {
  www = qf::WebRequest::Get(connectivityProbeUrl);
  // Keeps hold of this call's own request: a second call replaces www while the first is still
  // waiting.
  auto request = www;
  qf::WaitUntil finished{[request] { return request->isDone(); }};
  co_await finished;
  action(request->result().ok);
}

// Clears only what the dispatcher owns statically; the ad state has its own ResetForLaunch, and a
// fresh session needs both.
void AdController::ResetForLaunch() {
  instance = nullptr;
  loadNextScene.Clear();
  gaveRewardMethod.Clear();
  noRewardedVideoMethod.Clear();
  AdDecisions::Clear();
}

// Fields and operations are bound under text names, which stay as they are when a C++ member is
// renamed. Internal steps such as Decide and Try are not exposed.
QF_REGISTER_TYPE(AdController) {
  type.field("interstitialAdLoaded", &AdController::interstitialAdLoaded);
  type.field("videoAdLoaded", &AdController::videoAdLoaded);
  type.field("rewardedAdLoaded", &AdController::rewardedAdLoaded);
  type.field("oldDate", &AdController::oldDate);
  type.field("unityAds", &AdController::unityAds);
  type.field("admobAds", &AdController::admobAds);
  type.field("fbAds", &AdController::fbAds);
  type.field("bannerCanvas", &AdController::bannerCanvas);
  type.field("bannerType", &AdController::bannerType);
  type.field("url", &AdController::url);
  type.field("connectivityProbeUrl", &AdController::connectivityProbeUrl);
  type.op("ChangeState", &AdController::ChangeState);
  type.op("ShowAd", &AdController::ShowAd);
  type.op("DecideandCallAd", &AdController::DecideandCallAd);
  type.op("DecideAd", &AdController::DecideAd);
  type.op("NoRewardedAdAvailable", &AdController::NoRewardedAdAvailable);
  type.op("GaveReward", &AdController::GaveReward);
  type.op("ShowBannerAd", &AdController::ShowBannerAd);
  type.op("HideBannerAd", &AdController::HideBannerAd);
  type.op("ShowAdaptiveBannerAd", &AdController::ShowAdaptiveBannerAd);
  type.op("HideAdaptiveBannerAd", &AdController::HideAdaptiveBannerAd);
  type.op("showNativeBannerAd", &AdController::showNativeBannerAd);
  type.op("hideNativeBannerAd", &AdController::hideNativeBannerAd);
  type.op("ShowMoreGames", &AdController::ShowMoreGames);
  type.op("MoreGames", &AdController::MoreGames);
  type.op("PromptRateMenu", &AdController::PromptRateMenu);
  type.op("LoadScene", &AdController::LoadScene);
  type.op("backButtonClicked", &AdController::backButtonClicked);
}
