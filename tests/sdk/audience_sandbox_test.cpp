// The Audience Network sandbox: callbacks on the game loop through the registered scene
// object, never inside the call; loads by the profile and the driver; shows that end as the
// user acts; disposal; the banner view.
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>

#include "sdk/audience/audience.h"
#include "sdk/sandbox_fixture.h"
#include "support/test_support.h"

namespace qf::sdk::test {
namespace {

namespace an = qf::sdk::audience;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The tests give an ad its callbacks, register it with a scene object, run frames and compare the
// recorded names with the expected order. Callbacks arrive during the world's frames on the test's
// own thread, so Wait and Frame are enough and there is no separate flush. An ad has to be
// registered before its callbacks can arrive, which is why Watch does both. Outcomes, counters and
// the ad on screen are shared state in the static Sandbox, reset by the base class around each
// test.
class AudienceSandboxTest : public SandboxTest {
 protected:
  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir.path(), json); }
  // Callbacks are assigned, not added, so watching an ad again replaces its handlers. They keep a
  // reference to `to`, which has to live until the last callback.
  void Watch(an::Ad& ad, Recorder& to) {
    ad.Register(adapter);
    ad.onLoaded = to.On("loaded");
    ad.onError = [&to](const std::string& error) { to.Add("error: " + error); };
    ad.onImpression = to.On("impression");
    ad.onClicked = to.On("clicked");
  }
  void Watch(an::Ad& ad) { Watch(ad, events); }
  void Watch(an::RewardedVideoAd& ad) {
    // The cast selects the overload for an::Ad; without it this function would call itself for
    // ever. Interstitials and banners use that overload directly and so record no closing events.
    Watch(static_cast<an::Ad&>(ad));
    ad.onRewardValidationSucceeded = events.On("validated");
    ad.onRewardValidationFailed = events.On("validation failed");
    ad.onClosed = events.On("closed");
    ad.onScreenDestroyed = events.On("screen destroyed");
  }

  qf::test::TempDir dir;
  GameObject* adapter = world.CreateObject("AdController");
  Recorder events;
};

TEST_F(AudienceSandboxTest, CallbacksComeOnTheGameLoopAtALaterFrame) {
  auto ad = an::InterstitialAd::Create("i");
  Watch(*ad);
  ad->LoadAd();
  // The checks at 0.4 s and 0.6 s enclose the shipped profile's latency, under which this ad
  // loads.
  Wait(0.4);
  EXPECT_THAT(events.names(), IsEmpty());
  Wait(0.2);
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
  EXPECT_TRUE(ad->IsValid());

  EXPECT_TRUE(ad->Show());
  EXPECT_THAT(events.names(), ElementsAre("loaded"));  // not inside the call
  // One frame is enough to deliver what Show queued.
  Frame();
  EXPECT_THAT(events.names(), ElementsAre("loaded", "impression"));
  for (auto thread : events.threads()) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(AudienceSandboxTest, CallbacksGoOnlyThroughALiveRegisteredObject) {
  Recorder unregistered, orphaned;
  auto lost = an::InterstitialAd::Create("lost");
  lost->onLoaded = unregistered.On("loaded");
  auto orphan = an::InterstitialAd::Create("orphan");
  GameObject* gone = world.CreateObject("Gone");
  orphan->Register(gone);
  orphan->onLoaded = orphaned.On("loaded");
  auto kept = an::InterstitialAd::Create("kept");
  Watch(*kept);
  for (auto* ad : {lost.get(), orphan.get(), kept.get()}) ad->LoadAd();
  // All three loads are under way by now, so `orphan` loses its scene object between the start of
  // its load and the callback.
  Destroy(gone);
  Wait(0.6);

  EXPECT_THAT(unregistered.names(), IsEmpty());
  EXPECT_TRUE(Log::Contains("the ad for placement 'lost' is registered with no scene object"));
  EXPECT_THAT(orphaned.names(), IsEmpty());
  // An ad that was never registered is reported in the log; one whose object has been destroyed
  // falls silent without a message.
  EXPECT_FALSE(Log::Contains("'orphan'"));
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
}

TEST_F(AudienceSandboxTest, AForcedOutcomeHoldsForPendingAndLaterLoads) {
  auto first = an::RewardedVideoAd::Create("r");
  Watch(*first);
  first->LoadAd();
  // The first load began under a profile that fills, and this still changes its result: the
  // outcome is settled when the load ends, not when it starts.
  Sandbox::ForceOutcome("r", LoadOutcome::NoFill);
  Wait(0.6);
  auto second = an::RewardedVideoAd::Create("r");
  Watch(*second);
  second->LoadAd();
  Wait(0.6);
  Sandbox::ForceOutcome("r", LoadOutcome::Error);
  second->LoadAd();
  Wait(0.6);
  Sandbox::ForceOutcome("r", LoadOutcome::Fill);
  second->LoadAd();
  Wait(0.6);
  // Both ads write to the same recorder. The first "No fill" is from `first`, the other three
  // entries from `second`.
  EXPECT_THAT(events.names(), ElementsAre("error: No fill", "error: No fill", "error: Internal error", "loaded"));
  // The later switch to Fill does not bring back a load that has already failed.
  EXPECT_FALSE(first->IsValid());
  EXPECT_TRUE(second->IsValid());
  EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Rewarded).loads, 4);
}

