// The Android AdMob adapter against the sandbox SDK: start-up, full-screen shows and their
// rebuilds, the rewarded cycle and its reward handshake with the dispatcher, banners, and the
// move of the SDK's events from its own thread onto the game loop.
#include "ads/admob_ad_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"
#include "support/test_support.h"

namespace {

namespace am = qf::sdk::admob;
using qf::Log;
using qf::sdk::AdType;
using qf::sdk::LoadOutcome;
using qf::sdk::Network;
using qf::sdk::Sandbox;
using qf::sdk::UserAction;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kFrame = 1.0 / 60.0;

class AdmobAdapterTest : public ::testing::Test {
 protected:
  AdmobAdapterTest() {
    qf::test::ResetLaunchState();
    Log::SetEcho(false);
    Log::Clear();
    qf::Prefs::Open("");
    qf::MainThread::Drain();  // what earlier tests left is for objects long gone
    qf::Analytics::TakeNew();
    AdController::gaveRewardMethod.Add(this, [this] {
      rewards.push_back({AdConstants::sawRewardedAd, AdConstants::isRewardedAd, std::this_thread::get_id()});
    });
  }
  ~AdmobAdapterTest() override {
    AdController::gaveRewardMethod.Remove(this);
    qf::ui::SetScreenSize({0, 0});
    Sandbox::Reset();
  }

  // The dispatcher's object as the boot loader creates it; `withDispatcher` false leaves the
  // adapter alone, as if AdController::instance did not exist.
  AdmobAdListener* CreateAdapter(bool withDispatcher = true) {
    object = world.CreateObject("AdController");
    if (withDispatcher) {
      object->AddComponent<UnityAdListener>();
      object->AddComponent<FacebookAdListener>();
    }
    auto* adapter = object->AddComponent<AdmobAdListener>();
    if (withDispatcher) object->AddComponent<AdController>();
    return adapter;
  }
  // Start: initialises the SDK and requests the three full-screen ads.
  AdmobAdListener* StartAdapter(bool withDispatcher = true) {
    AdmobAdListener* adapter = CreateAdapter(withDispatcher);
    Frame();
    return adapter;
  }

  void Frame() { world.Frame(kFrame); }
  // Runs `seconds` of frames, lets the SDK's thread raise what came due, then runs the frame
  // that hands those events to the adapter.
  void Settle(double seconds = 0) {
    if (seconds > 0) world.Advance(seconds);
    am::Sandbox::Flush();
    Frame();
  }
  // Runs frames until the ad's load has ended on the SDK's side, and stops there: its event is
  // raised but not yet on the game loop.
  void FramesUntilLoaded(const am::FullScreenAd& ad) {
    for (int i = 0; i < 600 && !ad.IsLoaded(); ++i) Frame();
    ASSERT_TRUE(ad.IsLoaded());
    am::Sandbox::Flush();
  }

  // The types of the "Ads-Analysis" events sent since the last call.
  static std::vector<std::string> Served() {
    std::vector<std::string> types;
    for (auto& event : qf::Analytics::TakeNew())
      if (event.name == "Ads-Analysis") types.push_back(std::get<std::string>(event.params.at(0).value));
    return types;
  }
  static bool Logged(const std::string& text) {
    for (auto& line : Log::Lines())
      if (line.text == text) return true;
    return false;
  }
  static int CountLogged(const std::string& text) {
    int n = 0;
    for (auto& line : Log::Lines()) n += line.text == text;
    return n;
  }

  struct Reward {
    bool sawRewardedAd, isRewardedAd;  // as the listeners of gaveRewardMethod see them
    std::thread::id thread;
  };
  std::vector<Reward> rewards;

  qf::test::TempDataFolder data_;
  qf::World world;
  qf::GameObject* object = nullptr;
};

TEST_F(AdmobAdapterTest, StartInitialisesTheSdkAndPreloadsEachFullScreenAdWithTheSceneTag) {
  AdConstants::admobAppID = "ca-app-pub-1111111111111111~2222222222";
  AdmobAdListener* admob = CreateAdapter();
  admob->tagForChildDirectedTreatment = true;  // as the scene sets it
  Frame();

  EXPECT_EQ(am::Sandbox::appId(), "ca-app-pub-1111111111111111~2222222222");
  EXPECT_TRUE(am::Sandbox::iOSAppPauseOnBackground());
  EXPECT_EQ(Sandbox::Initializations(Network::AdMob), 1);
  for (const std::string* unit : {&AdConstants::admobStatic, &AdConstants::admobVideo, &AdConstants::admobRewarded})
    EXPECT_EQ(Sandbox::ForUnit(*unit).loads, 1) << *unit;
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created, 0);
  for (const am::Ad* ad : std::initializer_list<const am::Ad*>{admob->interstitial.get(), admob->interstitialVideo.get(),
                                                               admob->rewardedAd.get()}) {
    ASSERT_TRUE(ad->lastRequest());
    EXPECT_EQ(ad->lastRequest()->tagForChildDirectedTreatment(), true);
    EXPECT_THAT(ad->lastRequest()->extras(), IsEmpty());
  }
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
}

