// The iOS AdMob adapter against the sandbox SDK: nothing at start, the consent extra of its
// requests, the banner built once and re-shown, full-screen shows, the shared reward-based
// video whose events must reach each handler once however often it is requested, and the move
// of the SDK's events onto the game loop.
#include "ads/ios_admob_ad_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "state/pref_keys.h"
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
using ::testing::Pair;

constexpr double kFrame = 1.0 / 60.0;

// Each test gets a world of its own, but the adapter, the dispatcher, the log, the analytics and
// the sandbox also keep static state that outlives it. The constructor therefore clears what an
// earlier test left, and the destructor takes back what this test registered.
class IosAdmobAdapterTest : public ::testing::Test {
 protected:
  IosAdmobAdapterTest() {
    qf::test::ResetLaunchState();
    Log::SetEcho(false);
    Log::Clear();
    qf::Prefs::Open("");
    qf::MainThread::Drain();  // what earlier tests left is for objects long gone
    // Takes and drops the events of earlier tests, which Served would otherwise return as this
    // test's own.
    qf::Analytics::TakeNew();
    // The event is static and the handler captures this fixture, so the destructor must remove it,
    // or a later grant would call into a fixture that is gone. The fixture's address is the key
    // for both calls.
    AdController::gaveRewardMethod.Add(this, [this] { ++rewards; });
  }
  ~IosAdmobAdapterTest() override {
    AdController::gaveRewardMethod.Remove(this);
    // Only some tests subscribe to these two; removing them here for every test means that one
    // which stops at a failed assertion leaves no handler behind.
    IosAdmobAdListener::OnLoadedBannerTrue.Remove(this);
    IosAdmobAdListener::OnLoadedBannerFalse.Remove(this);
    qf::ui::SetScreenSize({0, 0});
    Sandbox::Reset();
  }

  // The adapter on a scene object of its own; the dispatcher, when there is one, lives apart.
  IosAdmobAdListener* CreateAdapter(bool withDispatcher = true) {
    if (withDispatcher) world.CreateObject("AdController")->AddComponent<AdController>();
    // Kept in the fixture so that a test can destroy the adapter's object while the dispatcher, on
    // its own object, stays.
    object = world.CreateObject("IosAds");
    auto* adapter = object->AddComponent<IosAdmobAdListener>();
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

  // Returns the ad types reported since the last call, in order, and uses them up: a second call
  // in a row gives an empty list. Tests rely on this to check each step by itself.
  static std::vector<std::string> Served() {
    std::vector<std::string> types;
    for (auto& event : qf::Analytics::TakeNew())
      if (event.name == "Ads-Analysis") types.push_back(std::get<std::string>(event.params.at(0).value));
    return types;
  }
  // Counts lines whose whole text matches, not lines that contain it. The constructor clears the
  // log, so the count covers this test alone.
  static int CountLogged(const std::string& text) {
    int n = 0;
    for (auto& line : Log::Lines()) n += line.text == text;
    return n;
  }
  // Counts loads started, whether or not they were filled.
  static int RewardedLoads() { return Sandbox::Get(Network::AdMob, AdType::RewardBasedVideo).loads; }

  int rewards = 0;  // gaveRewardMethod raised
  qf::test::TempDataFolder data_;
  qf::World world;
  qf::GameObject* object = nullptr;
};

TEST_F(IosAdmobAdapterTest, DoesNothingUntilAnOperationIsCalled) {
  IosAdmobAdListener* ios = CreateAdapter();
  // Two seconds of frames would bring out a request made on a delay, not just one made when the
  // component starts.
  world.Advance(2);
  EXPECT_EQ(Sandbox::Initializations(Network::AdMob), 0);
  for (AdType type : {AdType::Banner, AdType::Interstitial, AdType::RewardBasedVideo})
    EXPECT_EQ(Sandbox::Get(Network::AdMob, type).created, 0);
  EXPECT_FALSE(ios->rewardedAd);
}

// A missing key counts as consent, as does 1; other values, here 0 and 2, don't. One adapter goes
// through all four cases, so the preference must be read anew for each request: a value remembered
// from the first case would fail the third.
TEST_F(IosAdmobAdapterTest, RequestsCarryTheNpaExtraAndTheChildTagOnlyWhileConsentHolds) {
  struct Case {
    const char* name;
    std::optional<int> userConsent;  // empty: the key is absent
    bool consented;
  } cases[] = {{"absent", std::nullopt, true}, {"1", 1, true}, {"0", 0, false}, {"2", 2, false}};
  IosAdmobAdListener* ios = CreateAdapter();
  ios->tagForChildDirectedTreatment = true;  // as the scene sets it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.userConsent)
      qf::Prefs::SetInt(PrefKeys::UserConsent, *c.userConsent);
    else
      qf::Prefs::DeleteKey(PrefKeys::UserConsent);
    ios->RequestBannerAd();
    ios->RequestStaticAd();
    ios->RequestVideoAd();
    ios->RequestAdmobRewardedAd();
    // The four ads have different types, so they are gathered as pointers to their common base to
    // be checked by one loop.
    for (const am::Ad* ad : std::initializer_list<const am::Ad*>{ios->bannerView.get(), ios->interstitialStatic.get(),
                                                                 ios->interstitialVideo.get(), ios->rewardedAd.get()}) {
      ASSERT_TRUE(ad->lastRequest());
      const am::AdRequest& request = *ad->lastRequest();
      if (c.consented) {
        EXPECT_THAT(request.extras(), ElementsAre(Pair("npa", "1")));
        // The tag appears here because the test switched it on above; without consent it must be
        // left unset, which is not the same as false.
        EXPECT_EQ(request.tagForChildDirectedTreatment(), true);
      } else {
        EXPECT_THAT(request.extras(), IsEmpty());
        EXPECT_EQ(request.tagForChildDirectedTreatment(), std::nullopt);
      }
    }
  }
}

