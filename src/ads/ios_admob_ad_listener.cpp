#include "ads/ios_admob_ad_listener.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace admob = qf::sdk::admob;

admob::AdRequest IosAdmobAdListener::CreateAdRequest() const {
  admob::AdRequest::Builder request;
  if (AdConstants::userConsentFunc())
    request.AddExtra("npa", "1").TagForChildDirectedTreatment(tagForChildDirectedTreatment);
  return request.Build();
}

// ---- Banners ---------------------------------------------------------------------------------

void IosAdmobAdListener::RequestBannerAd() {
  adSize = admob::AdSize::Banner;
  BuildBanner(bannerView, adSize, adposition);
}

void IosAdmobAdListener::ShowBannerAd() {
  if (!bannerView) {
    RequestBannerAd();  // the SDK shows it once loaded
    return;
  }
  bannerView->Show();
  AnalyticsManager::Instance()->adsServed("BANNER");
}

void IosAdmobAdListener::HideBannerAd() {
  if (bannerView) bannerView->Hide();
}

void IosAdmobAdListener::RequestCustomBannerAd() {
  qf::Vec2 screen = qf::ui::ScreenSize();
  BuildBanner(customBannerView, {int(screen.x) / 4, int(screen.y) / 4}, admob::AdPosition::Center);
}

void IosAdmobAdListener::ShowCustomBannerAd() {
  if (customBannerView)
    customBannerView->Show();
  else
    RequestCustomBannerAd();
}

void IosAdmobAdListener::HideCustomBannerAd() {
  if (customBannerView) customBannerView->Hide();
}

void IosAdmobAdListener::BuildBanner(std::shared_ptr<admob::BannerView>& banner, admob::AdSize size,
                                     admob::AdPosition position) {
  // The SDK keeps a banner on screen until it is destroyed: one merely dropped could never be
  // hidden again.
  if (banner) banner->Destroy();
  banner = admob::BannerView::Create(AdConstants::admobBanner, size, position);
  banner->LoadAd(CreateAdRequest());
  AdmobEvents::Attach(banner->OnAdLoaded, this, banner, &IosAdmobAdListener::Banner_OnAdLoaded);
}

void IosAdmobAdListener::Banner_OnAdLoaded(const Sender&) { OnLoadedBannerTrue.Raise(); }

// ---- Full-screen ads -------------------------------------------------------------------------

void IosAdmobAdListener::RequestStaticAd() { RequestFullScreenAd(interstitialStatic, AdConstants::admobStatic); }

void IosAdmobAdListener::RequestVideoAd() { RequestFullScreenAd(interstitialVideo, AdConstants::admobVideo); }

void IosAdmobAdListener::RequestFullScreenAd(std::shared_ptr<admob::InterstitialAd>& ad, const std::string& adUnit) {
  // The previous ad is dropped: the SDK keeps it while it is on screen. Its events need nothing.
  ad = admob::InterstitialAd::Create(adUnit);
  ad->LoadAd(CreateAdRequest());
}

void IosAdmobAdListener::ShowStaticAd() {
  ShowFullScreenAd(interstitialStatic, "STATIC", &IosAdmobAdListener::RequestStaticAd);
}

void IosAdmobAdListener::ShowVideoAd() { ShowFullScreenAd(interstitialVideo, "VIDEO", &IosAdmobAdListener::RequestVideoAd); }

void IosAdmobAdListener::ShowFullScreenAd(std::shared_ptr<admob::InterstitialAd>& ad, const char* reportedType,
                                          void (IosAdmobAdListener::*request)()) {
  if (ad && ad->IsLoaded()) {
    ad->Show();
    // Still loaded: refused because another ad holds the screen; nothing was shown.
    if (!ad->IsLoaded()) {
      AnalyticsManager::Instance()->adsServed(reportedType);
      AdConstants::showAd = false;
    }
  }
  (this->*request)();
}

// ---- Rewarded video --------------------------------------------------------------------------

