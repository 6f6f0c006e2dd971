// The Audience Network adapter on the dispatcher's object, against the sandbox SDK: the
// full-screen ad kept loading ahead, the rewarded video's state machine and reward on close,
// the banner, and what each reports to the log and to analytics.
#include "ads/facebook_ad_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "sdk/audience/audience.h"
#include "sdk/sandbox/sandbox.h"
#include "sdk/sandbox_fixture.h"
#include "support/test_support.h"

namespace {

namespace an = qf::sdk::audience;
using qf::sdk::AdType;
using qf::sdk::LoadOutcome;
using qf::sdk::Network;
using qf::sdk::Sandbox;
using qf::sdk::UserAction;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using State = FacebookAdListener::RewardedAdState;
using Strings = std::vector<std::string>;

constexpr const char* kInterstitial = "fb-interstitial";
constexpr const char* kRewarded = "fb-rewarded";
constexpr const char* kBanner = "fb-banner";

const char* Name(State state) {
  static constexpr const char* kNames[] = {"DEFAULT", "LOADING", "LOADED", "SHOWN", "FAILED", "NOT_AVAILABLE"};
  return kNames[static_cast<int>(state)];
}

// A fresh launch: the dispatcher's object carrying the adapter (created first, so the
// dispatcher finds it), a sandbox run of its own, and a recorder of the rewards granted.
class AudienceAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Prefs::Open("");
    qf::test::ResetLaunchState();
    qf::Log::Clear();
    qf::Analytics::TakeNew();
    AdConstants::fbInterstitial = kInterstitial;
    AdConstants::fbRewardedID = kRewarded;
    AdConstants::fbBannerID = kBanner;
    // What the reward's listener would see: the flag that says a rewarded video was watched.
    AdController::gaveRewardMethod.Add(this, [this] { rewards.push_back(AdConstants::sawRewardedAd); });

    object = world.CreateObject("AdController");
    fb = object->AddComponent<FacebookAdListener>();
    object->AddComponent<AdController>();
  }
  void TearDown() override {
    qf::test::ResetLaunchState();
  }

  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir_.path(), json); }
  void Frame() { world.Frame(1.0 / 60); }
  // Until the loads started so far (0.5 s each) have ended and been delivered.
  void AwaitLoads() { world.Advance(0.6); }

  // The types of the "Ads-Analysis" events sent since the last call.
  static Strings AdsServed() {
    Strings types;
    for (auto& event : qf::Analytics::TakeNew())
      if (event.name == "Ads-Analysis")
        for (auto& param : event.params) types.push_back(std::get<std::string>(param.value));
    return types;
  }
  static int Logged(const std::string& text) {
    int count = 0;
    for (auto& line : qf::Log::Lines()) count += line.text == text;
    return count;
  }
  static qf::Json Banners() { return Sandbox::Showing()["banners"]; }
  static qf::Json FullScreen() { return Sandbox::Showing()["fullScreen"]; }

  qf::test::TempDataFolder dir_;
  qf::World world;
  qf::GameObject* object = nullptr;
  FacebookAdListener* fb = nullptr;
  std::vector<bool> rewards;  // one entry per reward granted: sawRewardedAd at that moment
};

TEST_F(AudienceAdapterTest, CreationStartsTheSdkAndLoadsOneAdOfEachFullScreenKind) {
  EXPECT_TRUE(an::AudienceNetworkAds::IsInitialized());
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).loads, 1);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).loads, 0);  // the rewarded video waits for Start
  Frame();
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).loads, 1);
  EXPECT_EQ(fb->state, State::LOADING);

  AwaitLoads();
  EXPECT_TRUE(fb->isLoaded);
  EXPECT_EQ(Logged("Fb Interstitial ad loaded."), 1);
  EXPECT_EQ(fb->state, State::LOADED);
  EXPECT_TRUE(fb->isRewardedLoaded);
  EXPECT_FALSE(fb->didClose);
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).created, 1);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).created, 1);
  EXPECT_THAT(AdsServed(), IsEmpty());  // loading is not serving

  // Scenes and the driver read the state by its member's name.
  const qf::TypeInfo* type = qf::Registry::Get().Of<FacebookAdListener>();
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->Field("state"), nullptr);
  const qf::FieldInfo* state = type->Field("state");
  EXPECT_EQ(state->ops->get(state->address(static_cast<qf::Component*>(fb))), "LOADED");
  for (const char* op : {"LoadStaticAd", "ShowStaticAd", "LoadRewardedVideo", "ShowRewardedVideo", "ShowBannerAd",
                         "HideBannerAd"})
    EXPECT_NE(type->Op(op), nullptr) << op;
}