TEST_F(AudienceSandboxTest, AShownAdEndsAsTheUserActs) {
  struct Case {
    bool rewarded;
    // A fragment pasted into the "default" entry, so a case can set more than one field, as the
    // one with "validation" does. A failed validation changes only the reward callback; the
    // closing ones still follow.
    const char* profile;
    std::vector<std::string> events;
  } cases[] = {
      {true, R"("user": "finish")", {"loaded", "impression", "validated", "closed", "screen destroyed"}},
      {true, R"("user": "finish", "validation": "failure")",
       {"loaded", "impression", "validation failed", "closed", "screen destroyed"}},
      {true, R"("user": "skip")", {"loaded", "impression", "closed", "screen destroyed"}},
      {true, R"("user": "close")", {"loaded", "impression", "closed", "screen destroyed"}},
      {true, R"("user": "fail")", {"loaded", "impression", "error: The video failed to play.", "screen destroyed"}},
      {true, R"("user": "destroy")", {"loaded", "impression", "screen destroyed"}},
      {false, R"("user": "finish")", {"loaded", "impression"}},
      {false, R"("user": "fail")", {"loaded", "impression", "error: The ad failed to show."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rewarded ? "rewarded " : "full-screen ") + c.profile);
    // Reset restores the shipped profile, so it has to run before the case's profile is loaded.
    Sandbox::Reset();
    events.Clear();
    UseProfile(std::string(R"({"default": {"latency": 0, "watch": 1, )") + c.profile + "}}");
    std::shared_ptr<an::Ad> ad;
    if (c.rewarded) {
      auto video = an::RewardedVideoAd::Create("u");
      Watch(*video);
      ad = video;
    } else {
      ad = an::InterstitialAd::Create("u");
      Watch(*ad);
    }
    ad->LoadAd();
    Wait(0.1);
    // Show is called on the concrete type: the cast gives null for an interstitial, and that picks
    // the other branch.
    auto* video = dynamic_cast<an::RewardedVideoAd*>(ad.get());
    EXPECT_TRUE(video ? video->Show() : static_cast<an::InterstitialAd&>(*ad).Show());
    Wait(0.5);
    EXPECT_FALSE(Sandbox::Showing()["fullScreen"].is_null());  // still watching
    // Together with the 0.5 s above this makes 1.2 s, past the watch time of 1 s.
    Wait(0.7);
    EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
    EXPECT_THAT(events.names(), ElementsAreArray(c.events));
  }
}

