/*
 * Runs the Audience Network side of the ad sandbox, where results reach the game as callbacks on
 * its own loop. Loads and shows give the session closures that hold the ad, and their outcomes
 * pass through Ad::Deliver, which waits for the next tick and then checks that the ad is still
 * alive and registered. The full-screen kinds share Ad::BeginShow and differ in how they answer
 * the UserAction that ends a show. AdView::Show only sets the banner's own state and does not
 * compete for the screen.
 */
#include "sdk/audience/audience.h"

#include <stdexcept>

#include "engine/platform/log.h"
#include "sdk/sandbox/session.h"

namespace qf::sdk::audience {

namespace {

struct RunState {
  bool initialized = false;
};

RunState& State() { return detail::PerRun<RunState>(); }

const char* PositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Custom: return "custom";
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
  }
  return "bottom";
}

}  // namespace

void AudienceNetworkAds::Initialize() {
  if (!detail::OnGameLoop("AudienceNetworkAds.Initialize")) return;
  State().initialized = true;
  detail::CountInitialization(Network::Audience);
}

bool AudienceNetworkAds::IsInitialized() {
  // Off the game loop the answer is false even after Initialize(), so false alone does not prove
  // that initialisation is still to be done.
  return detail::OnGameLoop("AudienceNetworkAds.IsInitialized") && State().initialized;
}

// ---- Ad ----------------------------------------------------------------------------------

Ad::Ad(AdType type, std::string placementId) : type_(type), placementId_(std::move(placementId)) {}

void Ad::Register(GameObject* object) {
  if (!detail::OnGameLoop("audience Register")) return;
  registered_ = object;
  // Stays true once set, even after Register(nullptr). Deliver uses it to tell an ad that was
  // never registered, which gets a warning, from one whose scene object has gone, which is dropped
  // silently.
  everRegistered_ = everRegistered_ || object;
}

void Ad::LoadAd() {
  if (!detail::OnGameLoop("audience LoadAd") || disposed_ || pendingLoad_) return;
  pendingLoad_ = detail::StartLoad(Network::Audience, type_, placementId_, [self = shared_from_this()](LoadOutcome outcome) {
    Ad* ad = self.get();
    ad->pendingLoad_ = 0;
    // A failed reload leaves an ad that is already loaded in place.
    if (outcome == LoadOutcome::Fill) {
      // Set at once, while onLoaded waits for the next tick, so IsValid() can be true before the
      // game has been told.
      ad->loaded_ = true;
      ad->Deliver([ad] { if (ad->onLoaded) ad->onLoaded(); });
    } else {
      ad->Deliver([ad, error = detail::FailureText(outcome)] { if (ad->onError) ad->onError(error); });
    }
  });
}

// Disposing the ad sets the flag first, so callbacks already queued find it at their tick and are
// dropped. Disposed() comes last and runs at most once per object, because a repeated call returns
// at the top.
void Ad::Dispose() {
  if (!detail::OnGameLoop("audience Dispose") || disposed_) return;
  disposed_ = true;
  loaded_ = false;
  detail::Cancel(pendingLoad_);
  pendingLoad_ = 0;
  detail::LeaveScreen(this);
  detail::Count(Network::Audience, type_, placementId_, &Counters::destroyed);
  Disposed();
}

void Ad::Deliver(std::function<void()> callback) {
  // The checks run at the tick, not when the callback is queued, so an ad registered after
  // LoadAd() but before that tick still gets its callback. The captured shared_ptr keeps the ad
  // alive until then, so callbacks may hold a raw pointer to it.
  detail::OnNextTick([self = shared_from_this(), callback = std::move(callback)] {
    if (self->disposed_) return;
    if (!self->registered_ || self->registered_->destroyed()) {
      if (!self->everRegistered_)
        Log::Warning("Audience Network: the ad for placement '" + self->placementId_ +
                     "' is registered with no scene object, so its callbacks go nowhere");
      return;
    }
    callback();
  });
}

// Returns false without touching loaded_, so an ad refused because the screen is taken stays valid
// for another try. Once the screen is obtained the ad is used up, and IsValid() is false until a
// new load fills.
bool Ad::BeginShow(const char* call, std::function<void(UserAction)> ended) {
  if (!detail::OnGameLoop(call) || !IsValid()) return false;
  auto self = shared_from_this();
  auto clicked = [self] { self->Deliver([ad = self.get()] { if (ad->onClicked) ad->onClicked(); }); };
  if (!detail::BeginShow({this, Network::Audience, type_, placementId_, std::move(ended), clicked})) return false;
  loaded_ = false;
  Deliver([this] { if (onImpression) onImpression(); });
  return true;
}

// ---- AdView ------------------------------------------------------------------------------

AdView::AdView(const std::string& placementId, AdSize size) : Ad(AdType::Banner, placementId), size_(size) {}