// ---- Full-screen ads ---------------------------------------------------------------------------

struct FullScreenCase {
  const char* name;
  void (AdmobAdListener::*show)();
  std::shared_ptr<am::InterstitialAd> AdmobAdListener::*field;
  std::string* unit;
  const char* reported;
  bool loaded;  // the ad has loaded when the dispatcher asks
};
void PrintTo(const FullScreenCase& c, std::ostream* out) { *out << c.name; }


class AdmobFullScreenTest : public AdmobAdapterTest, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(AdmobFullScreenTest, ShowsOnlyALoadedAdThenRequestsAFreshOneFromTheCurrentUnit) {
  const FullScreenCase& c = GetParam();
  AdmobAdListener* admob = StartAdapter();
  if (c.loaded) Settle(0.6);
  const std::string firstUnit = *c.unit;
  *c.unit = "ca-app-pub-3333333333333333/4444444444";  // a unit changed later is read at the next request
  Served();
  AdConstants::showAd = true;

  (admob->*c.show)();

  auto& ad = admob->*c.field;
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->adUnitId(), *c.unit);
  EXPECT_EQ(Sandbox::ForUnit(*c.unit).loads, 1);
  auto showing = Sandbox::Showing()["fullScreen"];
  if (c.loaded) {
    EXPECT_THAT(Served(), ElementsAre(c.reported));
    EXPECT_FALSE(AdConstants::showAd);
    // The shown ad stays on screen: rebuilding must not destroy it under the player.
    ASSERT_FALSE(showing.is_null());
    EXPECT_EQ(showing["unit"], firstUnit);
    EXPECT_EQ(Sandbox::ForUnit(firstUnit).destroyed, 0);
  } else {
    EXPECT_THAT(Served(), IsEmpty());
    EXPECT_TRUE(AdConstants::showAd);
    EXPECT_TRUE(showing.is_null());
    EXPECT_EQ(Sandbox::ForUnit(firstUnit).destroyed, 1);  // the unfinished ad is discarded
  }
  Settle(3);  // the shipped profile watches the shown ad to the end; nothing else is shown
  EXPECT_THAT(Served(), IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(firstUnit).shows, c.loaded ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    ByAd, AdmobFullScreenTest,
    ::testing::Values(
        FullScreenCase{"StaticLoaded", &AdmobAdListener::ShowStaticAd, &AdmobAdListener::interstitial,
                       &AdConstants::admobStatic, "STATIC", true},
        FullScreenCase{"StaticNotLoaded", &AdmobAdListener::ShowStaticAd, &AdmobAdListener::interstitial,
                       &AdConstants::admobStatic, "STATIC", false},
        FullScreenCase{"VideoLoaded", &AdmobAdListener::ShowVideoAd, &AdmobAdListener::interstitialVideo,
                       &AdConstants::admobVideo, "VIDEO", true},
        FullScreenCase{"VideoNotLoaded", &AdmobAdListener::ShowVideoAd, &AdmobAdListener::interstitialVideo,
                       &AdConstants::admobVideo, "VIDEO", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only one full-screen ad is on screen at a time; an ad the SDK refused was not shown, and the
// dispatcher must go on to its next code.
TEST_F(AdmobAdapterTest, ShowsRefusedWhileAnotherAdHoldsTheScreenAreNotReportedAsShown) {
  AdmobAdListener* admob = StartAdapter();
  Settle(0.6);
  admob->ShowVideoAd();
  ASSERT_FALSE(Sandbox::Showing()["fullScreen"].is_null());
  Served();

  AdConstants::showAd = true;
  admob->ShowStaticAd();
  EXPECT_TRUE(AdConstants::showAd);

  admob->ShowRewardedAd();
  Settle();
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_FALSE(AdConstants::isRewardedAd);
  EXPECT_TRUE(admob->isAdmobRewardedAdLoaded);  // still loaded, still offered
  EXPECT_TRUE(admob->rewardedAd->IsLoaded());
  EXPECT_THAT(Served(), IsEmpty());
}

// ---- Rewarded ad -------------------------------------------------------------------------------

struct RewardedEndCase {
  const char* name;
  UserAction user;
  bool earned;
  bool closes;  // the SDK raises closed (a failed playback raises failed to show instead)
};
void PrintTo(const RewardedEndCase& c, std::ostream* out) { *out << c.name; }


class AdmobRewardedEndTest : public AdmobAdapterTest, public ::testing::WithParamInterface<RewardedEndCase> {};

TEST_P(AdmobRewardedEndTest, TheFlagFollowsTheAdAndOnlyAnEarnedRewardReachesTheDispatcherOnce) {
  const RewardedEndCase& c = GetParam();
  AdmobAdListener* admob = StartAdapter();
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
  Settle(0.6);
  EXPECT_TRUE(admob->isAdmobRewardedAdLoaded);
  EXPECT_TRUE(Logged("Admob R-Video Available"));
  Served();

  AdConstants::showAd = true;
  admob->ShowRewardedAd();
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
  EXPECT_TRUE(AdConstants::isRewardedAd);
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_THAT(Served(), ElementsAre("REWARDED"));

  ASSERT_TRUE(Sandbox::Act(c.user));
  Settle();
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
  if (c.earned) {
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_TRUE(rewards[0].sawRewardedAd);
    EXPECT_FALSE(rewards[0].isRewardedAd);
    EXPECT_FALSE(AdConstants::sawRewardedAd);  // cleared by the dispatcher after the notification
    EXPECT_FALSE(AdConstants::isRewardedAd);
  } else {
    EXPECT_THAT(rewards, IsEmpty());
    EXPECT_TRUE(AdConstants::isRewardedAd);  // the pending request stays the dispatcher's
  }
  EXPECT_EQ(Logged("admob ad reward given"), c.earned);
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobRewarded).loads, c.closes ? 2 : 1);

  Settle(0.6);
  EXPECT_EQ(admob->isAdmobRewardedAdLoaded, c.closes);
  EXPECT_EQ(rewards.size(), c.earned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(ByUser, AdmobRewardedEndTest,
                         ::testing::Values(RewardedEndCase{"Finish", UserAction::Finish, true, true},
                                           RewardedEndCase{"Skip", UserAction::Skip, false, true},
                                           RewardedEndCase{"Close", UserAction::Close, false, true},
                                           RewardedEndCase{"FailedPlayback", UserAction::Fail, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RewardEventCase {
  const char* name;
  bool rewardedPending;  // AdConstants::isRewardedAd when the event lands
  bool withDispatcher;
  bool granted;          // the flags moved and the line was logged
  bool sawRewardedAfter;
  size_t notifications;
};
void PrintTo(const RewardEventCase& c, std::ostream* out) { *out << c.name; }


class AdmobRewardEventTest : public AdmobAdapterTest, public ::testing::WithParamInterface<RewardEventCase> {};

TEST_P(AdmobRewardEventTest, GrantsOnlyWhileARewardedShowAskedAndOnlyThroughAnExistingDispatcher) {
  const RewardEventCase& c = GetParam();
  AdmobAdListener* admob = StartAdapter(c.withDispatcher);
  Settle(0.6);
  admob->ShowRewardedAd();
  AdConstants::isRewardedAd = c.rewardedPending;

  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  Settle();
  EXPECT_EQ(AdConstants::sawRewardedAd, c.sawRewardedAfter);
  EXPECT_FALSE(AdConstants::isRewardedAd);
  EXPECT_EQ(Logged("admob ad reward given"), c.granted);
  EXPECT_EQ(rewards.size(), c.notifications);
}

INSTANTIATE_TEST_SUITE_P(
    ByState, AdmobRewardEventTest,
    ::testing::Values(RewardEventCase{"NoRewardedShowPending", false, true, false, false, 0},
                      // Nobody clears sawRewardedAd without the dispatcher.
                      RewardEventCase{"NoDispatcher", true, false, true, true, 0},
                      RewardEventCase{"PendingWithDispatcher", true, true, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdmobAdapterTest, AFailedRewardedLoadIsReportedAndLeftForTheNextAskToRetry) {
  Sandbox::ForceOutcome(AdConstants::admobRewarded, LoadOutcome::NoFill);
  AdmobAdListener* admob = StartAdapter();
  Settle(5);
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
  EXPECT_TRUE(Logged("Admob R-Video not Available"));
  EXPECT_FALSE(Logged("Admob R-Video Available"));
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobRewarded).loads, 1);

  AdConstants::showAd = true;
  admob->ShowRewardedAd();
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_FALSE(AdConstants::isRewardedAd);
  EXPECT_THAT(Served(), IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobRewarded).loads, 2);
}

// A rewarded request while a load is in flight (the dispatcher asks again each time it finds no
// video) drops the older ad, whose load still ends; its late result must not speak for the
// current ad.
struct LateResultCase {
  const char* name;
  double olderLatency, currentLatency;
  LoadOutcome olderOutcome;
};
void PrintTo(const LateResultCase& c, std::ostream* out) { *out << c.name; }


class AdmobLateResultTest : public AdmobAdapterTest, public ::testing::WithParamInterface<LateResultCase> {};

TEST_P(AdmobLateResultTest, TheLoadResultOfAReplacedRewardedAdLeavesTheFlagToTheCurrentAd) {
  const LateResultCase& c = GetParam();
  const std::string& unit = AdConstants::admobRewarded;
  Sandbox::SetLatency(unit, c.olderLatency);
  AdmobAdListener* admob = StartAdapter();
  Sandbox::SetLatency(unit, c.currentLatency);
  admob->RequestAdmobRewardedAd();
  auto current = admob->rewardedAd;

  Settle(std::min(c.olderLatency, c.currentLatency) + 0.1);
  EXPECT_EQ(admob->isAdmobRewardedAdLoaded, current->IsLoaded());
  Sandbox::ForceOutcome(unit, c.olderOutcome);
  Settle(2.0);
  EXPECT_TRUE(current->IsLoaded());
  EXPECT_TRUE(admob->isAdmobRewardedAdLoaded);
  EXPECT_EQ(CountLogged("Admob R-Video Available"), 1);
  EXPECT_FALSE(Logged("Admob R-Video not Available"));
}

INSTANTIATE_TEST_SUITE_P(
    ByOrder, AdmobLateResultTest,
    ::testing::Values(LateResultCase{"OlderFillsWhileTheCurrentLoads", 0.5, 2.0, LoadOutcome::Fill},
                      LateResultCase{"OlderFillsAfterTheCurrentFilled", 2.0, 0.5, LoadOutcome::Fill},
                      LateResultCase{"OlderFailsAfterTheCurrentFilled", 2.0, 0.5, LoadOutcome::NoFill}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The hand-off from the SDK's thread ----------------------------------------------------------

TEST_F(AdmobAdapterTest, SdkEventsChangeNothingUntilTheNextFrameRunsThemOnTheGameLoop) {
  AdmobAdListener* admob = StartAdapter();
  FramesUntilLoaded(*admob->rewardedAd);
  EXPECT_GT(qf::MainThread::Pending(), 0u);
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
  EXPECT_FALSE(Logged("Admob R-Video Available"));
  Frame();
  EXPECT_TRUE(admob->isAdmobRewardedAdLoaded);
  EXPECT_TRUE(Logged("Admob R-Video Available"));

  admob->ShowRewardedAd();
  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  am::Sandbox::Flush();  // reward and closed are raised on the SDK's thread by now
  EXPECT_TRUE(AdConstants::isRewardedAd);
  EXPECT_FALSE(AdConstants::sawRewardedAd);
  EXPECT_THAT(rewards, IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobRewarded).loads, 1);
  Frame();
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(rewards[0].thread, std::this_thread::get_id());
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobRewarded).loads, 2);
}

// The load's event lands a frame after the load ended; the dispatcher may show the ad in that
// frame (another network made the rewarded check pass).
TEST_F(AdmobAdapterTest, ARewardedAdShownBeforeItsLoadedEventLandsIsNotOfferedAgain) {
  AdmobAdListener* admob = StartAdapter();
  FramesUntilLoaded(*admob->rewardedAd);
  admob->ShowRewardedAd();
  EXPECT_TRUE(AdConstants::isRewardedAd);
  Frame();
  EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
}

TEST_F(AdmobAdapterTest, EventsThatLandAfterTheAdapterIsGoneAreDropped) {
  AdmobAdListener* admob = StartAdapter();
  ASSERT_TRUE(admob->rewardedAd);
  qf::Destroy(object);
  Frame();
  Settle(1);  // the SDK still ends the loads it had started
  EXPECT_FALSE(Logged("Admob R-Video Available"));
}

// ---- Banners -------------------------------------------------------------------------------------

TEST_F(AdmobAdapterTest, HidingBeforeAnyBannerWasBuiltDoesNothing) {
  AdmobAdListener* admob = StartAdapter();
  admob->HideBannerAd();
  AdController::instance->HideBannerAd(1);
  Settle(1);
  EXPECT_FALSE(admob->bannerView);
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created, 0);
}

TEST_F(AdmobAdapterTest, EachShowReplacesTheStandardBannerAndHidingKeepsIt) {
  AdmobAdListener* admob = StartAdapter();
  admob->adposition = am::AdPosition::BottomLeft;
  admob->adSize = {728, 90};
  admob->ShowBannerAd();
  admob->ShowBannerAd();
  Settle(0.6);
  auto banners = Sandbox::Showing()["banners"];
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0]["unit"], AdConstants::admobBanner);
  EXPECT_EQ(banners[0]["position"], "BottomLeft");
  EXPECT_EQ(banners[0]["width"], 320);
  EXPECT_EQ(banners[0]["height"], 50);
  EXPECT_EQ(banners[0]["onScreen"], true);
  EXPECT_EQ(admob->adSize, am::AdSize::Banner);
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).destroyed, 1);

  auto hidden = admob->bannerView;
  AdController::instance->HideBannerAd(1);
  EXPECT_EQ(admob->bannerView, hidden);
  EXPECT_FALSE(hidden->isOnScreen());
  EXPECT_FALSE(hidden->isDestroyed());

  admob->ShowBannerAd();
  Settle(0.6);
  EXPECT_TRUE(hidden->isDestroyed());
  EXPECT_TRUE(admob->bannerView->isOnScreen());
  EXPECT_EQ(Sandbox::Showing()["banners"].size(), 1u);
  EXPECT_THAT(Served(), IsEmpty());  // a banner is reported when the user opens its ad
}

