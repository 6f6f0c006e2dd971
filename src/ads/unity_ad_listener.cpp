#include "ads/unity_ad_listener.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace ua = qf::sdk::unityads;
using qf::Log;

void UnityAdListener::Start() {
  if (ua::Advertisement::isSupported() && !ua::Advertisement::isInitialized())
    ua::Advertisement::Initialize(AdConstants::unityAppID, testMode);
}

// A placement that is not ready leaves showAd set, so the dispatcher tries its next code. The
// "{0}" stays in the text as written.
void UnityAdListener::ShowVideoAd() {
  if (!ua::Advertisement::IsReady(AdConstants::unityVideoID)) {
    Log::Warning("Unable to show ad. The ad placement zone {0} is not ready.");
    return;
  }
  ua::Advertisement::Show(AdConstants::unityVideoID);
  AdConstants::showAd = false;
  AnalyticsManager::Instance()->adsServed("VIDEO");
}

// isRewardedAd is the dispatcher's to set, when it starts the rewarded placement.
void UnityAdListener::ShowRewardedVideoAd() {
  if (!ua::Advertisement::IsReady(AdConstants::unityRewardedVideoID)) {
    Log::Warning("unity Unable to show ad. The ad placement zone {0} is not ready.");
    return;
  }
  ua::Advertisement::Show(AdConstants::unityRewardedVideoID, {&UnityAdListener::HandleShowResult});
  AdConstants::showAd = false;
  AnalyticsManager::Instance()->adsServed("REWARDED");
}

// Only a video watched to the end earns the reward; a skipped or failed one leaves the request
// pending.
void UnityAdListener::HandleShowResult(ua::ShowResult result) {
  switch (result) {
    case ua::ShowResult::Failed:
      Log::Info("unity failed");
      Log::Warning("The ad was failed to load.");
      break;
    case ua::ShowResult::Skipped:
      Log::Warning("The ad was skipped before reaching the end.");
      break;
    case ua::ShowResult::Finished:
      if (AdConstants::isRewardedAd) {
        AdConstants::sawRewardedAd = true;
        AdConstants::isRewardedAd = false;
        AdController::instance->GaveReward();
      }
      break;
  }
}

QF_REGISTER_TYPE(UnityAdListener) {
  type.field("testMode", &UnityAdListener::testMode);
  type.op("ShowVideoAd", &UnityAdListener::ShowVideoAd);
  type.op("ShowRewardedVideoAd", &UnityAdListener::ShowRewardedVideoAd);
  type.op("showBannerAd", &UnityAdListener::showBannerAd);
  type.op("hideBannerAd", &UnityAdListener::hideBannerAd);
}
