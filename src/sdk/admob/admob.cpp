/*
 * Runs the AdMob side of the ad sandbox: calls that change state first ask detail::OnGameLoop,
 * then update the ad object, the counters and the shared session. A load goes through
 * Ad::StartLoad, whose callback lets LoadEnded update the state before it queues the event. A
 * full-screen show goes through FullScreenAd::Show, which gives the session closures leading to
 * Ended and Clicked. State moves on the game loop while events go through OnSdkThread, so a
 * handler can run after the state has changed again.
 */
#include "sdk/admob/admob.h"

#include "sdk/sandbox/session.h"

namespace qf::sdk::admob {

namespace {

// The video slot stays empty until RewardBasedVideoAd::Instance() is first called on the game
// loop, and later calls get the same object.
struct RunState {
  std::string appId;
  bool pauseOnBackground = false;
  std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo;
};

RunState& State() { return detail::PerRun<RunState>(); }

// The table follows the numeric order of AdPosition, so both must change together: Center is 6 and
// picks the last entry. A value outside 0 to 6 falls back to "Top".
const char* PositionName(AdPosition position) {
  static const char* names[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
  int i = int(position);
  return i >= 0 && i < 7 ? names[i] : "Top";
}

// Takes ownership of `raw`, which each caller makes itself because the constructors are not
// public. Holding it in a shared_ptr is also what makes shared_from_this() work in later loads and
// shows. Off the game loop the object is still returned, only not counted.
template <class T>
std::shared_ptr<T> Created(T* raw, AdType type, const std::string& unit, const char* call) {
  std::shared_ptr<T> ad(raw);
  if (detail::OnGameLoop(call)) detail::Count(Network::AdMob, type, unit, &Counters::created);
  return ad;
}

}  // namespace

const AdSize AdSize::Banner{320, 50};

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  if (detail::OnGameLoop("MobileAds.SetiOSAppPauseOnBackground")) State().pauseOnBackground = pause;
}

void MobileAds::Initialize(const std::string& appId) {
  if (!detail::OnGameLoop("MobileAds.Initialize")) return;
  State().appId = appId;
  detail::CountInitialization(Network::AdMob);
}

// ---- Ad ----------------------------------------------------------------------------------

Ad::Ad(AdType type, std::string adUnitId) : type_(type), adUnitId_(std::move(adUnitId)) {}

// The request is remembered before the in-flight test, so lastRequest() can be newer than the one
// that started the load. With request A loading and B arriving, there is one load and one final
// event, and lastRequest() gives B.
void Ad::StartLoad(const AdRequest& request, const char* call) {
  if (!detail::OnGameLoop(call) || destroyed_) return;
  lastRequest_ = request;
  if (pendingLoad_) return;
  pendingLoad_ = detail::StartLoad(Network::AdMob, type_, adUnitId_, [self = shared_from_this()](LoadOutcome outcome) {
    // Cleared before the event is queued, so a load asked for in answer to that event is not
    // turned away as already in flight.
    self->pendingLoad_ = 0;
    bool filled = outcome == LoadOutcome::Fill;
    self->LoadEnded(filled);
    // The raw pointer stays valid in the queued lambdas because OnSdkThread stores a shared_ptr to
    // the same object beside them.
    Ad* ad = self.get();
    if (filled)
      self->OnSdkThread([ad] { ad->OnAdLoaded.Raise(); });
    else
      self->OnSdkThread([ad, error = AdError{detail::FailureText(outcome)}] { ad->OnAdFailedToLoad.Raise(error); });
  });
}

void Ad::OnSdkThread(std::function<void()> raise) {
  detail::RaiseOnSdkThread([self = shared_from_this(), raise = std::move(raise)] {
    // Tested when the event's turn comes, not when it was queued, so a Destroy() in between drops
    // it. This read happens away from the game loop, which is why destroyed_ is atomic.
    if (!self->destroyed_) raise();
  });
}

bool Ad::MarkDestroyed(const char* call) {
  if (!detail::OnGameLoop(call) || destroyed_) return false;
  // The flag goes up first, so events still waiting are dropped from here on. It also makes a
  // second call return false above, so one object adds at most one to the destroyed counter.
  destroyed_ = true;
  loaded_ = false;
  detail::Cancel(pendingLoad_);
  pendingLoad_ = 0;
  detail::LeaveScreen(this);
  detail::Count(Network::AdMob, type_, adUnitId_, &Counters::destroyed);
  return true;
}

// ---- BannerView --------------------------------------------------------------------------

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position)
    : Ad(AdType::Banner, adUnitId), size_(size), position_(position) {}