// ---- Banners -------------------------------------------------------------------------------------

TEST_F(IosAdmobAdapterTest, TheBannerIsBuiltByTheFirstShowAndReshownAndReportedByTheNext) {
  IosAdmobAdListener* ios = CreateAdapter();
  ios->adposition = am::AdPosition::Bottom;
  // Hiding before the first show must do nothing, neither fail nor build a banner.
  ios->HideBannerAd();  // nothing built yet
  ios->ShowBannerAd();
  Settle(0.6);
  // The show that builds the banner reports nothing; the BANNER entry belongs to the later show
  // that finds one already built.
  EXPECT_THAT(Served(), IsEmpty());
  auto banners = Sandbox::Showing()["banners"];
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0]["unit"], AdConstants::admobBanner);
  EXPECT_EQ(banners[0]["position"], "Bottom");
  EXPECT_EQ(banners[0]["width"], 320);
  EXPECT_EQ(banners[0]["height"], 50);
  EXPECT_EQ(banners[0]["onScreen"], true);

  // A second owner of the banner, used to ask about its state after hiding and to prove that the
  // next show brings back this very object.
  auto banner = ios->bannerView;
  ios->HideBannerAd();
  EXPECT_FALSE(banner->isOnScreen());
  ios->ShowBannerAd();
  EXPECT_EQ(ios->bannerView, banner);
  EXPECT_TRUE(banner->isOnScreen());
  EXPECT_THAT(Served(), ElementsAre("BANNER"));
  // One banner created over two shows: the second one used what was there.
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created, 1);
}

// The SDK keeps a banner until it is destroyed, so a replaced one that were only dropped would
// stay on screen with nothing left to hide it.
TEST_F(IosAdmobAdapterTest, RequestingTheBannerAgainReplacesItSoHidingLeavesNoneOnScreen) {
  IosAdmobAdListener* ios = CreateAdapter();
  ios->RequestBannerAd();
  ios->RequestBannerAd();
  Settle(0.6);
  // Both requests have loaded by now, so a count of 1 means that the first banner was destroyed
  // when the second took its place.
  EXPECT_EQ(Sandbox::Showing()["banners"].size(), 1u);
  ios->HideBannerAd();
  auto banners = Sandbox::Showing()["banners"];
  for (auto& banner : banners) EXPECT_EQ(banner["onScreen"], false);
}

