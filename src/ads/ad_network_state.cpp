/*
 * Works out an ad's state afresh at each call, from the SDKs and the adapters' own pointers and
 * flags, and keeps no state of its own. One constant table ties a code and a name to a network and
 * a unit, and both lookups search it. NetworkAdState asks the screen first and then lets the row's
 * network choose the adapter to question.
 */
#include "ads/ad_network_state.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "adconfig/ad_vocabulary.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "sdk/sandbox/sandbox.h"
#include "sdk/unityads/unityads.h"

using A = AdConstants;

namespace {

// The unit is a pointer into AdConstants, so a configuration applied later is seen without
// touching the table. The network text must match what NetworkAdState compares; a row with another
// network is treated as Unity's.
const NetworkAd kNetworkAds[] = {
    {AdCode::kAdmobStatic, "admob-static", "admob", "interstitial", &A::admobStatic},
    {AdCode::kAudienceInterstitial, "audience-interstitial", "audience", "interstitial", &A::fbInterstitial},
    {AdCode::kAdmobVideo, "admob-video", "admob", "video", &A::admobVideo},
    {AdCode::kUnityVideo, "unity-video", "unityads", "video", &A::unityVideoID},
    {AdCode::kUnityRewarded, "unity-rewarded", "unityads", "rewarded", &A::unityRewardedVideoID},
    {AdCode::kAdmobRewarded, "admob-rewarded", "admob", "rewarded", &A::admobRewarded},
    {AdCode::kAudienceRewarded, "audience-rewarded", "audience", "rewarded", &A::fbRewardedID},
};

template <class SdkAd>
std::string StateOf(const SdkAd* ad, bool loaded) {
  // The order matters: "failed" is what remains once an ad exists, is not loaded and is not
  // loading.
  if (!ad) return "not requested";
  if (loaded) return "loaded";
  return ad->isLoading() ? "loading" : "failed";
}

bool OnScreen(const NetworkAd& ad) {
  const nlohmann::json screen = qf::sdk::Sandbox::Showing()["fullScreen"];
  return !screen.is_null() && screen.value("network", "") == ad.network && screen.value("unit", "") == *ad.unit;
}

std::string AdmobState(const NetworkAd& ad, const AdmobAdListener& admob) {
  switch (ad.code) {
    // The pointer is tested here because this argument is evaluated before StateOf can look for
    // null.
    case AdCode::kAdmobStatic: return StateOf(admob.interstitial.get(), admob.interstitial && admob.interstitial->IsLoaded());
    case AdCode::kAdmobVideo:
      return StateOf(admob.interstitialVideo.get(), admob.interstitialVideo && admob.interstitialVideo->IsLoaded());
    default: return StateOf(admob.rewardedAd.get(), admob.isAdmobRewardedAdLoaded);
  }
}

std::string AudienceState(const NetworkAd& ad, const FacebookAdListener& audience) {
  if (ad.code == AdCode::kAudienceInterstitial) return StateOf(audience.interstitialAd.get(), audience.isLoaded);
  return StateOf(audience.rewardedVideoAd.get(), audience.isRewardedLoaded);
}

// Unity Ads keeps its placements loading on its own once it has started.
std::string UnityState(const NetworkAd& ad) {
  namespace ua = qf::sdk::unityads;
  if (!ua::Advertisement::isInitialized()) return "not requested";
  return ua::Advertisement::IsReady(*ad.unit) ? "loaded" : "loading";
}

}  // namespace

std::span<const NetworkAd> NetworkAds() { return kNetworkAds; }

const NetworkAd* FindNetworkAd(int code) {
  for (const NetworkAd& ad : kNetworkAds)
    if (ad.code == code) return &ad;
  return nullptr;
}

// Codes are compared as text: "5" and "admob-video" find the same row, while "05" finds none.
const NetworkAd* FindNetworkAd(const std::string& codeOrName) {
  for (const NetworkAd& ad : kNetworkAds)
    if (codeOrName == ad.name || codeOrName == std::to_string(ad.code)) return &ad;
  return nullptr;
}

std::string NetworkAdState(const NetworkAd& ad, const AdController& dispatcher) {
  // Asked before the adapters, since an ad on screen no longer counts as loaded and the AdMob
  // adapter may already hold its successor.
  if (OnScreen(ad)) return "on screen";
  const std::string network = ad.network;
  if (network == "admob") return dispatcher.admobAds ? AdmobState(ad, *dispatcher.admobAds) : "no adapter";
  if (network == "audience") return dispatcher.fbAds ? AudienceState(ad, *dispatcher.fbAds) : "no adapter";
  return dispatcher.unityAds ? UnityState(ad) : "no adapter";
}