// ---- The full-screen ad ------------------------------------------------------------------

TEST_F(AudienceAdapterTest, ShowStaticAdShowsTheLoadedAdReportsItAndLoadsTheNext) {
  UseProfile(R"({"default": {"user": "stay"}})");
  AwaitLoads();
  AdConstants::showAd = true;
  fb->ShowStaticAd();

  EXPECT_EQ(FullScreen()["unit"], kInterstitial);
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_FALSE(fb->isLoaded);
  EXPECT_THAT(AdsServed(), ElementsAre("INTERSTITIAL"));
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).created, 2);
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).loads, 2);

  Frame();
  EXPECT_EQ(Logged("Fb Interstitial ad logged impression."), 1);
  EXPECT_EQ(Sandbox::Click(""), 1);
  Frame();
  EXPECT_EQ(Logged("Fb Interstitial ad clicked."), 1);

  // Closing it calls nothing back; the next one is ready by then.
  ASSERT_TRUE(Sandbox::Act(UserAction::Close));
  AwaitLoads();
  EXPECT_TRUE(fb->isLoaded);
  EXPECT_THAT(AdsServed(), IsEmpty());
}

TEST_F(AudienceAdapterTest, ShowStaticAdBeforeTheLoadShowsNothingAndRequestsASecondAd) {
  AdConstants::showAd = true;
  fb->ShowStaticAd();
  EXPECT_TRUE(FullScreen().is_null());
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_THAT(AdsServed(), IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).created, 2);
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).destroyed, 0);  // the first is dropped, not disposed
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).loads, 2);
}

// The dropped first ad still reports its load, while the ad now held is loading: that load
// must not make the adapter claim a show the SDK refused.
TEST_F(AudienceAdapterTest, ALoadReportedByADroppedAdDoesNotPassForAShow) {
  Sandbox::SetLatency(kInterstitial, 5);
  fb->ShowStaticAd();  // drops the loading first ad for a second one, which takes long
  AwaitLoads();
  ASSERT_TRUE(fb->isLoaded);

  AdConstants::showAd = true;
  fb->ShowStaticAd();
  EXPECT_TRUE(FullScreen().is_null());
  EXPECT_TRUE(AdConstants::showAd);  // the dispatcher goes on to its next code
  EXPECT_THAT(AdsServed(), IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).shows, 0);
}

TEST_F(AudienceAdapterTest, AFailedFullScreenLoadIsLoggedAndRequestedAgainOnTheNextShow) {
  Sandbox::ForceOutcome(kInterstitial, LoadOutcome::NoFill);
  AwaitLoads();
  EXPECT_FALSE(fb->isLoaded);
  EXPECT_EQ(Logged("Fb Interstitial ad failed to load with error: No fill"), 1);
  EXPECT_EQ(Sandbox::ForUnit(kInterstitial).loads, 1);  // no retry of its own

  Sandbox::ForceOutcome(kInterstitial, LoadOutcome::Fill);
  AdConstants::showAd = true;
  fb->ShowStaticAd();
  EXPECT_TRUE(AdConstants::showAd);
  AwaitLoads();
  EXPECT_TRUE(fb->isLoaded);
  fb->ShowStaticAd();
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_THAT(AdsServed(), ElementsAre("INTERSTITIAL"));
}

// ---- The rewarded video's state machine --------------------------------------------------

enum class Event { Load, Loaded, LoadFailed, ValidationFailed, Closed, ScreenDestroyed };

struct Transition {
  const char* what;
  std::vector<State> from;
  Event event;
  bool didClose = false;          // before the event
  bool rewardPending = false;     // AdConstants::isRewardedAd before the event
  bool rewardedLoaded = false;    // isRewardedLoaded before the event
  std::optional<State> to;        // empty: unchanged
  bool didCloseAfter = false;
  bool rewardedLoadedAfter = false;
  bool newVideo = false;          // a new video object, with its load started
  bool oldDisposed = false;
  int rewards = 0;
};

const std::vector<State> kAnyState = {State::DEFAULT, State::LOADING, State::LOADED,
                                      State::SHOWN,   State::FAILED,  State::NOT_AVAILABLE};

