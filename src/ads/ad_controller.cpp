#include "ads/ad_controller.h"

#include "ads/ad_constants.h"
#include "ads/ad_vocabulary.h"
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

double MonotonicNow() { return qf::Time::clock().unscaledTime(); }

// The configured count and per-run counter of the counted placements.
struct Counter {
  int* configured;
  int* local;
  std::string* list;
};

std::optional<Counter> CounterOf(States state) {
  using A = AdConstants;
  switch (state) {
    case States::OnGameOver: return Counter{&A::gameovercount, &A::gameovercount_local, &A::onGameoverValues};
    case States::OnPlaying: return Counter{&A::onplayingcount, &A::onplayingcount_local, &A::onPlayingValues};
    case States::OnBecomeActive: return Counter{&A::onbecomeactivecount, &A::onbecomeactivecount_local, &A::onBecomeActiveValues};
    case States::OnPause: return Counter{&A::pausemenucount, &A::pausemenucount_local, &A::onPauseValues};
    case States::OnMainMenu: return Counter{&A::mainmenucount, &A::mainmenucount_local, &A::onMainMenuValues};
    default: return std::nullopt;
  }
}

bool Delayed(States state) {
  return state != States::OnBecomeActive && state != States::OnMoreGames && state != States::OnRewarded;
}

}  // namespace

void AdController::Awake() {
  instance = this;
  qf::DontDestroyOnLoad(gameObject());
  if (bannerCanvas) bannerCanvas->SetActive(false);
  unityAds = GetComponent<UnityAdListener>();
  fbAds = GetComponent<FacebookAdListener>();
  admobAds = GetComponent<AdmobAdListener>();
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

qf::Routine AdController::LoadSceneAfterASecond() {
  co_await qf::WaitForSeconds{1};
  LoadScene();
}

void AdController::LoadScene() {
  if (!loadNextScene.empty()) {
    loadNextScene.Raise();
    return;
  }
  Log::Error("You might haven't written code for scene loading in PluginCallBackManager like I did in SceneLoadingScript.");
  Log::Error("-> Add SceneLoadingScript Logic in PluginCallBackManager");
}

void AdController::OnApplicationPause(bool paused) {
  if (!paused) oldDate = MonotonicNow();
}

void AdController::Report(const std::string& type) { AnalyticsManager::Instance()->adsServed(type); }

void AdController::ChangeState() {
  using A = AdConstants;
  const States state = A::currentState;
  if (A::adSwitch == 0) return;
  if (state == States::OnRewarded && !isRewardedVideoAvailable()) {
    NoRewardedAdAvailable();
    return;
  }
  A::showAd = true;
  if (state == States::OnGameOver || state == States::OnHalfSummaryMenu) A::adAfterPlay = 0;
  if (Delayed(state) && (MonotonicNow() < oldDate + A::timeToDelayAds || A::adAfterPlay != 0)) {
    Log::Info(A::adAfterPlay == 1 ? "ad after play called" : "ad not served due to time delay");
    return;
  }
  if (auto counter = CounterOf(state)) {
    if (*counter->configured < 1) return;
    ++*counter->local;
    if (*counter->local % *counter->configured == 0) DecideandCallAd(*counter->list);
    return;
  }
  switch (state) {
    case States::OnMoreGames: ShowMoreGames(); break;
    case States::OnHalfSummaryMenu: DecideandCallAd(A::onHalfSummaryMenuValues); break;
    case States::OnRewarded:
      A::isRewardedAd = true;
      DecideandCallAd(A::onRewardedValues);
      break;
    default: break;
  }
}

void AdController::DecideandCallAd(const std::string& value) {
  auto list = AdVocabulary::ParsePriorityList(value);
  for (int code : list.codes) {
    if (!AdConstants::showAd) return;
    ShowAd(code);
  }
  if (AdConstants::showAd && !list.ok())
    Log::Error("ad priority list \"" + value + "\": part \"" + list.badText + "\" is not an ad code; the rest is skipped");
}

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
  if (AdConstants::shouldBannerShowInMatch != 1) return;
  if (bannerAd == 1 && admobAds) admobAds->ShowBannerAd();
  else if (bannerAd == 2 && unityAds) unityAds->showBannerAd();
}

void AdController::HideBannerAd(int bannerAd) {
  if (bannerAd == 2 && unityAds) unityAds->hideBannerAd();
  else if (bannerAd == 1 && admobAds && admobAds->bannerView) admobAds->bannerView->Hide();
}

void AdController::ShowMoreGames() {
  switch (AdConstants::moreGamesPreferenceItem) {
    case 1: qf::Application::OpenURL(AdConstants::developerAccountLink); break;
    case 2: qf::Application::OpenURL(AdConstants::promotedGameLink); break;
    case 3:
      AdConstants::currentState = States::OnGameOver;
      ChangeState();
      break;
    default: break;
  }
}

void AdController::PromptRateMenu() {
  if (AdConstants::shouldDisplayRateMenu()) qf::Resources::Instantiate("NativeAndroidRateDialogMenu");
}

qf::Routine AdController::checkInternetFile(std::function<void(bool)> action) {
  www = qf::WebRequest::Get(connectivityProbeUrl);
  auto request = www;
  qf::WaitUntil finished{[request] { return request->isDone(); }};
  co_await finished;
  action(request->result().ok);
}

void AdController::ResetForLaunch() {
  instance = nullptr;
  loadNextScene.Clear();
  gaveRewardMethod.Clear();
  noRewardedVideoMethod.Clear();
}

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