TEST_F(IosAdmobAdapterTest, ALoadedBannerIsAnnouncedToItsSubscribersOnTheGameLoop) {
  int loadedTrue = 0, loadedFalse = 0;
  // The handlers capture local counters by reference and are registered under the fixture's
  // address, the key by which the destructor removes them.
  IosAdmobAdListener::OnLoadedBannerTrue.Add(this, [&] { ++loadedTrue; });
  IosAdmobAdListener::OnLoadedBannerFalse.Add(this, [&] { ++loadedFalse; });
  IosAdmobAdListener* ios = CreateAdapter();
  ios->RequestBannerAd();
  // Stops at the frame in which the load ended, so its event cannot have reached the game loop.
  for (int i = 0; i < 600 && !ios->bannerView->isOnScreen(); ++i) Frame();
  ASSERT_TRUE(ios->bannerView->isOnScreen());
  // Makes sure the SDK's side has raised its event before the counter is checked, so that a 0
  // means the event is waiting for the next frame and not that it has yet to be raised.
  am::Sandbox::Flush();
  EXPECT_EQ(loadedTrue, 0);  // raised on the SDK's thread, not yet on the game loop
  Frame();
  EXPECT_EQ(loadedTrue, 1);

  // With the subscriber gone, a second load must leave the counter at 1.
  IosAdmobAdListener::OnLoadedBannerTrue.Remove(this);
  ios->RequestBannerAd();
  Settle(0.6);
  EXPECT_EQ(loadedTrue, 1);
  EXPECT_EQ(loadedFalse, 0);
}

TEST_F(IosAdmobAdapterTest, TheCustomBannerIsAQuarterOfTheScreenAtItsCentreBuiltOnceAndReshown) {
  // Sizes that don't divide by 4 show how the quarter is rounded: 1081 / 4 = 270.25 and 1923 / 4 =
  // 480.75 become 270 and 480, so the fraction is cut off. Rounding to the nearest would give 481.
  qf::ui::SetScreenSize({1081, 1923});
  int loaded = 0;
  IosAdmobAdListener::OnLoadedBannerTrue.Add(this, [&] { ++loaded; });
  IosAdmobAdListener* ios = CreateAdapter();
  // Set to something other than the centre so that the check on the position below proves the
  // custom banner ignores this field.
  ios->adposition = am::AdPosition::Bottom;
  ios->HideCustomBannerAd();  // nothing built yet
  ios->ShowCustomBannerAd();
  ASSERT_TRUE(ios->customBannerView);
  EXPECT_EQ(ios->customBannerView->size(), (am::AdSize{270, 480}));
  EXPECT_EQ(ios->customBannerView->position(), am::AdPosition::Center);
  EXPECT_EQ(ios->customBannerView->adUnitId(), AdConstants::admobBanner);
  Settle(0.6);
  EXPECT_EQ(loaded, 1);

  auto banner = ios->customBannerView;
  EXPECT_TRUE(banner->isOnScreen());
  ios->HideCustomBannerAd();
  EXPECT_FALSE(banner->isOnScreen());
  ios->ShowCustomBannerAd();
  EXPECT_EQ(ios->customBannerView, banner);
  EXPECT_TRUE(banner->isOnScreen());
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created, 1);
  // Unlike the ordinary banner, the custom one is not reported when it is shown again.
  EXPECT_THAT(Served(), IsEmpty());
  // The custom size belongs to that banner alone; the adapter's own size for ordinary banners must
  // not change.
  EXPECT_EQ(ios->adSize, am::AdSize::Banner);
}

// ---- Full-screen ads ---------------------------------------------------------------------------

struct FullScreenCase {
  // Pointers to members let one test body run for both kinds of full-screen ad: it calls the
  // request and the show through them and reads the matching field. The unit is a pointer to the
  // string itself, so its value is read when the test runs.
  const char* name;
  void (IosAdmobAdListener::*request)();
  void (IosAdmobAdListener::*show)();
  std::shared_ptr<am::InterstitialAd> IosAdmobAdListener::*field;
  std::string* unit;
  const char* reported;
  // Whether the test waits for the load to end before it shows the ad.
  bool loaded;
};
void PrintTo(const FullScreenCase& c, std::ostream* out) { *out << c.name; }

class IosAdmobFullScreenTest : public IosAdmobAdapterTest, public ::testing::WithParamInterface<FullScreenCase> {};

