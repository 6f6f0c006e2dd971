// The test ad over the window: what it shows for each kind of ad on screen, and that the
// player's press on it, not the profile, ends the ad (a rewarded video's reward after its close).
#include <gmock/gmock.h>

#include "engine/gui/gui.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/test_ad.h"
#include "sdk/sandbox_fixture.h"
#include "support/test_support.h"

namespace qf::sdk::test {
namespace {

namespace am = qf::sdk::admob;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The first test builds views from plain values and needs no sandbox run. The flow tests start
// with a rewarded video already on screen, end it through a button press or the driver's action,
// then settle and read the recorded events. Their fixture lets the player decide, so the profile's
// "finish" does not end the ad by itself.
TEST(TestAdViewTest, ShowsTheAdAndOffersSkipWhileAVideoRunsAndCloseAfter) {
  struct Case {
    AdType type;
    // Seconds on screen, of a video of 3 s. The countdown rounds up what is left: 3 - 0.5 = 2.5
    // gives "3 s" and 3 - 2.2 = 0.8 gives "1 s". From 3 on it is empty, and the button changes
    // from skip to close. An interstitial can be closed from the start.
    double shownFor;
    std::string countdown, button;
    UserAction press;
  } cases[] = {
      {AdType::Interstitial, 0, "", kCloseTestAd, UserAction::Close},
      {AdType::Rewarded, 0.5, "Reward in 3 s", kSkipTestAd, UserAction::Skip},
      {AdType::RewardBasedVideo, 2.2, "Reward in 1 s", kSkipTestAd, UserAction::Skip},
      {AdType::Rewarded, 3, "", kCloseTestAd, UserAction::Finish},
      {AdType::Video, 0, "Video ends in 3 s", kSkipTestAd, UserAction::Skip},
      {AdType::Video, 4, "", kCloseTestAd, UserAction::Finish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AdTypeName(c.type) + std::string(" after ") + std::to_string(c.shownFor));
    TestAdView view = ViewOf({Network::AdMob, c.type, "unit-7", c.shownFor, 3});
    EXPECT_THAT(view.details, ::testing::StartsWith("AdMob \u00b7 "));
    EXPECT_THAT(view.details, ::testing::EndsWith(" \u00b7 unit-7"));
    EXPECT_EQ(view.countdown, c.countdown);
    EXPECT_EQ(view.button, c.button);
    EXPECT_EQ(view.press, c.press);
  }
  EXPECT_EQ(BannerStrip({{"network", "audience"}, {"unit", "b-1"}}), "TEST BANNER \u00b7 Audience Network \u00b7 b-1");
}

class TestAdFlowTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    gui::Reset();
    Sandbox::SetPlayerDecides(true);
    UseProfile(dir.path(), R"({"default": {"latency": 0.1, "user": "finish", "watch": 2}})");
    ad = am::RewardedAd::Create("rewarded-unit");
    ad->OnUserEarnedReward += events.On("reward");
    ad->OnAdClosed += events.On("closed");
    ad->LoadAd(am::AdRequest::Builder().Build());
    // The wait is longer than the latency of 0.1 s, because Show needs a loaded ad.
    Settle(0.2);
    ad->Show();
    Settle(0.1);
  }
  void TearDown() override {
    // Switched off again so that later tests have their shows ended by the profile's user.
    Sandbox::SetPlayerDecides(false);
    gui::Reset();
  }
  void Settle(double seconds) {
    Wait(seconds);
    am::Sandbox::Flush();
    // This extra frame runs after the events were raised, so the buttons read next belong to a
    // frame that follows them.
    Frame();
  }

  qf::test::TempDir dir;
  Recorder events;
  std::shared_ptr<am::RewardedAd> ad;
};

TEST_F(TestAdFlowTest, TheRewardFollowsThePlayersCloseOnceTheVideoHasRun) {
  EXPECT_THAT(gui::LastButtons(), Contains(kSkipTestAd));
  Settle(5);  // well past the profile's watch time: the player has not acted, the ad stays
  ASSERT_TRUE(Sandbox::OnScreen());
  EXPECT_THAT(events.names(), ElementsAre());
  EXPECT_THAT(gui::LastButtons(), Contains(kCloseTestAd));

  ASSERT_FALSE(gui::Press(kCloseTestAd).has_value());
  // A press gets two rounds, where the driver's Act below needs one: there has to be a frame that
  // handles the press before the events it causes can be raised.
  Settle(0);
  Settle(0);
  EXPECT_FALSE(Sandbox::OnScreen());
  EXPECT_THAT(events.names(), ElementsAre("reward", "closed"));
  EXPECT_THAT(gui::LastButtons(), Not(Contains(kCloseTestAd))) << "the test ad goes with the ad";
}

TEST_F(TestAdFlowTest, SkippingTheVideoClosesItWithoutAReward) {
  // The video has run for little more than 0.1 s of its 2 s, so the button on offer is still the
  // skip one.
  ASSERT_FALSE(gui::Press(kSkipTestAd).has_value());
  Settle(0);
  Settle(0);
  EXPECT_FALSE(Sandbox::OnScreen());
  EXPECT_THAT(events.names(), ElementsAre("closed"));
}

TEST_F(TestAdFlowTest, TheDriversActionsStillEndTheAd) {
  // Finish gives the reward although the video has barely started: the driver's action does not
  // wait for the watch time.
  ASSERT_TRUE(Sandbox::Act(UserAction::Finish));
  Settle(0);
  EXPECT_THAT(events.names(), ElementsAre("reward", "closed"));
}

}  // namespace
}  // namespace qf::sdk::test