std::shared_ptr<AdView> AdView::Create(const std::string& placementId, AdSize size) {
  // Thrown before the object exists and before the game-loop check, so a bad id leaves nothing
  // counted or kept.
  if (placementId.empty()) throw std::invalid_argument("Audience Network: a banner needs a placement id");
  std::shared_ptr<AdView> banner(new AdView(placementId, size));
  if (!detail::OnGameLoop("AdView.Create")) return banner;
  detail::Count(Network::Audience, AdType::Banner, placementId, &Counters::created);
  // These closures share ownership of the banner, so it lives on until Disposed() releases it.
  // Clicks go through Deliver and so need a registered scene object like other callbacks.
  detail::KeepBanner({banner.get(), placementId,
                      [banner] {
                        // The height is fixed because BannerHeight50 is the only AdSize; a new
                        // size would have to be reported here.
                        return nlohmann::json{{"network", "audience"},
                                              {"unit", banner->placementId()},
                                              {"position", PositionName(banner->position_)},
                                              {"height", 50},
                                              {"onScreen", banner->isOnScreen()}};
                      },
                      [banner] { return banner->isOnScreen(); },
                      [banner] { banner->Deliver([ad = banner.get()] { if (ad->onClicked) ad->onClicked(); }); }});
  return banner;
}

// A loaded banner stays off screen until this is called. Calling again moves it without a new show
// or impression: Show(Top) then Show(Bottom) ends at Bottom with one of each.
bool AdView::Show(AdPosition position) {
  if (!detail::OnGameLoop("AdView.Show") || !IsValid()) return false;
  bool wasOnScreen = isOnScreen();
  position_ = position;
  shown_ = true;
  if (!wasOnScreen) {
    detail::Count(Network::Audience, AdType::Banner, placementId_, &Counters::shows);
    Deliver([this] { if (onImpression) onImpression(); });
  }
  return true;
}

void AdView::Disposed() { detail::ReleaseBanner(this); }

// ---- Full-screen ad and rewarded video ---------------------------------------------------

InterstitialAd::InterstitialAd(const std::string& placementId) : Ad(AdType::Interstitial, placementId) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& placementId) {
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(placementId));
  if (detail::OnGameLoop("InterstitialAd.Create"))
    detail::Count(Network::Audience, AdType::Interstitial, placementId, &Counters::created);
  return ad;
}

bool InterstitialAd::Show() {
  auto self = std::static_pointer_cast<InterstitialAd>(shared_from_this());
  return BeginShow("InterstitialAd.Show", [self](UserAction action) {
    // This kind has no closed callback, so a show that ends in another way passes without telling
    // the game.
    if (action == UserAction::Fail)
      self->Deliver([ad = self.get()] { if (ad->onError) ad->onError("The ad failed to show."); });
  });
}

RewardedVideoAd::RewardedVideoAd(const std::string& placementId) : Ad(AdType::Rewarded, placementId) {}

std::shared_ptr<RewardedVideoAd> RewardedVideoAd::Create(const std::string& placementId) {
  std::shared_ptr<RewardedVideoAd> ad(new RewardedVideoAd(placementId));
  if (detail::OnGameLoop("RewardedVideoAd.Create"))
    detail::Count(Network::Audience, AdType::Rewarded, placementId, &Counters::created);
  return ad;
}

bool RewardedVideoAd::Show() {
  auto self = std::static_pointer_cast<RewardedVideoAd>(shared_from_this());
  return BeginShow("RewardedVideoAd.Show", [self](UserAction action) {
    RewardedVideoAd* ad = self.get();
    switch (action) {
      case UserAction::Finish:
        // The profile is read when the video finishes, not when it starts, so a change made during
        // the show decides the outcome. Only one of the two validation callbacks is queued, and
        // onClosed follows either.
        if (Sandbox::ProfileFor(ad->placementId()).validation)
          self->Deliver([ad] { if (ad->onRewardValidationSucceeded) ad->onRewardValidationSucceeded(); });
        else
          self->Deliver([ad] { if (ad->onRewardValidationFailed) ad->onRewardValidationFailed(); });
        self->Deliver([ad] { if (ad->onClosed) ad->onClosed(); });
        break;
      case UserAction::Skip:
      case UserAction::Close:
        self->Deliver([ad] { if (ad->onClosed) ad->onClosed(); });
        break;
      case UserAction::Fail:
        self->Deliver([ad] { if (ad->onError) ad->onError("The video failed to play."); });
        break;
      case UserAction::Destroy:
      case UserAction::Stay:
        break;
    }
    // The breaks leave only the switch, so this is queued last after every action. A finished
    // video gives validation, onClosed, then onScreenDestroyed; if the ad was disposed, Deliver
    // drops it.
    self->Deliver([ad] { if (ad->onScreenDestroyed) ad->onScreenDestroyed(); });
  });
}

}  // namespace qf::sdk::audience