const Transition kTransitions[] = {
    {.what = "a load from rest",
     .from = {State::DEFAULT, State::SHOWN, State::FAILED, State::NOT_AVAILABLE},
     .event = Event::Load,
     .to = State::LOADING,
     .newVideo = true},
    {.what = "a load while busy", .from = {State::LOADING, State::LOADED}, .event = Event::Load, .to = std::nullopt},
    {.what = "loaded",
     .from = kAnyState,
     .event = Event::Loaded,
     .didClose = true,
     .to = State::LOADED,
     .didCloseAfter = false,
     .rewardedLoadedAfter = true},
    {.what = "load failed",
     .from = kAnyState,
     .event = Event::LoadFailed,
     .didClose = true,
     .rewardedLoaded = true,
     .to = State::FAILED,
     .didCloseAfter = true,
     .rewardedLoadedAfter = true},
    {.what = "reward validation failed",
     .from = kAnyState,
     .event = Event::ValidationFailed,
     .rewardedLoaded = true,
     .to = State::FAILED,
     .rewardedLoadedAfter = true},
    {.what = "closed with a reward pending",
     .from = kAnyState,
     .event = Event::Closed,
     .rewardPending = true,
     .to = State::LOADING,
     .didCloseAfter = true,
     .newVideo = true,
     .oldDisposed = true,
     .rewards = 1},
    {.what = "closed with no reward pending",
     .from = kAnyState,
     .event = Event::Closed,
     .to = State::LOADING,
     .didCloseAfter = true,
     .newVideo = true,
     .oldDisposed = true},
    {.what = "screen destroyed without a close", .from = kAnyState, .event = Event::ScreenDestroyed, .to = State::SHOWN},
    {.what = "screen destroyed after the close",
     .from = kAnyState,
     .event = Event::ScreenDestroyed,
     .didClose = true,
     .to = std::nullopt,
     .didCloseAfter = true},
};

// The events come as the SDK's callbacks on the video the adapter holds, called here directly
// so that every state can meet every event.
TEST_F(AudienceAdapterTest, RewardedStateMachine) {
  AwaitLoads();
  for (const Transition& t : kTransitions) {
    for (State from : t.from) {
      SCOPED_TRACE(std::string(t.what) + " in " + Name(from));
      fb->state = from;
      fb->didClose = t.didClose;
      fb->isRewardedLoaded = t.rewardedLoaded;
      AdConstants::isRewardedAd = t.rewardPending;
      AdConstants::sawRewardedAd = false;
      rewards.clear();
      AdsServed();
      auto video = fb->rewardedVideoAd;
      ASSERT_TRUE(video);
      auto before = Sandbox::ForUnit(kRewarded);

      switch (t.event) {
        case Event::Load: fb->LoadRewardedVideo(); break;
        case Event::Loaded: video->onLoaded(); break;
        case Event::LoadFailed: video->onError("No fill"); break;
        case Event::ValidationFailed: video->onRewardValidationFailed(); break;
        case Event::Closed: video->onClosed(); break;
        case Event::ScreenDestroyed: video->onScreenDestroyed(); break;
      }

      EXPECT_EQ(Name(fb->state), Name(t.to.value_or(from)));
      EXPECT_EQ(fb->didClose, t.didCloseAfter);
      EXPECT_EQ(fb->isRewardedLoaded, t.rewardedLoadedAfter);
      auto after = Sandbox::ForUnit(kRewarded);
      EXPECT_EQ(after.created - before.created, t.newVideo ? 1 : 0);
      EXPECT_EQ(after.loads - before.loads, t.newVideo ? 1 : 0);
      EXPECT_EQ(fb->rewardedVideoAd != video, t.newVideo);
      EXPECT_EQ(video->isDisposed(), t.oldDisposed);
      EXPECT_EQ(rewards, std::vector<bool>(t.rewards, true));
      EXPECT_EQ(AdsServed(), t.rewards ? Strings{"REWARDED"} : Strings{});
      EXPECT_EQ(AdConstants::isRewardedAd, t.rewardPending && t.rewards == 0);
      EXPECT_FALSE(AdConstants::sawRewardedAd);  // the dispatcher clears it after the reward
    }
  }
}

// ---- Rewarded videos shown through the SDK -----------------------------------------------