// In either case the show ends with a new request, so the unit has 2 loads: one from the request
// and one from the show. Only with a loaded ad does the show also report the type, clear showAd
// and put the ad on screen; otherwise these three must stay untouched.
TEST_P(IosAdmobFullScreenTest, ShowsOnlyALoadedAdThenRequestsAFreshOne) {
  const FullScreenCase& c = GetParam();
  IosAdmobAdListener* ios = CreateAdapter();
  (ios->*c.request)();
  if (c.loaded) Settle(0.6);
  // Holding the old ad keeps it alive after the adapter lets go of it. Its state can then still be
  // read, and a new ad can't turn up at the same address and look like the old one.
  auto first = ios->*c.field;
  // Set beforehand so that the test can see whether the show cleared it.
  AdConstants::showAd = true;

  (ios->*c.show)();

  EXPECT_NE(ios->*c.field, first);
  EXPECT_EQ(Sandbox::ForUnit(*c.unit).loads, 2);
  EXPECT_FALSE(first->isDestroyed());  // dropped: the SDK keeps a shown ad itself
  auto showing = Sandbox::Showing()["fullScreen"];
  if (c.loaded) {
    EXPECT_THAT(Served(), ElementsAre(c.reported));
    EXPECT_FALSE(AdConstants::showAd);
    ASSERT_FALSE(showing.is_null());
    EXPECT_EQ(showing["unit"], *c.unit);
  } else {
    EXPECT_THAT(Served(), IsEmpty());
    EXPECT_TRUE(AdConstants::showAd);
    EXPECT_TRUE(showing.is_null());
  }
}

// The names become part of the test names, so they may hold only letters and digits, and no two in
// a suite may be the same.
INSTANTIATE_TEST_SUITE_P(
    ByAd, IosAdmobFullScreenTest,
    ::testing::Values(FullScreenCase{"StaticLoaded", &IosAdmobAdListener::RequestStaticAd, &IosAdmobAdListener::ShowStaticAd,
                                     &IosAdmobAdListener::interstitialStatic, &AdConstants::admobStatic, "STATIC", true},
                      FullScreenCase{"StaticNotLoaded", &IosAdmobAdListener::RequestStaticAd,
                                     &IosAdmobAdListener::ShowStaticAd, &IosAdmobAdListener::interstitialStatic,
                                     &AdConstants::admobStatic, "STATIC", false},
                      FullScreenCase{"VideoLoaded", &IosAdmobAdListener::RequestVideoAd, &IosAdmobAdListener::ShowVideoAd,
                                     &IosAdmobAdListener::interstitialVideo, &AdConstants::admobVideo, "VIDEO", true},
                      FullScreenCase{"VideoNotLoaded", &IosAdmobAdListener::RequestVideoAd, &IosAdmobAdListener::ShowVideoAd,
                                     &IosAdmobAdListener::interstitialVideo, &AdConstants::admobVideo, "VIDEO", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing has been requested, so the adapter holds no ad at all, unlike the cases above where one
// exists but is still loading. Each show must cope with that, start one load and leave showAd as
// it was.
TEST_F(IosAdmobAdapterTest, AShowBeforeAnyRequestOnlyRequestsTheAd) {
  IosAdmobAdListener* ios = CreateAdapter();
  AdConstants::showAd = true;
  ios->ShowStaticAd();
  ios->ShowVideoAd();
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobStatic).loads, 1);
  EXPECT_EQ(Sandbox::ForUnit(AdConstants::admobVideo).loads, 1);
}

// ---- Rewarded video ----------------------------------------------------------------------------

struct RewardedEndCase {
  const char* name;
  UserAction user;
  // Finishing the video earns the reward, skipping it does not. Both close it.
  bool earned;
};
void PrintTo(const RewardedEndCase& c, std::ostream* out) { *out << c.name; }

class IosAdmobRewardedEndTest : public IosAdmobAdapterTest, public ::testing::WithParamInterface<RewardedEndCase> {};

// Follows one video through its whole cycle: a show with nothing loaded only starts a load, the
// flag rises when the load's event reaches the game loop, the second show lowers it again, and
// closing the video starts the next load. Just the reward in the middle depends on how the user
// ended it.
TEST_P(IosAdmobRewardedEndTest, TheVideoCyclesFromRequestToShowToCloseAndAFinishedOneRewardsOnce) {
  const RewardedEndCase& c = GetParam();
  IosAdmobAdListener* ios = CreateAdapter();
  AdConstants::showAd = true;
  ios->ShowRewardedAd();  // nothing loaded: only requests
  ASSERT_TRUE(ios->rewardedAd);
  EXPECT_EQ(ios->rewardedAd->adUnitId(), AdConstants::admobRewarded);
  EXPECT_EQ(RewardedLoads(), 1);
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);
  Settle(0.6);
  EXPECT_TRUE(ios->isAdmobRewardedAdLoaded);
  EXPECT_THAT(Served(), IsEmpty());

  ios->ShowRewardedAd();
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);
  // Marks that a rewarded show is waiting for its reward; the reward event looks at this before it
  // grants anything.
  EXPECT_TRUE(AdConstants::isRewardedAd);
  EXPECT_THAT(Served(), ElementsAre("REWARDED"));

  ASSERT_TRUE(Sandbox::Act(c.user));
  Settle();
  EXPECT_EQ(rewards, c.earned ? 1 : 0);
  EXPECT_EQ(CountLogged("admob ad reward given"), c.earned ? 1 : 0);
  // Granting clears the mark. After a skip no reward event comes, so it stays set.
  EXPECT_EQ(AdConstants::isRewardedAd, !c.earned);
  EXPECT_FALSE(AdConstants::sawRewardedAd);
  // One load from the first show and one from the close. The second show starts none, as it had a
  // video to play.
  EXPECT_EQ(RewardedLoads(), 2);  // closing reloads at once
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);
  Settle(0.6);
  EXPECT_TRUE(ios->isAdmobRewardedAdLoaded);
}

