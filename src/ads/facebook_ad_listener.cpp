#include "ads/facebook_ad_listener.h"

#include <exception>
#include <string>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace an = qf::sdk::audience;
using qf::Log;

void FacebookAdListener::Awake() {
  an::AudienceNetworkAds::Initialize();
  LoadStaticAd();
}

void FacebookAdListener::Start() { LoadRewardedVideo(); }

void FacebookAdListener::LoadStaticAd() {
  // The previous object is dropped, not disposed: the SDK still finishes its pending load.
  interstitialAd = an::InterstitialAd::Create(AdConstants::fbInterstitial);
  interstitialAd->Register(gameObject());
  interstitialAd->onLoaded = [this] {
    Log::Info("Fb Interstitial ad loaded.");
    isLoaded = true;
  };
  interstitialAd->onError = [](const std::string& error) {
    Log::Info("Fb Interstitial ad failed to load with error: " + error);
  };
  interstitialAd->onImpression = [] { Log::Info("Fb Interstitial ad logged impression."); };
  interstitialAd->onClicked = [] { Log::Info("Fb Interstitial ad clicked."); };
  interstitialAd->LoadAd();
}

void FacebookAdListener::ShowStaticAd() {
  // isLoaded may come from an object dropped before its load ended, while the current one is
  // still loading; only an ad the SDK actually put on screen counts as shown.
  if (isLoaded && interstitialAd->Show()) {
    AnalyticsManager::Instance()->adsServed("INTERSTITIAL");
    isLoaded = false;
    AdConstants::showAd = false;
  }
  LoadStaticAd();
}

void FacebookAdListener::LoadRewardedVideo() {
  if (state == RewardedAdState::LOADING || state == RewardedAdState::LOADED) return;
  state = RewardedAdState::LOADING;
  rewardedVideoAd = an::RewardedVideoAd::Create(AdConstants::fbRewardedID);
  rewardedVideoAd->Register(gameObject());
  rewardedVideoAd->onLoaded = [this] {
    state = RewardedAdState::LOADED;
    didClose = false;
    isRewardedLoaded = true;
  };
  rewardedVideoAd->onError = [this](const std::string&) { state = RewardedAdState::FAILED; };
  // Impressions, clicks and a passed reward validation need nothing.
  rewardedVideoAd->onRewardValidationFailed = [this] { state = RewardedAdState::FAILED; };
  rewardedVideoAd->onClosed = [this] { RewardedVideoClosed(); };
  // Android may take the screen away without a close; that ends the video without a reward.
  rewardedVideoAd->onScreenDestroyed = [this] {
    if (!didClose) state = RewardedAdState::SHOWN;
  };
  rewardedVideoAd->LoadAd();
}

void FacebookAdListener::ShowRewardedVideo() {
  if (!isRewardedLoaded) {
    LoadRewardedVideo();
    return;
  }
  // Refused while another ad holds the screen: the video stays loaded and the dispatcher goes
  // on to its next code.
  if (!rewardedVideoAd->Show()) return;
  isRewardedLoaded = false;
  AdConstants::isRewardedAd = true;
  AdConstants::showAd = false;
}

void FacebookAdListener::RewardedVideoClosed() {
  state = RewardedAdState::SHOWN;
  didClose = true;
  // Closing earns the reward, watched to the end or not.
  if (AdConstants::isRewardedAd) {
    AdConstants::sawRewardedAd = true;
    AdConstants::isRewardedAd = false;
    AdController::instance->GaveReward();
    AnalyticsManager::Instance()->adsServed("REWARDED");
  }
  rewardedVideoAd->Dispose();
  LoadRewardedVideo();
}

void FacebookAdListener::ShowBannerAd() {
  if (adView) adView->Dispose();
  try {
    adView = an::AdView::Create(AdConstants::fbBannerID, an::AdSize::BannerHeight50);
    adView->Register(gameObject());
    adView->onLoaded = [this] {
      Log::Info("Banner loaded.");
      adView->Show(adPosition);
    };
    adView->onError = [](const std::string& error) { Log::Info("Banner failed to load with error: " + error); };
    adView->onImpression = [] { Log::Info("Banner logged impression."); };
    adView->onClicked = [] { Log::Info("Banner clicked."); };
    adView->LoadAd();
  } catch (const std::exception& e) {
    Log::Info(std::string("Exception: ") + e.what());
  }
}

void FacebookAdListener::HideBannerAd() {
  if (adView) adView->Dispose();
}

QF_REGISTER_TYPE(FacebookAdListener) {
  qf::RegisterEnum<FacebookAdListener::RewardedAdState>({
      {"DEFAULT", FacebookAdListener::RewardedAdState::DEFAULT},
      {"LOADING", FacebookAdListener::RewardedAdState::LOADING},
      {"LOADED", FacebookAdListener::RewardedAdState::LOADED},
      {"SHOWN", FacebookAdListener::RewardedAdState::SHOWN},
      {"FAILED", FacebookAdListener::RewardedAdState::FAILED},
      {"NOT_AVAILABLE", FacebookAdListener::RewardedAdState::NOT_AVAILABLE},
  });
  qf::RegisterEnum<an::AdPosition>({
      {"Custom", an::AdPosition::Custom},
      {"Top", an::AdPosition::Top},
      {"Bottom", an::AdPosition::Bottom},
  });
  type.field("isLoaded", &FacebookAdListener::isLoaded);
  type.field("didClose", &FacebookAdListener::didClose);
  type.field("isRewardedLoaded", &FacebookAdListener::isRewardedLoaded);
  type.field("state", &FacebookAdListener::state);
  type.field("adPosition", &FacebookAdListener::adPosition);
  type.op("LoadStaticAd", &FacebookAdListener::LoadStaticAd);
  type.op("ShowStaticAd", &FacebookAdListener::ShowStaticAd);
  type.op("LoadRewardedVideo", &FacebookAdListener::LoadRewardedVideo);
  type.op("ShowRewardedVideo", &FacebookAdListener::ShowRewardedVideo);
  type.op("ShowBannerAd", &FacebookAdListener::ShowBannerAd);
  type.op("HideBannerAd", &FacebookAdListener::HideBannerAd);
}
