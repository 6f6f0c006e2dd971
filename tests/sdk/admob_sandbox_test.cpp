// The AdMob sandbox: loads that end after their latency as the profile says, events raised on
// the SDK's own thread once for each handler, shows that end as the user acts, destroyed and
// dropped objects, banners, the shared reward-based video and runs that end with their world.
#include <fstream>
#include <thread>

#include <gmock/gmock.h>

#include "sdk/admob/admob.h"
#include "support/test_support.h"
#include "sdk/sandbox_fixture.h"

namespace qf::sdk::test {
namespace {

namespace am = qf::sdk::admob;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The tests follow one path: load a profile, hook a Recorder to an ad's events, let world time
// pass, then compare the recorded names, in order, with the expected list. Time and delivery are
// separate steps: frames make a load or a show come due, and am::Sandbox::Flush lets the SDK's
// thread raise what was queued, so events are read only after Settle. Counters and the ad on
// screen come from the static Sandbox, which the base class resets around each test. Handlers keep
// the address of their recorder, so a recorder has to outlive the events raised into it.
class AdMobSandboxTest : public SandboxTest {
 protected:
  // This member hides the free function of the same name, so the call has to be qualified in full.
  // The ASSERT in that function returns only from the helper: a refused profile marks the test as
  // failed but does not stop it.
  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir.path(), json); }
  // Runs the frames and lets the SDK's thread raise what came due in them.
  void Settle(double seconds) {
    // The frames come first, because Flush can raise only what they or an earlier call have
    // queued. Settle(0) asks for no game time and delivers what a call such as Show has just
    // queued.
    Wait(seconds);
    am::Sandbox::Flush();
  }
  // Failures are recorded with their message, so one expected list checks both the order of events
  // and the error text.
  void Watch(am::Ad& ad) {
    ad.OnAdLoaded += events.On("loaded");
    ad.OnAdFailedToLoad += [this](const am::AdError& error) { events.Add("failed: " + error.message); };
  }
  void Watch(am::InterstitialAd& ad) {
    // The cast selects the overload for am::Ad. Passing `ad` as it is would pick this same
    // function again and recurse without end.
    Watch(static_cast<am::Ad&>(ad));
    ad.OnAdOpening += events.On("opening");
    ad.OnAdClosed += events.On("closed");
    ad.OnAdLeavingApplication += events.On("leaving");
  }
  void Watch(am::RewardedAd& ad) {
    Watch(static_cast<am::Ad&>(ad));
    ad.OnAdOpening += events.On("opening");
    // The prefix differs from the "failed: " of a failed load, so the expected lists can tell the
    // two failures apart.
    ad.OnAdFailedToShow += [this](const am::AdError& error) { events.Add("failed to show: " + error.message); };
    ad.OnUserEarnedReward += events.On("reward");
    ad.OnAdClosed += events.On("closed");
  }
  // Handlers are added with +=, and this ad is a shared object, so watching it twice in one run
  // would record its events twice. A loop over cases has to call Sandbox::Reset in between, which
  // brings a new object.
  void Watch(am::RewardBasedVideoAd& ad) {
    Watch(static_cast<am::Ad&>(ad));
    ad.OnAdOpening += events.On("opening");
    ad.OnAdStarted += events.On("started");
    ad.OnAdRewarded += events.On("rewarded");
    ad.OnAdClosed += events.On("closed");
    ad.OnAdLeavingApplication += events.On("leaving");
  }

  qf::test::TempDir dir;
  Recorder events;
  // Built with no tag and no extras; InitialisationAndRequestsAreRecordedAsGiven relies on it
  // being bare.
  const am::AdRequest request = am::AdRequest::Builder().Build();
};

