#pragma once
// The AdMob adapter of iOS builds: the same kinds of ads as AdmobAdListener, but on the SDK's
// shared reward-based video, with the consent extra on its requests and a static event for
// loaded banners. The dispatcher does not hold it and it does nothing on its own: it acts
// when controls bound to it in a scene call its operations.
#include <memory>

#include "ads/ad_notification.h"
#include "ads/admob_ad_listener.h"
#include "engine/core/component.h"
#include "sdk/admob/admob.h"

class IosAdmobAdListener : public qf::Component {
 public:
  using Sender = AdmobEvents::Sender;
  using LoadedBannerTrue = AdNotification::Listener;
  using LoadedBannerFalse = AdNotification::Listener;

  // Raised on the game loop when the standard or the custom banner has loaded.
  static inline AdNotification OnLoadedBannerTrue;
  // Never raised; kept so that listeners may subscribe to it.
  static inline AdNotification OnLoadedBannerFalse;

  std::shared_ptr<qf::sdk::admob::BannerView> bannerView;        // built on the first show
  std::shared_ptr<qf::sdk::admob::BannerView> customBannerView;  // built on the first show
  std::shared_ptr<qf::sdk::admob::InterstitialAd> interstitialStatic;  // the latest requested
  std::shared_ptr<qf::sdk::admob::InterstitialAd> interstitialVideo;   // the latest requested
  std::shared_ptr<qf::sdk::admob::RewardBasedVideoAd> rewardedAd;  // the SDK's shared object, once taken
  bool isAdmobRewardedAdLoaded = false;  // true after a load succeeded; false after a failure or a show
  qf::sdk::admob::AdPosition adposition = qf::sdk::admob::AdPosition::Top;  // set in the scene
  qf::sdk::admob::AdSize adSize = qf::sdk::admob::AdSize::Banner;
  bool tagForChildDirectedTreatment = false;  // set in the scene; sent only with consent

  qf::sdk::admob::AdRequest CreateAdRequest() const;

  void RequestBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  // A quarter of the screen each way, at its centre.
  void RequestCustomBannerAd();
  void ShowCustomBannerAd();
  void HideCustomBannerAd();

  void RequestStaticAd();
  void ShowStaticAd();
  void RequestVideoAd();
  void ShowVideoAd();

  void RequestAdmobRewardedAd();
  void ShowRewardedAd();

 private:
  void BuildBanner(std::shared_ptr<qf::sdk::admob::BannerView>& banner, qf::sdk::admob::AdSize size,
                   qf::sdk::admob::AdPosition position);
  void RequestFullScreenAd(std::shared_ptr<qf::sdk::admob::InterstitialAd>& ad, const std::string& adUnit);
  void ShowFullScreenAd(std::shared_ptr<qf::sdk::admob::InterstitialAd>& ad, const char* reportedType,
                        void (IosAdmobAdListener::*request)());

  // SDK event handlers; they run on the game loop (AdmobEvents::Attach).
  void Banner_OnAdLoaded(const Sender&);
  void HandleRewardBasedVideoLoaded(const Sender&);
  void HandleRewardBasedVideoFailedToLoad(const Sender&);
  void HandleRewardBasedVideoRewarded(const Sender&);
  void HandleRewardBasedVideoClosed(const Sender&);
  void HandleRewardBasedVideoLeftApplication(const Sender&);
};
