#pragma once
// The dispatcher's link to AdMob on Android: initialises the SDK, keeps a static and a video
// full-screen ad and a rewarded ad loading ahead of need, builds banners on demand, reports
// what it shows to analytics and turns the SDK's reward event into the dispatcher's reward.
// It never decides whether an ad is shown; the dispatcher calls it by ad and banner code.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/platform/main_thread.h"
#include "sdk/admob/admob.h"

namespace AdmobEvents {

using Sender = std::shared_ptr<qf::sdk::admob::Ad>;

// AdMob raises its events on a thread of its own, while the handlers change flags and game
// state that the game loop reads without locks. So every event is posted to the game loop:
// its handler runs at the next frame, with the ad that raised it, and not at all once the
// adapter is gone. The subscription holds the ad weakly, as the ad holds the subscription.
template <class Adapter, class... Args>
void Attach(qf::sdk::admob::Event<Args...>& event, Adapter* adapter, const Sender& sender,
            void (Adapter::*handler)(const Sender&)) {
  event += [self = qf::Ref<Adapter>(adapter), handler, weak = std::weak_ptr<qf::sdk::admob::Ad>(sender)](auto&&...) {
    qf::MainThread::Post([self, handler, sender = weak.lock()] {
      if (Adapter* adapter = self.get()) (adapter->*handler)(sender);
    });
  };
}

}  // namespace AdmobEvents

class AdmobAdListener : public qf::Component {
 public:
  using Sender = AdmobEvents::Sender;

  std::shared_ptr<qf::sdk::admob::BannerView> bannerView;        // replaced on every ShowBannerAd()
  std::shared_ptr<qf::sdk::admob::BannerView> customBannerView;  // replaced on every RequestCustomBannerAd()
  std::shared_ptr<qf::sdk::admob::InterstitialAd> interstitial;       // AdConstants::admobStatic
  std::shared_ptr<qf::sdk::admob::InterstitialAd> interstitialVideo;  // AdConstants::admobVideo
  std::shared_ptr<qf::sdk::admob::RewardedAd> rewardedAd;             // AdConstants::admobRewarded
  qf::sdk::admob::AdPosition adposition = qf::sdk::admob::AdPosition::Top;  // set in the scene
  qf::sdk::admob::AdSize adSize = qf::sdk::admob::AdSize::Banner;
  // True while a rewarded ad is loaded and not yet shown; the dispatcher's availability check.
  bool isAdmobRewardedAdLoaded = false;
  bool tagForChildDirectedTreatment = false;  // set in the scene

  void Start() override;

  void RequestAdmobAds();
  void RequestInterstitial();
  void RequestVideoAd();
  void RequestAdmobRewardedAd();
  qf::sdk::admob::AdRequest CreateAdRequest() const;

  // Each clears AdConstants::showAd only when it showed an ad, so the dispatcher tries the next
  // code otherwise.
  void ShowStaticAd();
  void ShowVideoAd();
  void ShowRewardedAd();

  void ShowBannerAd();
  void HideBannerAd();
  // A quarter of the screen each way; for controls bound in a scene.
  void RequestCustomBannerAd();
  void HideCustomBannerAd();

 private:
  void RebuildFullScreenAd(std::shared_ptr<qf::sdk::admob::InterstitialAd>& ad, const std::string& adUnit);
  void ShowFullScreenAd(std::shared_ptr<qf::sdk::admob::InterstitialAd>& ad, const char* reportedType,
                        void (AdmobAdListener::*rebuild)());
  void BuildBanner(std::shared_ptr<qf::sdk::admob::BannerView>& banner, qf::sdk::admob::AdSize size);

  // SDK event handlers; they run on the game loop (AdmobEvents::Attach).
  void HandleAdOpened(const Sender&);
  void HandleRewardedAdLoaded(const Sender& sender);
  void HandleRewardedAdFailedToLoad(const Sender& sender);
  void HandleRewardedAdClosed(const Sender&);
  void HandleUserEarnedReward(const Sender&);
};