TEST_F(AdMobSandboxTest, LoadsEndAfterTheirLatencyWithTheProfilesOutcome) {
  // "no" and "broken" set only their outcome and inherit the latency of 1 from "default"; "yes"
  // has no entry at all and gets a fill.
  UseProfile(R"({"default": {"latency": 1}, "no": {"load": "nofill"}, "broken": {"load": "error"}})");
  struct Case {
    const char* unit;
    const char* event;
    bool loaded;
  } cases[] = {{"yes", "loaded", true}, {"no", "failed: No fill", false}, {"broken", "failed: Internal error", false}};
  std::vector<std::shared_ptr<am::InterstitialAd>> ads;
  // The handlers keep raw addresses of the recorders. Holding them by unique_ptr keeps those
  // addresses valid when the vector grows.
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (const Case& c : cases) {
    ads.push_back(am::InterstitialAd::Create(c.unit));
    recorders.push_back(std::make_unique<Recorder>());
    ads.back()->OnAdLoaded += recorders.back()->On("loaded");
    // The pointer is taken now, by init-capture. Calling recorders.back() inside the handler would
    // find the last case's recorder by the time the event arrives.
    ads.back()->OnAdFailedToLoad += [r = recorders.back().get()](const am::AdError& e) { r->Add("failed: " + e.message); };
    ads.back()->LoadAd(request);
  }
  // 0.9 s is short of the latency of 1 s; the 0.2 s below brings the total to 1.1 s, so the loads
  // end between the two rounds of checks.
  Settle(0.9);
  for (size_t i = 0; i < ads.size(); ++i) {
    EXPECT_THAT(recorders[i]->names(), IsEmpty()) << cases[i].unit;
    EXPECT_FALSE(ads[i]->IsLoaded());
  }
  Settle(0.2);
  for (size_t i = 0; i < ads.size(); ++i) {
    EXPECT_THAT(recorders[i]->names(), ElementsAre(cases[i].event)) << cases[i].unit;
    EXPECT_EQ(ads[i]->IsLoaded(), cases[i].loaded) << cases[i].unit;
  }
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Interstitial).created, 3);
  // A load counts when it is started, whatever its outcome: the two that failed are among the
  // three.
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Interstitial).loads, 3);
  EXPECT_EQ(Sandbox::ForUnit("no").loads, 1);
}

TEST_F(AdMobSandboxTest, LoadsRunOnUnscaledTimeSoAPausedGameStillGetsItsAd) {
  world.clock.setTimeScale(0);
  auto ad = am::RewardedAd::Create("r");
  Watch(*ad);
  ad->LoadAd(request);
  // No profile is loaded here, so the shipped latency applies, and 0.6 s is enough for it.
  Settle(0.6);
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
  EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdMobSandboxTest, EventsArriveOnTheSdksOwnThreadOnceForEachHandler) {
  auto ad = am::RewardedAd::Create("r");
  Recorder first, second;
  ad->OnAdLoaded += first.On("loaded");
  ad->OnAdLoaded += second.On("loaded");
  ad->OnAdOpening += first.On("opening");
  ad->LoadAd(request);
  ad->LoadAd(request);  // joins the load in flight
  Settle(0.6);
  ad->Show();
  Settle(0);
  Settle(2);  // the shipped profile finishes the video; nothing more is raised to these handlers

  // ASSERT rather than EXPECT, because threads()[0] below must not be read from an empty list.
  ASSERT_THAT(first.names(), ElementsAre("loaded", "opening"));
  ASSERT_THAT(second.names(), ElementsAre("loaded"));
  for (auto thread : first.threads()) EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(first.threads()[0], second.threads()[0]);  // one SDK thread
  EXPECT_EQ(Sandbox::ForUnit("r").loads, 1);
}