TEST_F(AdmobAdapterTest, OpeningABannersAdReportsTheBanner) {
  AdmobAdListener* admob = StartAdapter();
  admob->ShowBannerAd();
  Settle(0.6);
  Served();
  ASSERT_EQ(Sandbox::Click(AdConstants::admobBanner), 1);
  Settle();
  EXPECT_THAT(Served(), ElementsAre("BANNER"));
}

TEST_F(AdmobAdapterTest, TheCustomBannerTakesAQuarterOfTheScreenEachWayAndEachRequestReplacesIt) {
  struct Case {
    float screenWidth, screenHeight;
    am::AdSize banner;
  } cases[] = {{1080, 1920, {270, 480}}, {1081, 1923, {270, 480}}, {720, 1280, {180, 320}}};
  AdmobAdListener* admob = StartAdapter();
  admob->adposition = am::AdPosition::TopRight;
  admob->adSize = {728, 90};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.screenWidth)) + "x" + std::to_string(int(c.screenHeight)));
    qf::ui::SetScreenSize({c.screenWidth, c.screenHeight});
    auto previous = admob->customBannerView;
    admob->RequestCustomBannerAd();
    ASSERT_TRUE(admob->customBannerView);
    EXPECT_EQ(admob->customBannerView->size(), c.banner);
    EXPECT_EQ(admob->customBannerView->position(), am::AdPosition::TopRight);
    EXPECT_EQ(admob->customBannerView->adUnitId(), AdConstants::admobBanner);
    if (previous) {
      EXPECT_TRUE(previous->isDestroyed());
    }
  }
  EXPECT_EQ(admob->adSize, (am::AdSize{728, 90}));  // the standard banner's size is its own
  EXPECT_FALSE(admob->bannerView);

  Settle(0.6);
  ASSERT_EQ(Sandbox::Showing()["banners"].size(), 1u);
  Served();
  ASSERT_EQ(Sandbox::Click(AdConstants::admobBanner), 1);
  Settle();
  EXPECT_THAT(Served(), ElementsAre("BANNER"));
  admob->HideCustomBannerAd();
  EXPECT_FALSE(admob->customBannerView->isOnScreen());
}

// ---- With the dispatcher ---------------------------------------------------------------------

TEST_F(AdmobAdapterTest, EveryEarnedRewardOfARewardedPlacementReachesTheGameOnce) {
  AdConstants::fbInterstitial = "fb-interstitial";
  AdConstants::fbRewardedID = "fb-rewarded";
  AdConstants::onRewardedValues = "10+20";
  AdmobAdListener* admob = StartAdapter();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Settle(0.6);
    ASSERT_TRUE(admob->isAdmobRewardedAdLoaded);
    AdConstants::currentState = AdConstants::States::OnRewarded;
    AdController::instance->ChangeState();
    EXPECT_FALSE(admob->isAdmobRewardedAdLoaded);
    ASSERT_EQ(Sandbox::Showing()["fullScreen"]["unit"], AdConstants::admobRewarded);
    ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
    Settle();
    EXPECT_EQ(rewards.size(), size_t(round));
  }
}

}  // namespace