INSTANTIATE_TEST_SUITE_P(ByUser, IosAdmobRewardedEndTest,
                         ::testing::Values(RewardedEndCase{"Finish", UserAction::Finish, true},
                                           RewardedEndCase{"Skip", UserAction::Skip, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Five calls reach the one shared video before its load ends. If each attached its handlers again,
// a single reward would be logged and paid out several times, so every count below has to be
// exactly 1.
TEST_F(IosAdmobAdapterTest, SeveralRewardedRequestsInARowStillDeliverEachEventOnce) {
  IosAdmobAdListener* ios = CreateAdapter();
  for (int i = 0; i < 3; ++i) ios->ShowRewardedAd();  // show attempts before the load ends
  ios->RequestAdmobRewardedAd();
  ios->RequestAdmobRewardedAd();
  Settle(0.6);
  ASSERT_TRUE(ios->isAdmobRewardedAdLoaded);

  // By now a video is loaded, so unlike the three shows above this one puts it on screen.
  ios->ShowRewardedAd();
  ASSERT_EQ(Sandbox::Click(""), 1);  // the user leaves the game from the video
  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  Settle();
  EXPECT_EQ(CountLogged("HandleRewardBasedVideoLeftApplication event received"), 1);
  EXPECT_EQ(CountLogged("admob ad reward given"), 1);
  EXPECT_EQ(rewards, 1);
}

struct RewardEventCase {
  const char* name;
  // The test sets this after the show, over the value the show left there.
  bool rewardedPending;  // AdConstants::isRewardedAd when the event lands
  bool withDispatcher;
  bool granted;
  // Whether the mark that a video was watched is still standing after the event: it stays when
  // there is no dispatcher to take it up.
  bool sawRewardedAfter;
  int notifications;
};
void PrintTo(const RewardEventCase& c, std::ostream* out) { *out << c.name; }

class IosAdmobRewardEventTest : public IosAdmobAdapterTest, public ::testing::WithParamInterface<RewardEventCase> {};

// Separates the two conditions for a reward: a rewarded show must be pending for the event to
// count, and a dispatcher must exist for the subscribers to hear of it. In all cases isRewardedAd
// ends up false.
TEST_P(IosAdmobRewardEventTest, GrantsOnlyWhileARewardedShowAskedAndOnlyThroughAnExistingDispatcher) {
  const RewardEventCase& c = GetParam();
  IosAdmobAdListener* ios = CreateAdapter(c.withDispatcher);
  ios->RequestAdmobRewardedAd();
  Settle(0.6);
  ios->ShowRewardedAd();
  // The show has just set this to true; the case without a pending show puts it back to false
  // before the event arrives.
  AdConstants::isRewardedAd = c.rewardedPending;

  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  Settle();
  EXPECT_EQ(AdConstants::sawRewardedAd, c.sawRewardedAfter);
  EXPECT_FALSE(AdConstants::isRewardedAd);
  EXPECT_EQ(CountLogged("admob ad reward given"), c.granted ? 1 : 0);
  EXPECT_EQ(rewards, c.notifications);
}

// Without a pending show the event is ignored: no log line and no notification. With one but no
// dispatcher, the line is logged and sawRewardedAd stays true, but nobody is notified. With both,
// the mark is used up and the subscribers hear of it once.
INSTANTIATE_TEST_SUITE_P(
    ByState, IosAdmobRewardEventTest,
    ::testing::Values(RewardEventCase{"NoRewardedShowPending", false, true, false, false, 0},
                      // The adapter may live in a scene without the dispatcher.
                      RewardEventCase{"NoDispatcher", true, false, true, true, 0},
                      RewardEventCase{"PendingWithDispatcher", true, true, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Load results on the game loop ---------------------------------------------------------------

TEST_F(IosAdmobAdapterTest, TheFlagFollowsTheVideoAsTheSdkHasItWhenTheLoadEventLands) {
  IosAdmobAdListener* ios = CreateAdapter();
  // Outcomes are forced by ad unit and hold for the loads that follow, so each one is set before
  // the request it is meant for.
  const std::string& unit = AdConstants::admobRewarded;

  Sandbox::ForceOutcome(unit, LoadOutcome::NoFill);
  ios->RequestAdmobRewardedAd();
  Settle(0.6);
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);

  Sandbox::ForceOutcome(unit, LoadOutcome::Fill);
  ios->RequestAdmobRewardedAd();
  Settle(0.6);
  EXPECT_TRUE(ios->isAdmobRewardedAdLoaded);

  // A failed reload leaves the loaded video in place, still to be offered.
  Sandbox::ForceOutcome(unit, LoadOutcome::NoFill);
  ios->RequestAdmobRewardedAd();
  Settle(0.6);
  EXPECT_TRUE(ios->isAdmobRewardedAdLoaded);
  ios->ShowRewardedAd();
  // The video that played is the one from the earlier fill, since the last reload brought none.
  EXPECT_TRUE(AdConstants::isRewardedAd);

  // Loaded and shown in one frame, before the load's event reached the game loop: the event
  // must not offer the video that is on screen.
  Sandbox::ForceOutcome(unit, LoadOutcome::Fill);
  ASSERT_TRUE(Sandbox::Act(UserAction::Skip));
  Settle();  // closed: reloads
  // Runs frame by frame, 600 at most, and stops as soon as the SDK has the video. A fixed wait
  // would also let the load's event through, and the gap between the two is what this part needs.
  for (int i = 0; i < 600 && !ios->rewardedAd->IsLoaded(); ++i) Frame();
  ASSERT_TRUE(ios->rewardedAd->IsLoaded());
  am::Sandbox::Flush();
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);  // not on the game loop yet
  ios->ShowRewardedAd();
  Frame();
  // The event has landed now, but the video is already in use. The flag must come from asking the
  // video at that moment, not from the mere fact that a load succeeded.
  EXPECT_FALSE(ios->isAdmobRewardedAdLoaded);
}

// The shared video keeps every handler ever attached; those of an adapter that went with its
// scene must be skipped, or each event would reach a dead adapter and count twice.
TEST_F(IosAdmobAdapterTest, TheHandlersOfAnAdapterThatIsGoneAreSkipped) {
  IosAdmobAdListener* first = CreateAdapter();
  first->RequestAdmobRewardedAd();
  // The first adapter goes with its object once the frame below has run, so its pointer must not
  // be used after this. Its handlers are still attached to the shared video.
  qf::Destroy(object);
  Frame();
  object = world.CreateObject("IosAds");
  // Built by hand because CreateAdapter would add a second dispatcher; the one from the first call
  // is still in the world on its own object.
  auto* second = object->AddComponent<IosAdmobAdListener>();
  second->RequestAdmobRewardedAd();
  Settle(0.6);
  ASSERT_TRUE(second->isAdmobRewardedAdLoaded);

  second->ShowRewardedAd();
  ASSERT_EQ(Sandbox::Click(""), 1);
  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  Settle();
  // The first adapter's handlers were attached to the same video, so a count of 2 here would mean
  // that they still ran.
  EXPECT_EQ(CountLogged("HandleRewardBasedVideoLeftApplication event received"), 1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(CountLogged("admob ad reward given"), 1);
}

}  // namespace