// Each case scripts the user through the profile; the driver's actions take the same path.
TEST_F(AdMobSandboxTest, AShownAdEndsAsTheUserActs) {
  enum Kind { kInterstitial, kRewarded, kRewardBasedVideo };
  // In these cases an interstitial reports a failed show with a plain "closed", while a rewarded
  // ad has an event of its own for it. "destroy" ends the show without a closing event for any of
  // the three kinds.
  struct Case {
    Kind kind;
    const char* user;
    std::vector<std::string> events;
  } cases[] = {
      {kRewarded, "finish", {"loaded", "opening", "reward", "closed"}},
      {kRewarded, "skip", {"loaded", "opening", "closed"}},
      {kRewarded, "close", {"loaded", "opening", "closed"}},
      {kRewarded, "fail", {"loaded", "opening", "failed to show: The video failed to play."}},
      {kRewarded, "destroy", {"loaded", "opening"}},
      {kInterstitial, "finish", {"loaded", "opening", "closed"}},
      {kInterstitial, "fail", {"loaded", "opening", "closed"}},
      {kInterstitial, "destroy", {"loaded", "opening"}},
      {kRewardBasedVideo, "finish", {"loaded", "opening", "started", "rewarded", "closed"}},
      {kRewardBasedVideo, "skip", {"loaded", "opening", "started", "closed"}},
      {kRewardBasedVideo, "destroy", {"loaded", "opening", "started"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.user);
    // Reset has to come before UseProfile, since it puts the shipped profile back and would
    // discard the case's own. It also gives the next reward-based case a shared object without the
    // previous case's handlers.
    Sandbox::Reset();
    events.Clear();
    // The raw string stops inside an open quote which the last piece closes: "skip" gives
    // {"default": {"latency": 0, "watch": 1, "user": "skip"}}.
    UseProfile(std::string(R"({"default": {"latency": 0, "watch": 1, "user": ")") + c.user + "\"}}");
    // The common base is enough for Show and IsLoaded, but Watch has to be called on the concrete
    // type: overloads are chosen at compile time, and through this pointer only the load events
    // would be hooked.
    std::shared_ptr<am::FullScreenAd> ad;
    if (c.kind == kInterstitial) {
      auto interstitial = am::InterstitialAd::Create("u");
      Watch(*interstitial);
      interstitial->LoadAd(request);
      ad = interstitial;
    } else if (c.kind == kRewarded) {
      auto rewarded = am::RewardedAd::Create("u");
      Watch(*rewarded);
      rewarded->LoadAd(request);
      ad = rewarded;
    } else {
      auto video = am::RewardBasedVideoAd::Instance();
      Watch(*video);
      video->LoadAd(request, "u");
      ad = video;
    }
    Settle(0.1);
    ad->Show();
    // Show uses up the loaded ad at once, before any frame runs.
    EXPECT_FALSE(ad->IsLoaded());
    // Half of the watch time of 1 s. The 0.7 s that follows makes 1.2 s, past its end.
    Settle(0.5);
    EXPECT_FALSE(Sandbox::Showing()["fullScreen"].is_null());  // still watching
    Settle(0.7);
    EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
    EXPECT_THAT(events.names(), ElementsAreArray(c.events));
  }
}

TEST_F(AdMobSandboxTest, ShowNeedsALoadedAdAndAFreeScreen) {
  // "stay" keeps the first ad on screen until the test acts, so the second ad finds the screen
  // taken.
  UseProfile(R"({"default": {"latency": 0, "user": "stay"}})");
  auto first = am::RewardedAd::Create("a"), second = am::RewardedAd::Create("b");
  Watch(*first);
  Recorder secondEvents;
  second->OnAdFailedToShow += [&](const am::AdError& e) { secondEvents.Add(e.message); };

  // The refusal is an event too. It waits for the Settle below and is raised ahead of "loaded",
  // because it was queued first.
  first->Show();  // nothing loaded yet
  first->LoadAd(request);
  second->LoadAd(request);
  Settle(0.1);
  first->Show();
  first->Show();  // shown already: a loaded ad shows once
  second->Show();  // the screen is taken
  Settle(0);

  EXPECT_THAT(events.names(), ElementsAre("failed to show: The ad is not ready.", "loaded", "opening",
                                          "failed to show: The ad is not ready."));
  EXPECT_THAT(secondEvents.names(), ElementsAre("Another ad is on screen."));
  // Being refused for a taken screen does not use up the ad; it can still be shown later.
  EXPECT_TRUE(second->IsLoaded());
  EXPECT_EQ(Sandbox::Showing()["fullScreen"]["unit"], "a");
  // Show was called four times, and the three refusals are not counted.
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Rewarded).shows, 1);

  // The profile's user stays; the driver's action ends the show.
  EXPECT_TRUE(Sandbox::Act(UserAction::Finish));
  // Act has already ended the show; this delivers the "reward" and "closed" it queued.
  Settle(0);
  EXPECT_THAT(events.names(), ElementsAre("failed to show: The ad is not ready.", "loaded", "opening",
                                          "failed to show: The ad is not ready.", "reward", "closed"));
  // With the screen free again there is no ad to act on, which Act reports as false.
  EXPECT_FALSE(Sandbox::Act(UserAction::Finish));
}

