#include "ads/admob_ad_listener.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace admob = qf::sdk::admob;

void AdmobAdListener::Start() {
  admob::MobileAds::SetiOSAppPauseOnBackground(true);
  admob::MobileAds::Initialize(AdConstants::admobAppID);
  RequestAdmobAds();
}

void AdmobAdListener::RequestAdmobAds() {
  RequestInterstitial();
  RequestAdmobRewardedAd();
  RequestVideoAd();
}

admob::AdRequest AdmobAdListener::CreateAdRequest() const {
  return admob::AdRequest::Builder().TagForChildDirectedTreatment(tagForChildDirectedTreatment).Build();
}

// ---- Full-screen ads -------------------------------------------------------------------------

void AdmobAdListener::RequestInterstitial() { RebuildFullScreenAd(interstitial, AdConstants::admobStatic); }

void AdmobAdListener::RequestVideoAd() { RebuildFullScreenAd(interstitialVideo, AdConstants::admobVideo); }

void AdmobAdListener::RebuildFullScreenAd(std::shared_ptr<admob::InterstitialAd>& ad, const std::string& adUnit) {
  if (ad) ad->Destroy();
  // Its events need nothing: the next show call starts a new load whatever became of this one.
  ad = admob::InterstitialAd::Create(adUnit);
  ad->LoadAd(CreateAdRequest());
}

void AdmobAdListener::ShowStaticAd() { ShowFullScreenAd(interstitial, "STATIC", &AdmobAdListener::RequestInterstitial); }

void AdmobAdListener::ShowVideoAd() { ShowFullScreenAd(interstitialVideo, "VIDEO", &AdmobAdListener::RequestVideoAd); }

void AdmobAdListener::ShowFullScreenAd(std::shared_ptr<admob::InterstitialAd>& ad, const char* reportedType,
                                       void (AdmobAdListener::*rebuild)()) {
  if (ad && ad->IsLoaded()) {
    ad->Show();
    // A shown ad is no longer loaded; one that still is was refused (another ad holds the
    // screen), so the dispatcher must go on to its next code.
    if (!ad->IsLoaded()) {
      AnalyticsManager::Instance()->adsServed(reportedType);
      AdConstants::showAd = false;
      // The SDK keeps the ad while it is on screen; destroying it would take it off at once.
      ad.reset();
    }
  }
  (this->*rebuild)();
}

// ---- Rewarded ad -----------------------------------------------------------------------------

void AdmobAdListener::RequestAdmobRewardedAd() {
  // The previous ad is dropped, not destroyed: it may be on screen, about to earn its reward.
  rewardedAd = admob::RewardedAd::Create(AdConstants::admobRewarded);
  AdmobEvents::Attach(rewardedAd->OnAdLoaded, this, rewardedAd, &AdmobAdListener::HandleRewardedAdLoaded);
  AdmobEvents::Attach(rewardedAd->OnAdFailedToLoad, this, rewardedAd, &AdmobAdListener::HandleRewardedAdFailedToLoad);
  AdmobEvents::Attach(rewardedAd->OnUserEarnedReward, this, rewardedAd, &AdmobAdListener::HandleUserEarnedReward);
  AdmobEvents::Attach(rewardedAd->OnAdClosed, this, rewardedAd, &AdmobAdListener::HandleRewardedAdClosed);
  rewardedAd->LoadAd(CreateAdRequest());
}

void AdmobAdListener::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) {
    RequestAdmobRewardedAd();
    return;
  }
  rewardedAd->Show();
  // Still loaded: refused because another ad holds the screen; nothing was shown.
  if (rewardedAd->IsLoaded()) return;
  AnalyticsManager::Instance()->adsServed("REWARDED");
  isAdmobRewardedAdLoaded = false;
  AdConstants::isRewardedAd = true;
  AdConstants::showAd = false;
}

// A dropped ad still ends its load; only the current ad's load decides the flag, or a late
// result of an older one would claim an ad that is not there (or hide one that is). The event
// lands a frame after the load ended, so the ad may have been shown in between.
void AdmobAdListener::HandleRewardedAdLoaded(const Sender& sender) {
  if (sender != rewardedAd || !rewardedAd->IsLoaded()) return;
  isAdmobRewardedAdLoaded = true;
  qf::Log::Info("Admob R-Video Available");
}