struct Ending {
  const char* profile;      // what the viewer does, by the sandbox's profile
  int rewards;
  State state;              // once the SDK has said all it has to say
  bool nextVideoLoaded;     // a new video loaded of its own accord
  bool reloadsWhenAsked;    // LoadRewardedVideo() then starts a new one
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.profile; }

class AudienceRewardedEndingTest : public AudienceAdapterTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(AudienceRewardedEndingTest, TheRewardComesWithTheClose) {
  const Ending& e = GetParam();
  UseProfile(std::string(R"({"default": {)") + e.profile + "}}");
  AwaitLoads();
  ASSERT_TRUE(fb->isRewardedLoaded);

  // As the dispatcher starts a rewarded placement.
  AdConstants::isRewardedAd = true;
  AdConstants::showAd = true;
  fb->ShowRewardedVideo();
  EXPECT_EQ(FullScreen()["unit"], kRewarded);
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_TRUE(AdConstants::isRewardedAd);
  EXPECT_FALSE(fb->isRewardedLoaded);
  EXPECT_EQ(fb->state, State::LOADED);
  EXPECT_THAT(AdsServed(), IsEmpty());  // nothing is reported when the show starts

  world.Advance(1.2);  // the watch, and the callbacks that end it
  AwaitLoads();        // and a next load, if one was started
  EXPECT_EQ(rewards, std::vector<bool>(e.rewards, true));
  EXPECT_EQ(AdsServed(), e.rewards ? Strings{"REWARDED"} : Strings{});
  EXPECT_EQ(AdConstants::isRewardedAd, e.rewards == 0);
  EXPECT_EQ(Name(fb->state), Name(e.state));
  EXPECT_EQ(fb->isRewardedLoaded, e.nextVideoLoaded);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).created, e.nextVideoLoaded ? 2 : 1);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).destroyed, e.nextVideoLoaded ? 1 : 0);

  const int created = Sandbox::ForUnit(kRewarded).created;
  fb->LoadRewardedVideo();  // the dispatcher's availability check
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).created, created + (e.reloadsWhenAsked ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    UserActions, AudienceRewardedEndingTest,
    ::testing::Values(
        Ending{R"("user": "finish")", 1, State::LOADED, true, false},
        // A failed server-side validation still ends with a close, which grants the reward.
        Ending{R"("user": "finish", "validation": "failure")", 1, State::LOADED, true, false},
        Ending{R"("user": "skip")", 1, State::LOADED, true, false},
        Ending{R"("user": "close")", 1, State::LOADED, true, false},
        // The playback fails (failed, then the screen goes): no reward, no new load of its own.
        Ending{R"("user": "fail")", 0, State::SHOWN, false, true},
        Ending{R"("user": "destroy")", 0, State::SHOWN, false, true},
        // The SDK never ends the show: the adapter has no further video for this run.
        Ending{R"("user": "stay")", 0, State::LOADED, false, false}));

TEST_F(AudienceAdapterTest, ShowRewardedVideoWithNoVideoLoadedOnlyRequestsOne) {
  auto expectNothingShown = [] {
    EXPECT_TRUE(FullScreen().is_null());
    EXPECT_TRUE(AdConstants::showAd);
    EXPECT_FALSE(AdConstants::isRewardedAd);
  };
  AdConstants::showAd = true;
  Frame();
  ASSERT_EQ(fb->state, State::LOADING);
  fb->ShowRewardedVideo();  // the load under way is left alone
  expectNothingShown();
  EXPECT_EQ(fb->state, State::LOADING);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).created, 1);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).loads, 1);

  Sandbox::ForceOutcome(kRewarded, LoadOutcome::Error);
  AwaitLoads();
  ASSERT_EQ(fb->state, State::FAILED);
  EXPECT_FALSE(fb->isRewardedLoaded);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).loads, 1);  // a failed load waits to be asked again
  fb->ShowRewardedVideo();
  expectNothingShown();
  EXPECT_EQ(fb->state, State::LOADING);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).created, 2);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).loads, 2);
  EXPECT_THAT(AdsServed(), IsEmpty());
}