// The closures given to the session hold the banner, which keeps it alive until Destroy() releases
// it, even if the game drops its own pointer. A banner made off the game loop is returned but
// neither counted nor kept.
std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size, AdPosition position) {
  std::shared_ptr<BannerView> banner(new BannerView(adUnitId, size, position));
  if (!detail::OnGameLoop("BannerView.Create")) return banner;
  detail::Count(Network::AdMob, AdType::Banner, adUnitId, &Counters::created);
  detail::KeepBanner({banner.get(), adUnitId,
                        [banner] {
                          // Built each time the session asks, so it reports the visibility of that
                          // moment and not that of creation.
                          return nlohmann::json{{"network", "admob"},
                                                {"unit", banner->adUnitId()},
                                                {"position", PositionName(banner->position_)},
                                                {"width", banner->size_.width},
                                                {"height", banner->size_.height},
                                                {"onScreen", banner->isOnScreen()}};
                        },
                        [banner] { return banner->isOnScreen(); }, [banner] { banner->Click(); }});
  return banner;
}

void BannerView::LoadAd(const AdRequest& request) { StartLoad(request, "BannerView.LoadAd"); }

void BannerView::LoadEnded(bool filled) {
  // A banner whose reload fails keeps showing the ad it had.
  bool wasOnScreen = isOnScreen();
  if (filled) loaded_ = true;
  // A show is counted only when the banner goes from off screen to on screen. A banner hidden
  // before its load ends counts nothing here, then one at Show(); a reload while it is visible
  // adds none.
  if (!wasOnScreen && isOnScreen()) detail::Count(Network::AdMob, type_, adUnitId_, &Counters::shows);
}

// Works before a load has ended too: visible_ is kept, and LoadEnded counts the show once there is
// an ad to see.
void BannerView::SetVisible(bool visible) {
  bool wasOnScreen = isOnScreen();
  visible_ = visible;
  if (!wasOnScreen && isOnScreen()) detail::Count(Network::AdMob, type_, adUnitId_, &Counters::shows);
}

void BannerView::Show() {
  if (detail::OnGameLoop("BannerView.Show") && !isDestroyed()) SetVisible(true);
}

void BannerView::Hide() {
  if (detail::OnGameLoop("BannerView.Hide") && !isDestroyed()) SetVisible(false);
}

void BannerView::Destroy() {
  // The session lets go of the banner only when this call really destroyed it, not on a repeated
  // or refused call.
  if (MarkDestroyed("BannerView.Destroy")) detail::ReleaseBanner(this);
}

void BannerView::Click() {
  // The user opens the banner's ad, which leaves the game, and comes back.
  OnSdkThread([this] { OnAdOpening.Raise(); });
  // Each event is queued on its own and checks for destruction on its own, so a Destroy() after
  // the first one drops the rest.
  OnSdkThread([this] { OnAdLeavingApplication.Raise(); });
  OnSdkThread([this] { OnAdClosed.Raise(); });
}

// ---- Full-screen ads ---------------------------------------------------------------------

void FullScreenAd::Show() {
  if (!detail::OnGameLoop("admob full-screen Show") || isDestroyed()) return;
  if (!loaded_) {
    ShowRefused("The ad is not ready.");
    return;
  }
  // The closures hold this pointer so that the ad outlives the game's own reference while it is on
  // screen. The cast is needed because shared_from_this() gives an Ad, which has no Ended or
  // Clicked.
  auto self = std::static_pointer_cast<FullScreenAd>(shared_from_this());
  bool shown = detail::BeginShow({this, Network::AdMob, type_, adUnitId_,
                                  [self](UserAction action) { self->Ended(action); },
                                  [self] { self->Clicked(); }});
  if (!shown) {
    ShowRefused("Another ad is on screen.");
    return;
  }
  // One load pays for one show. The flag is cleared only after the screen was obtained, so a show
  // refused because another ad is up leaves this ad loaded for a later try.
  loaded_ = false;
  Opened();
}