void IosAdmobAdListener::RequestAdmobRewardedAd() {
  // The SDK's object is shared and its events have no unsubscribe: attaching at every request
  // would deliver each event once more per request.
  if (!rewardedAd) {
    rewardedAd = admob::RewardBasedVideoAd::Instance();
    AdmobEvents::Attach(rewardedAd->OnAdLoaded, this, rewardedAd, &IosAdmobAdListener::HandleRewardBasedVideoLoaded);
    AdmobEvents::Attach(rewardedAd->OnAdFailedToLoad, this, rewardedAd,
                        &IosAdmobAdListener::HandleRewardBasedVideoFailedToLoad);
    AdmobEvents::Attach(rewardedAd->OnAdRewarded, this, rewardedAd, &IosAdmobAdListener::HandleRewardBasedVideoRewarded);
    AdmobEvents::Attach(rewardedAd->OnAdClosed, this, rewardedAd, &IosAdmobAdListener::HandleRewardBasedVideoClosed);
    AdmobEvents::Attach(rewardedAd->OnAdLeavingApplication, this, rewardedAd,
                        &IosAdmobAdListener::HandleRewardBasedVideoLeftApplication);
  }
  rewardedAd->LoadAd(CreateAdRequest(), AdConstants::admobRewarded);
}

void IosAdmobAdListener::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) {
    RequestAdmobRewardedAd();
    return;
  }
  rewardedAd->Show();
  // Still loaded: refused because another ad holds the screen; nothing was shown.
  if (rewardedAd->IsLoaded()) return;
  AdConstants::showAd = false;
  isAdmobRewardedAdLoaded = false;
  AnalyticsManager::Instance()->adsServed("REWARDED");
  AdConstants::isRewardedAd = true;
}

// A load's event lands a frame after the load ended, and the video may have been shown in that
// frame; the SDK's own state is the truth by then.
void IosAdmobAdListener::HandleRewardBasedVideoLoaded(const Sender&) { isAdmobRewardedAdLoaded = rewardedAd->IsLoaded(); }

// A failed reload leaves a video that was already loaded in place.
void IosAdmobAdListener::HandleRewardBasedVideoFailedToLoad(const Sender&) {
  isAdmobRewardedAdLoaded = rewardedAd->IsLoaded();
}

void IosAdmobAdListener::HandleRewardBasedVideoRewarded(const Sender&) {
  if (!AdConstants::isRewardedAd) return;
  AdConstants::sawRewardedAd = true;
  AdConstants::isRewardedAd = false;
  qf::Log::Info("admob ad reward given");
  // This adapter can live in a scene without the dispatcher.
  if (AdController::instance) AdController::instance->GaveReward();
}

void IosAdmobAdListener::HandleRewardBasedVideoClosed(const Sender&) { RequestAdmobRewardedAd(); }

void IosAdmobAdListener::HandleRewardBasedVideoLeftApplication(const Sender&) {
  qf::Log::Info("HandleRewardBasedVideoLeftApplication event received");
}

// AdPosition's member names are registered with AdmobAdListener.
QF_REGISTER_TYPE(IosAdmobAdListener) {
  type.field("isAdmobRewardedAdLoaded", &IosAdmobAdListener::isAdmobRewardedAdLoaded);
  type.field("adposition", &IosAdmobAdListener::adposition);
  type.field("tagForChildDirectedTreatment", &IosAdmobAdListener::tagForChildDirectedTreatment);
  type.op("RequestBannerAd", &IosAdmobAdListener::RequestBannerAd);
  type.op("ShowBannerAd", &IosAdmobAdListener::ShowBannerAd);
  type.op("HideBannerAd", &IosAdmobAdListener::HideBannerAd);
  type.op("RequestCustomBannerAd", &IosAdmobAdListener::RequestCustomBannerAd);
  type.op("ShowCustomBannerAd", &IosAdmobAdListener::ShowCustomBannerAd);
  type.op("HideCustomBannerAd", &IosAdmobAdListener::HideCustomBannerAd);
  type.op("RequestStaticAd", &IosAdmobAdListener::RequestStaticAd);
  type.op("ShowStaticAd", &IosAdmobAdListener::ShowStaticAd);
  type.op("RequestVideoAd", &IosAdmobAdListener::RequestVideoAd);
  type.op("ShowVideoAd", &IosAdmobAdListener::ShowVideoAd);
  type.op("RequestAdmobRewardedAd", &IosAdmobAdListener::RequestAdmobRewardedAd);
  type.op("ShowRewardedAd", &IosAdmobAdListener::ShowRewardedAd);
}
