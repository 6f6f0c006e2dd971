// The Unity Ads sandbox: placements that load from initialisation, retries after a failed
// load, show results on the game loop as the user acts, and unsupported platforms.
#include <fstream>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "sdk/sandbox_fixture.h"
#include "sdk/unityads/unityads.h"
#include "support/test_support.h"

namespace qf::sdk::test {
namespace {

namespace ua = qf::sdk::unityads;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test owns a temporary folder for its profile, and the results and threads that its shows
// report.
class UnityAdsSandboxTest : public SandboxTest {
 protected:
  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir.path(), json); }
  // The callback captures the fixture, so it must not run after the test ends. It adds one entry
  // to both vectors, so equal indexes belong to the same show.
  ua::ShowOptions Recording() {
    return {[this](ua::ShowResult result) {
      results.push_back(result);
      threads.push_back(std::this_thread::get_id());
    }};
  }

  qf::test::TempDir dir;
  std::vector<ua::ShowResult> results;
  std::vector<std::thread::id> threads;
};

TEST_F(UnityAdsSandboxTest, PlacementsLoadFromInitialisationWhetherAskedOrNot) {
  EXPECT_FALSE(ua::Advertisement::IsReady("video"));  // not initialised: nothing loads
  EXPECT_EQ(Sandbox::Get(Network::UnityAds, AdType::Video).loads, 0);
  ua::Advertisement::Initialize("game", true);
  EXPECT_TRUE(ua::Advertisement::isInitialized());
  EXPECT_EQ(ua::Sandbox::gameId(), "game");
  EXPECT_TRUE(ua::Sandbox::testMode());

  // No profile is written here, so the default load time applies: it is still running at 0.3 s and
  // over by 0.6 s.
  Wait(0.3);
  EXPECT_FALSE(ua::Advertisement::IsReady("video"));
  Wait(0.3);
  EXPECT_TRUE(ua::Advertisement::IsReady("video"));
  EXPECT_TRUE(ua::Advertisement::IsReady("rewardedVideo"));  // first asked now, loading since start-up
  // Asking about rewardedVideo added no load of its own; its load is already one of these two.
  EXPECT_EQ(Sandbox::Get(Network::UnityAds, AdType::Video).loads, 2);
}

TEST_F(UnityAdsSandboxTest, AFailedPlacementLoadsAgainWhenNextAskedAbout) {
  UseProfile(R"({"p": {"load": "nofill"}})");
  ua::Advertisement::Initialize("game", false);
  Wait(0.6);
  EXPECT_FALSE(ua::Advertisement::IsReady("p"));
  // Overrides the profile's nofill for this placement, so the retry can fill without a second
  // profile.
  Sandbox::ForceOutcome("p", LoadOutcome::Fill);
  EXPECT_FALSE(ua::Advertisement::IsReady("p"));  // starts the new load
  Wait(0.6);
  EXPECT_TRUE(ua::Advertisement::IsReady("p"));
  // Three questions but two loads: the one without fill and the one that filled.
  EXPECT_EQ(Sandbox::ForUnit("p").loads, 2);
}

TEST_F(UnityAdsSandboxTest, TheResultFollowsWhatTheUserDoes) {
  struct Case {
    const char* user;
    // Empty means that the callback must not run at all, as when the ad is destroyed.
    std::optional<ua::ShowResult> result;
  } cases[] = {{"finish", ua::ShowResult::Finished}, {"skip", ua::ShowResult::Skipped},
               {"close", ua::ShowResult::Skipped},   {"fail", ua::ShowResult::Failed},
               {"destroy", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // Every case starts from a reset sandbox, so the previous case's initialisation and ads cannot
    // affect it.
    Sandbox::Reset();
    results.clear();
    // With latency 0 one frame is enough to load. With watch 1 the user acts one second into the
    // show, so the checks at 0.9 s and 1.1 s fall on either side of it.
    UseProfile(std::string(R"({"default": {"latency": 0, "watch": 1, "user": ")") + c.user + "\"}}");
    ua::Advertisement::Initialize("game", false);
    Frame();
    ASSERT_TRUE(ua::Advertisement::IsReady("rewardedVideo"));
    ua::Advertisement::Show("rewardedVideo", Recording());
    EXPECT_EQ(Sandbox::Showing()["fullScreen"]["unit"], "rewardedVideo");
    Wait(0.9);
    EXPECT_THAT(results, IsEmpty());
    Wait(0.2);
    EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
    if (c.result) {
      // A single element also proves that the result came only once.
      EXPECT_THAT(results, ElementsAre(*c.result));
      // The callback must run on the thread that drives the frames, which is the test's own.
      EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id()));
    } else {
      EXPECT_THAT(results, IsEmpty());
    }
    threads.clear();
  }
}

TEST_F(UnityAdsSandboxTest, AShowIsNeverReportedInsideTheCallAndAShownPlacementLoadsAgain) {
  // The user leaves the ad on the screen, so it stays until the test acts for them.
  UseProfile(R"({"default": {"user": "stay"}})");
  ua::Advertisement::Initialize("game", false);
  ua::Advertisement::Show("video", Recording());  // not ready yet
  EXPECT_THAT(results, IsEmpty());
  // The failure is already known at the call, yet it is delivered only by the next frame.
  Frame();
  EXPECT_THAT(results, ElementsAre(ua::ShowResult::Failed));

  Wait(0.6);
  ua::Advertisement::Show("video");  // no result wanted
  // Showing uses up the loaded ad, so the placement is not ready until its next load ends.
  EXPECT_FALSE(ua::Advertisement::IsReady("video"));
  ua::Advertisement::Show("other", Recording());  // the screen is taken
  Wait(0.6);
  EXPECT_TRUE(ua::Advertisement::IsReady("video"));  // the next ad loaded while this one played
  // One failure is the early show of video, the other is the refused one; the show without a
  // callback adds nothing.
  EXPECT_THAT(results, ElementsAre(ua::ShowResult::Failed, ua::ShowResult::Failed));
  EXPECT_TRUE(Sandbox::Act(UserAction::Finish));
  // The early attempt on video does not count as a show.
  EXPECT_EQ(Sandbox::Get(Network::UnityAds, AdType::Video).shows, 1);
}

TEST_F(UnityAdsSandboxTest, AnUnsupportedPlatformIsNeverInitialised) {
  ua::Sandbox::SetSupported(false);
  EXPECT_FALSE(ua::Advertisement::isSupported());
  ua::Advertisement::Initialize("game", false);
  EXPECT_FALSE(ua::Advertisement::isInitialized());
  // Longer than the 0.6 s in which a placement loads elsewhere, so a load still under way cannot
  // explain the answer.
  Wait(1);
  EXPECT_FALSE(ua::Advertisement::IsReady("video"));
  EXPECT_EQ(Sandbox::Initializations(Network::UnityAds), 0);

  // A new run is a supported platform again; each initialisation is counted.
  Sandbox::Reset();
  EXPECT_TRUE(ua::Advertisement::isSupported());
  ua::Advertisement::Initialize("game", false);
  ua::Advertisement::Initialize("game", false);
  // The second call with the same game is counted too, not ignored.
  EXPECT_EQ(Sandbox::Initializations(Network::UnityAds), 2);
}

}  // namespace
}  // namespace qf::sdk::test