TEST_F(AudienceSandboxTest, ShowNeedsAValidAdAndShowsItOnce) {
  UseProfile(R"({"default": {"user": "stay"}})");
  auto ad = an::RewardedVideoAd::Create("r");
  Watch(*ad);
  EXPECT_FALSE(ad->Show());
  ad->LoadAd();
  Wait(0.6);
  EXPECT_TRUE(ad->Show());
  // Show uses up the ad at once, so a second Show is refused even before the next frame.
  EXPECT_FALSE(ad->IsValid());
  EXPECT_FALSE(ad->Show());
  Sandbox::Click("");
  Sandbox::Act(UserAction::Skip);
  // Show, the click and the skip all happened before any frame. This one frame delivers their four
  // callbacks in the order they were caused.
  Frame();
  EXPECT_THAT(events.names(), ElementsAre("loaded", "impression", "clicked", "closed", "screen destroyed"));
  EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Rewarded).shows, 1);
}

TEST_F(AudienceSandboxTest, DisposeEndsTheLoadTheShowAndThePendingCallbacks) {
  UseProfile(R"({"default": {"user": "stay"}})");
  auto loading = an::InterstitialAd::Create("a");
  Watch(*loading);
  loading->LoadAd();
  Wait(0.3);
  loading->Dispose();
  // Ignored on a disposed ad, and missing from the load count at the end.
  loading->LoadAd();
  Wait(0.6);
  EXPECT_THAT(events.names(), IsEmpty());

  auto shown = an::RewardedVideoAd::Create("b");
  Watch(*shown);
  shown->LoadAd();
  Wait(0.6);
  shown->Show();
  shown->Dispose();  // before the impression is delivered
  Frame();
  // This "loaded" came before the Show. Dispose dropped the impression that was waiting and added
  // no closing callback of its own.
  EXPECT_THAT(events.names(), ElementsAre("loaded"));
  EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());

  // Dropped without Dispose, an ad still delivers what it had under way.
  auto dropped = an::InterstitialAd::Create("c");
  Watch(*dropped);
  dropped->LoadAd();
  dropped.reset();
  Wait(0.6);
  EXPECT_THAT(events.names(), ElementsAre("loaded", "loaded"));

  // Two interstitials were created, but only the disposed one counts; the dropped one does not.
  EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Interstitial).destroyed, 1);
  EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Rewarded).destroyed, 1);
  EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Interstitial).loads, 2);
}

TEST_F(AudienceSandboxTest, TheBannerShowsWhereToldOnceLoadedUntilDisposed) {
  EXPECT_THROW(an::AdView::Create("", an::AdSize::BannerHeight50), std::invalid_argument);

  auto banner = an::AdView::Create("b", an::AdSize::BannerHeight50);
  Watch(*banner);
  EXPECT_FALSE(banner->Show(an::AdPosition::Bottom));  // nothing loaded yet
  banner->LoadAd();
  Wait(0.6);
  // The position is given with Show, not at creation as for an AdMob banner.
  EXPECT_TRUE(banner->Show(an::AdPosition::Bottom));
  EXPECT_EQ(Sandbox::Click("b"), 1);
  Frame();
  EXPECT_THAT(events.names(), ElementsAre("loaded", "impression", "clicked"));
  // The whole entry is compared, so a new field would break this. Unlike AdMob's entry, it has no
  // width and writes the position in lower case.
  EXPECT_EQ(Sandbox::Showing()["banners"],
            (nlohmann::json::array({{{"network", "audience"}, {"unit", "b"}, {"position", "bottom"},
                                     {"height", 50}, {"onScreen", true}}})));

  banner->Dispose();
  // Gone at once, with no frame in between.
  EXPECT_THAT(Sandbox::Showing()["banners"], IsEmpty());
  Counters counters = Sandbox::Get(Network::Audience, AdType::Banner);
  EXPECT_EQ(counters.created, 1);
  EXPECT_EQ(counters.destroyed, 1);
  // The Show refused before the load is not counted.
  EXPECT_EQ(counters.shows, 1);
}

TEST_F(AudienceSandboxTest, InitialisationIsCounted) {
  // False at this point because the fixture has just started a new sandbox run.
  EXPECT_FALSE(an::AudienceNetworkAds::IsInitialized());
  an::AudienceNetworkAds::Initialize();
  EXPECT_TRUE(an::AudienceNetworkAds::IsInitialized());
  EXPECT_EQ(Sandbox::Initializations(Network::Audience), 1);
}

}  // namespace
}  // namespace qf::sdk::test
