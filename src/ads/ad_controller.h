#pragma once
// The ad dispatcher: at each placement of the game it applies the run-wide switch, the delay
// since the last return from a pause, the per-placement counters and the rewarded check, then
// walks the placement's priority list of ad codes until an adapter or house ad shows an ad.
// It lives on the persistent object created from the resource "AdController", tagged "UI",
// beside the three network adapters.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_decision.h"
#include "ads/ad_notification.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/net/web_request.h"

class UnityAdListener;
class AdmobAdListener;
class FacebookAdListener;
namespace qf {
class GameObject;
}

class AdController : public qf::Component {
 public:
  static inline AdController* instance = nullptr;  // set at creation, never cleared
  // The dispatcher on the object tagged "UI", looked up now; null while there is none (a scene
  // run without the boot scene).
  static AdController* OnTaggedObject();

  // A placement request from the game: notes `placement` as the current placement and asks a
  // dispatcher to decide. The game's callers differ in which dispatcher they ask (the one on
  // the tagged object now, or the first one created) and in whether the placement is noted
  // when there is none; each names its way. Returns the dispatcher asked, null for none.
  enum class Asking { TaggedDispatcher, FirstDispatcher };
  enum class WithoutDispatcher { NotePlacement, ChangeNothing };
  static AdController* RequestPlacement(AdConstants::States placement, Asking asking, WithoutDispatcher without);

  bool interstitialAdLoaded = false, videoAdLoaded = false, rewardedAdLoaded = false;  // unused
  // When the app last came back from a pause, on the monotonic clock (unscaled game time), so
  // a change of the device's clock cannot hold ads back; before the first return, never.
  double oldDate = -std::numeric_limits<double>::infinity();
  qf::Ref<UnityAdListener> unityAds;
  qf::Ref<AdmobAdListener> admobAds;
  qf::Ref<FacebookAdListener> fbAds;
  qf::Ref<qf::GameObject> bannerCanvas;
  qf::Ref<qf::GameObject> bannerType;  // unused
  std::shared_ptr<qf::WebRequest> www;
  std::string url;  // unused
  // The page the connectivity probe asks for; the shipped resource sets it. Empty probes nothing
  // and counts as offline.
  std::string connectivityProbeUrl;

  static inline AdNotification loadNextScene;
  static inline AdNotification gaveRewardMethod;
  static inline AdNotification noRewardedVideoMethod;

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  void ChangeState();
  void ShowAd(int value);
  void DecideandCallAd(const std::string& value);
  void DecideAd(const std::string& value) { DecideandCallAd(value); }
  bool isRewardedVideoAvailable();
  void NoRewardedAdAvailable();
  void GaveReward();
  void ShowBannerAd(int bannerAd);
  void HideBannerAd(int bannerAd);
  void ShowAdaptiveBannerAd() {}
  void HideAdaptiveBannerAd() {}
  void showNativeBannerAd() {}
  void hideNativeBannerAd() {}
  void ShowMoreGames();
  void MoreGames() { ShowMoreGames(); }
  void PromptRateMenu();
  void LoadScene();
  qf::Routine checkInternetFile(std::function<void(bool)> action);
  void backButtonClicked() {}

  // Back to a launch with no dispatcher (tests).
  static void ResetForLaunch();

 private:
  qf::Routine LoadSceneAfterASecond();
  void Report(const std::string& type);
  // The rules of ChangeState, written down in `decision` as they are applied.
  void Decide(AdDecision& decision);
  // ShowAd, with what the code found and did.
  AdDecision::Try Try(int code);

  AdDecision* decision_ = nullptr;  // the request being decided, while ChangeState runs
  std::vector<AdDecision> followers_;  // requests made while deciding another, kept after it
};