InterstitialAd::InterstitialAd(const std::string& adUnitId) : FullScreenAd(AdType::Interstitial, adUnitId) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& adUnitId) {
  return Created(new InterstitialAd(adUnitId), AdType::Interstitial, adUnitId, "InterstitialAd.Create");
}

void InterstitialAd::Destroy() { MarkDestroyed("InterstitialAd.Destroy"); }

void InterstitialAd::Opened() { OnSdkThread([this] { OnAdOpening.Raise(); }); }

void InterstitialAd::Ended(UserAction action) {
  // A full-screen ad only knows that its screen closed; a destroyed screen says nothing.
  if (action != UserAction::Destroy && action != UserAction::Stay) OnSdkThread([this] { OnAdClosed.Raise(); });
}

void InterstitialAd::Clicked() { OnSdkThread([this] { OnAdLeavingApplication.Raise(); }); }

RewardedAd::RewardedAd(const std::string& adUnitId) : FullScreenAd(AdType::Rewarded, adUnitId) {}

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
  return Created(new RewardedAd(adUnitId), AdType::Rewarded, adUnitId, "RewardedAd.Create");
}

void RewardedAd::Destroy() { MarkDestroyed("RewardedAd.Destroy"); }

void RewardedAd::Opened() { OnSdkThread([this] { OnAdOpening.Raise(); }); }

// The reward is queued before the close, so a close handler can tell whether one was earned. Fail
// raises OnAdFailedToShow and no OnAdClosed, although OnAdOpening was queued earlier, so a
// listener must take either event as the end of the show.
void RewardedAd::Ended(UserAction action) {
  switch (action) {
    case UserAction::Finish:
      OnSdkThread([this] { OnUserEarnedReward.Raise(); });
      OnSdkThread([this] { OnAdClosed.Raise(); });
      break;
    case UserAction::Skip:
    case UserAction::Close:
      OnSdkThread([this] { OnAdClosed.Raise(); });
      break;
    case UserAction::Fail:
      ShowRefused("The video failed to play.");
      break;
    case UserAction::Destroy:
    case UserAction::Stay:
      break;
  }
}

void RewardedAd::ShowRefused(const std::string& why) {
  // The text is copied into the AdError because `why` may be gone by the time the event is raised.
  OnSdkThread([this, error = AdError{why}] { OnAdFailedToShow.Raise(error); });
}

RewardBasedVideoAd::RewardBasedVideoAd() : FullScreenAd(AdType::RewardBasedVideo, "") {}

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
  if (!detail::OnGameLoop("RewardBasedVideoAd.Instance")) return nullptr;
  // A reference to the slot, so that the assignment below stores the new object for the whole run.
  // Off the game loop the result is null, which callers must check.
  auto& shared = State().rewardBasedVideo;
  if (!shared)
    shared = Created(new RewardBasedVideoAd(), AdType::RewardBasedVideo, "", "RewardBasedVideoAd.Instance");
  return shared;
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  if (!detail::OnGameLoop("RewardBasedVideoAd.LoadAd")) return;
  // The unit changes only while no load is in flight, since a running load belongs to the unit it
  // began with. If unit A is loading and B is asked for, adUnitId_ stays A and the request joins
  // A's load.
  if (!loading()) adUnitId_ = adUnitId;
  StartLoad(request, "RewardBasedVideoAd.LoadAd");
}

void RewardBasedVideoAd::Opened() {
  OnSdkThread([this] { OnAdOpening.Raise(); });
  OnSdkThread([this] { OnAdStarted.Raise(); });
}

// Unlike RewardedAd, a Fail here also ends in OnAdClosed. A close with no reward before it
// therefore covers a skipped, closed or failed video.
void RewardBasedVideoAd::Ended(UserAction action) {
  if (action == UserAction::Destroy || action == UserAction::Stay) return;
  if (action == UserAction::Finish) OnSdkThread([this] { OnAdRewarded.Raise(); });
  OnSdkThread([this] { OnAdClosed.Raise(); });
}

void RewardBasedVideoAd::Clicked() { OnSdkThread([this] { OnAdLeavingApplication.Raise(); }); }

// ---- Sandbox -----------------------------------------------------------------------------

void Sandbox::Flush() { detail::FlushSdkThread(); }

std::string Sandbox::appId() { return State().appId; }

bool Sandbox::iOSAppPauseOnBackground() { return State().pauseOnBackground; }

}  // namespace qf::sdk::admob