void AdmobAdListener::HandleRewardedAdFailedToLoad(const Sender& sender) {
  if (sender != rewardedAd) return;
  isAdmobRewardedAdLoaded = false;
  qf::Log::Info("Admob R-Video not Available");
}

void AdmobAdListener::HandleRewardedAdClosed(const Sender&) {
  isAdmobRewardedAdLoaded = false;
  RequestAdmobRewardedAd();
}

void AdmobAdListener::HandleUserEarnedReward(const Sender&) {
  // Only a rewarded show of the dispatcher's asks for a reward.
  if (!AdConstants::isRewardedAd) return;
  AdConstants::sawRewardedAd = true;
  AdConstants::isRewardedAd = false;
  qf::Log::Info("admob ad reward given");
  if (AdController::instance) AdController::instance->GaveReward();
}

// ---- Banners ---------------------------------------------------------------------------------

void AdmobAdListener::ShowBannerAd() {
  adSize = admob::AdSize::Banner;
  BuildBanner(bannerView, adSize);
}

// Hiding keeps the banner; the next ShowBannerAd() replaces it.
void AdmobAdListener::HideBannerAd() {
  if (bannerView) bannerView->Hide();
}

void AdmobAdListener::RequestCustomBannerAd() {
  qf::Vec2 screen = qf::ui::ScreenSize();
  BuildBanner(customBannerView, {int(screen.x) / 4, int(screen.y) / 4});
}

void AdmobAdListener::HideCustomBannerAd() {
  if (customBannerView) customBannerView->Hide();
}

void AdmobAdListener::BuildBanner(std::shared_ptr<admob::BannerView>& banner, admob::AdSize size) {
  if (banner) banner->Destroy();
  banner = admob::BannerView::Create(AdConstants::admobBanner, size, adposition);
  // The SDK puts the banner on screen once it has loaded; only its opening is reported.
  AdmobEvents::Attach(banner->OnAdOpening, this, banner, &AdmobAdListener::HandleAdOpened);
  banner->LoadAd(CreateAdRequest());
}

void AdmobAdListener::HandleAdOpened(const Sender&) { AnalyticsManager::Instance()->adsServed("BANNER"); }

QF_REGISTER_TYPE(AdmobAdListener) {
  qf::RegisterEnum<admob::AdPosition>({{"Top", admob::AdPosition::Top},
                                       {"Bottom", admob::AdPosition::Bottom},
                                       {"TopLeft", admob::AdPosition::TopLeft},
                                       {"TopRight", admob::AdPosition::TopRight},
                                       {"BottomLeft", admob::AdPosition::BottomLeft},
                                       {"BottomRight", admob::AdPosition::BottomRight},
                                       {"Center", admob::AdPosition::Center}});
  type.field("adposition", &AdmobAdListener::adposition);
  type.field("isAdmobRewardedAdLoaded", &AdmobAdListener::isAdmobRewardedAdLoaded);
  type.field("tagForChildDirectedTreatment", &AdmobAdListener::tagForChildDirectedTreatment);
  type.op("RequestAdmobAds", &AdmobAdListener::RequestAdmobAds);
  type.op("RequestInterstitial", &AdmobAdListener::RequestInterstitial);
  type.op("RequestVideoAd", &AdmobAdListener::RequestVideoAd);
  type.op("RequestAdmobRewardedAd", &AdmobAdListener::RequestAdmobRewardedAd);
  type.op("ShowStaticAd", &AdmobAdListener::ShowStaticAd);
  type.op("ShowVideoAd", &AdmobAdListener::ShowVideoAd);
  type.op("ShowRewardedAd", &AdmobAdListener::ShowRewardedAd);
  type.op("ShowBannerAd", &AdmobAdListener::ShowBannerAd);
  type.op("HideBannerAd", &AdmobAdListener::HideBannerAd);
  type.op("RequestCustomBannerAd", &AdmobAdListener::RequestCustomBannerAd);
  type.op("HideCustomBannerAd", &AdmobAdListener::HideCustomBannerAd);
}