TEST_F(AdMobSandboxTest, DestroyEndsTheLoadTheShowAndTheQueuedEvents) {
  UseProfile(R"({"default": {"latency": 1, "user": "stay"}})");
  auto loading = am::InterstitialAd::Create("a");
  Watch(*loading);
  loading->LoadAd(request);
  Settle(0.5);
  // Destroyed halfway through its latency. By the end of the next Settle 1.5 s have passed, so a
  // load still alive would have raised its event.
  loading->Destroy();
  loading->LoadAd(request);  // a destroyed ad loads no more
  Settle(1);
  EXPECT_THAT(events.names(), IsEmpty());
  EXPECT_FALSE(loading->IsLoaded());

  auto shown = am::InterstitialAd::Create("b");
  Watch(*shown);
  shown->LoadAd(request);
  Settle(1.1);
  shown->Show();
  shown->Destroy();
  Settle(0);
  EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
  EXPECT_FALSE(Sandbox::Act(UserAction::Finish));

  Counters counters = Sandbox::Get(Network::AdMob, AdType::Interstitial);
  EXPECT_EQ(counters.created, 2);
  EXPECT_EQ(counters.destroyed, 2);
  // LoadAd was called three times; the call on the destroyed ad is not counted.
  EXPECT_EQ(counters.loads, 2);
  // The show counts even though the ad was destroyed straight after it.
  EXPECT_EQ(counters.shows, 1);
}

TEST_F(AdMobSandboxTest, AnAdDroppedWithoutDestroyStillRaisesItsLoadsEvent) {
  auto ad = am::RewardedAd::Create("r");
  Watch(*ad);
  ad->LoadAd(request);
  // This lets go of the test's only reference while the load is in flight. The handlers still run,
  // so whatever they capture has to live longer than the ad's handle.
  ad.reset();
  Settle(0.6);
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
  // Only Destroy counts as destroying; letting go of the pointer does not.
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Rewarded).destroyed, 0);
}

TEST_F(AdMobSandboxTest, TheRewardBasedVideoIsOneObjectLoadedPerUnit) {
  auto video = am::RewardBasedVideoAd::Instance();
  EXPECT_EQ(video, am::RewardBasedVideoAd::Instance());
  Watch(*video);
  video->LoadAd(request, "first");
  video->LoadAd(request, "second");  // joins the load in flight
  Settle(0.6);
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
  // The joined call did not change the unit: the load in flight keeps the one it started with.
  EXPECT_EQ(video->adUnitId(), "first");

  video->Show();
  // The click falls while the video is on screen, which places "leaving" between "started" and
  // "rewarded".
  Sandbox::Click("");
  Settle(2);
  video->LoadAd(request, "second");
  Settle(0.6);
  EXPECT_THAT(events.names(), ElementsAre("loaded", "opening", "started", "leaving", "rewarded", "closed", "loaded"));
  EXPECT_EQ(video->adUnitId(), "second");
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::RewardBasedVideo).created, 1);
  // Three LoadAd calls make two loads, because the joined one is not counted.
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::RewardBasedVideo).loads, 2);

  // A new run is a new app: a new shared object, without the old run's handlers.
  Sandbox::Reset();
  // `video` still holds the old object, so the new one cannot reuse its address and the comparison
  // means what it says.
  EXPECT_NE(am::RewardBasedVideoAd::Instance(), video);
}