// A refused show must not pass for a shown video: the player would wait for a reward that
// never comes, and the adapter would never load another.
TEST_F(AudienceAdapterTest, ARewardedVideoRefusedByTheSdkStaysLoadedAndUnreported) {
  UseProfile(R"({"default": {"user": "stay"}})");
  AwaitLoads();
  fb->ShowStaticAd();  // the full-screen ad holds the screen
  ASSERT_EQ(FullScreen()["unit"], kInterstitial);

  AdConstants::showAd = true;
  fb->ShowRewardedVideo();
  EXPECT_TRUE(AdConstants::showAd);
  EXPECT_FALSE(AdConstants::isRewardedAd);
  EXPECT_TRUE(fb->isRewardedLoaded);
  EXPECT_EQ(Sandbox::ForUnit(kRewarded).shows, 0);

  ASSERT_TRUE(Sandbox::Act(UserAction::Close));
  fb->ShowRewardedVideo();
  EXPECT_EQ(FullScreen()["unit"], kRewarded);
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_TRUE(AdConstants::isRewardedAd);
}

// ---- The banner ------------------------------------------------------------------------

TEST_F(AudienceAdapterTest, TheBannerShowsAtItsPositionOnceLoaded) {
  struct Case {
    qf::Json setting;  // what the scene writes into adPosition; null: left as constructed
    const char* position;
  } cases[] = {{nullptr, "bottom"}, {1, "top"}, {"Custom", "custom"}};
  const qf::FieldInfo* field = qf::Registry::Get().Of<FacebookAdListener>()->Field("adPosition");
  ASSERT_NE(field, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    qf::Log::Clear();
    if (!c.setting.is_null()) {
      qf::detail::NoRefs none;
      field->ops->set(field->address(static_cast<qf::Component*>(fb)), c.setting, none);
    }
    fb->ShowBannerAd();
    ASSERT_EQ(Banners().size(), 1u);
    EXPECT_EQ(Banners()[0]["onScreen"], false);
    AwaitLoads();
    ASSERT_EQ(Banners().size(), 1u);
    EXPECT_EQ(Banners()[0]["unit"], kBanner);
    EXPECT_EQ(Banners()[0]["position"], c.position);
    EXPECT_EQ(Banners()[0]["onScreen"], true);
    EXPECT_EQ(Logged("Banner loaded."), 1);
    EXPECT_EQ(Logged("Banner logged impression."), 1);
    EXPECT_EQ(Sandbox::Click(kBanner), 1);
    Frame();
    EXPECT_EQ(Logged("Banner clicked."), 1);
    fb->HideBannerAd();
  }
  EXPECT_THAT(AdsServed(), IsEmpty());
}

TEST_F(AudienceAdapterTest, HideDisposesTheBannerAndShowBuildsANewOne) {
  fb->ShowBannerAd();
  AwaitLoads();
  fb->ShowBannerAd();  // a second show replaces the banner rather than stacking one
  EXPECT_EQ(Sandbox::ForUnit(kBanner).destroyed, 1);
  EXPECT_EQ(Banners().size(), 1u);

  fb->HideBannerAd();
  EXPECT_THAT(Banners(), IsEmpty());
  EXPECT_EQ(Sandbox::ForUnit(kBanner).destroyed, 2);
  fb->HideBannerAd();  // nothing left to hide
  EXPECT_EQ(Sandbox::ForUnit(kBanner).destroyed, 2);

  fb->ShowBannerAd();
  AwaitLoads();
  EXPECT_EQ(Sandbox::ForUnit(kBanner).created, 3);
  ASSERT_EQ(Banners().size(), 1u);
  EXPECT_EQ(Banners()[0]["position"], "bottom");
  EXPECT_EQ(Banners()[0]["onScreen"], true);
}

TEST_F(AudienceAdapterTest, BannerFailuresAreLoggedAndTheGameGoesOn) {
  Sandbox::ForceOutcome(kBanner, LoadOutcome::NoFill);
  fb->ShowBannerAd();
  AwaitLoads();
  EXPECT_EQ(Logged("Banner failed to load with error: No fill"), 1);
  EXPECT_EQ(Banners()[0]["onScreen"], false);

  // The SDK refuses to build a banner without a placement.
  std::string refusal;
  try {
    an::AdView::Create("", an::AdSize::BannerHeight50);
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  ASSERT_FALSE(refusal.empty());
  AdConstants::fbBannerID = "";
  EXPECT_NO_THROW(fb->ShowBannerAd());
  EXPECT_EQ(Logged("Exception: " + refusal), 1);
  EXPECT_THAT(Banners(), IsEmpty());  // the old banner was disposed before the attempt
  EXPECT_NO_THROW(fb->HideBannerAd());
}

}  // namespace