TEST_F(AdMobSandboxTest, BannersShowOnceLoadedUntilHiddenOrDestroyed) {
  // Both banners use the unit "b", so the clicks and counters below cover the two together.
  auto banner = am::BannerView::Create("b", am::AdSize::Banner, am::AdPosition::Bottom);
  auto custom = am::BannerView::Create("b", am::AdSize{270, 480}, am::AdPosition::Center);
  banner->OnAdLoaded += events.On("loaded");
  banner->OnAdOpening += events.On("opening");
  banner->OnAdLeavingApplication += events.On("leaving");
  banner->OnAdClosed += events.On("closed");
  banner->LoadAd(request);
  EXPECT_FALSE(banner->isOnScreen());
  Settle(0.6);
  EXPECT_TRUE(banner->isOnScreen());
  EXPECT_FALSE(custom->isOnScreen());  // never loaded

  banner->Hide();
  // The result is 0 while the only loaded banner is hidden and 1 once it is back. The custom
  // banner, never loaded, adds nothing to either.
  EXPECT_EQ(Sandbox::Click("b"), 0);
  banner->Show();
  EXPECT_EQ(Sandbox::Click("b"), 1);
  Settle(0);
  // A single click gives "opening", "leaving" and "closed"; the click on the hidden banner left no
  // event.
  EXPECT_THAT(events.names(), ElementsAre("loaded", "opening", "leaving", "closed"));

  nlohmann::json banners = Sandbox::Showing()["banners"];
  // The list holds existing banners in order of creation, including the one that never loaded. The
  // size is asserted because the lines below index into it.
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0], (nlohmann::json{{"network", "admob"}, {"unit", "b"}, {"position", "Bottom"},
                                         {"width", 320}, {"height", 50}, {"onScreen", true}}));
  EXPECT_EQ(banners[1]["position"], "Center");
  EXPECT_EQ(banners[1]["width"], 270);

  // A banner the game drops is still the SDK's; only Destroy takes it away.
  custom.reset();
  banner->Destroy();
  ASSERT_EQ(Sandbox::Showing()["banners"].size(), 1u);
  EXPECT_EQ(Sandbox::Showing()["banners"][0]["position"], "Center");
  Counters counters = Sandbox::Get(Network::AdMob, AdType::Banner);
  EXPECT_EQ(counters.created, 2);
  EXPECT_EQ(counters.destroyed, 1);
  // Both shows belong to `banner`: one when its load ended and one when it came back after Hide.
  EXPECT_EQ(counters.shows, 2);
}

TEST_F(AdMobSandboxTest, InitialisationAndRequestsAreRecordedAsGiven) {
  am::MobileAds::SetiOSAppPauseOnBackground(true);
  am::MobileAds::Initialize("app-1");
  EXPECT_EQ(am::Sandbox::appId(), "app-1");
  EXPECT_TRUE(am::Sandbox::iOSAppPauseOnBackground());
  EXPECT_EQ(Sandbox::Initializations(Network::AdMob), 1);

  auto ad = am::InterstitialAd::Create("i");
  EXPECT_FALSE(ad->lastRequest());
  ad->LoadAd(am::AdRequest::Builder().TagForChildDirectedTreatment(false).AddExtra("npa", "1").Build());
  ASSERT_TRUE(ad->lastRequest());
  // Comparing with an optional keeps an explicit false apart from no tag at all, which a plain
  // false could not do.
  EXPECT_EQ(ad->lastRequest()->tagForChildDirectedTreatment(), std::optional<bool>(false));
  EXPECT_EQ(ad->lastRequest()->extras(), (std::map<std::string, std::string>{{"npa", "1"}}));
  ad->LoadAd(request);  // a bare request carries no tag at all
  // No frame has run since the first LoadAd, yet lastRequest already gives the newer request.
  EXPECT_FALSE(ad->lastRequest()->tagForChildDirectedTreatment().has_value());
  EXPECT_THAT(ad->lastRequest()->extras(), IsEmpty());
}

TEST_F(AdMobSandboxTest, ARunEndsWithItsWorld) {
  {
    // `ad` is declared after this world and so is released before it. A dropped ad would still
    // raise its event, so the silence checked below comes from the end of the world.
    World inner;
    am::MobileAds::Initialize("app");
    auto ad = am::RewardedAd::Create("r");
    Watch(*ad);
    ad->LoadAd(request);
    // 0.2 s leaves the load pending. The Settle(1) on the outer world would be long enough to end
    // it if the run were still alive.
    inner.Advance(0.2);
  }
  Settle(1);
  EXPECT_THAT(events.names(), IsEmpty());
  EXPECT_EQ(Sandbox::Initializations(Network::AdMob), 0);
  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Rewarded).created, 0);
}

TEST_F(AdMobSandboxTest, CallsOffTheGameLoopAreRefused) {
  auto ad = am::RewardedAd::Create("r");
  // Joined at once, so the call is over before the log and the counters are read. The refusal
  // leaves a log line and starts no load.
  std::thread([&] { ad->LoadAd(request); }).join();
  EXPECT_TRUE(Log::Contains("RewardedAd.LoadAd called off the game loop"));
  EXPECT_EQ(Sandbox::ForUnit("r").loads, 0);
}

}  // namespace
}  // namespace qf::sdk::test
