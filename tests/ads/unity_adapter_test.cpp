// The Unity Ads adapter on the dispatcher's object, against the sandbox SDK: initialisation at
// start, shows of ready placements only, and the rewarded show's result turned into the reward.
#include "ads/unity_ad_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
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
#include "sdk/sandbox/sandbox.h"
#include "sdk/unityads/unityads.h"
#include "sdk/sandbox_fixture.h"
#include "support/test_support.h"

namespace {

namespace ua = qf::sdk::unityads;
using qf::LogLevel;
using qf::sdk::Network;
using qf::sdk::Sandbox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using Lines = std::vector<std::pair<LogLevel, std::string>>;

constexpr const char* kVideoWarning = "Unable to show ad. The ad placement zone {0} is not ready.";
constexpr const char* kRewardedWarning = "unity Unable to show ad. The ad placement zone {0} is not ready.";

// A fresh launch: the dispatcher's object carrying the adapter (created first, so the
// dispatcher finds it), a sandbox run of its own, and a recorder of the rewards granted. The
// adapter starts, as in a scene, at the first frame.
class UnityAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Prefs::Open("");
    qf::test::ResetLaunchState();
    qf::Log::Clear();
    qf::Analytics::TakeNew();
    // What the reward's listener would see: the flag that says a rewarded video was watched.
    AdController::gaveRewardMethod.Add(this, [this] { rewards.push_back(AdConstants::sawRewardedAd); });

    object = world.CreateObject("AdController");
    unity = object->AddComponent<UnityAdListener>();
    object->AddComponent<AdController>();
  }
  void TearDown() override {
    qf::test::ResetLaunchState();
  }

  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir_.path(), json); }
  void Frame() { world.Frame(1.0 / 60); }
  // Calls an operation by its registered name, as the scenes and the driver do.
  void Call(const std::string& op) {
    const qf::OpInfo* info = qf::Registry::Get().Of<UnityAdListener>()->Op(op);
    ASSERT_NE(info, nullptr) << op;
    info->call(*unity, {});
  }

  // The types of the "Ads-Analysis" events sent since the last call.
  static Strings AdsServed() {
    Strings types;
    for (auto& event : qf::Analytics::TakeNew())
      if (event.name == "Ads-Analysis")
        for (auto& param : event.params) types.push_back(std::get<std::string>(param.value));
    return types;
  }
  static Lines Logged() {
    Lines lines;
    for (auto& line : qf::Log::Lines()) lines.emplace_back(line.level, line.text);
    return lines;
  }
  static qf::Json FullScreen() { return Sandbox::Showing()["fullScreen"]; }

  qf::test::TempDataFolder dir_;
  qf::World world;
  qf::GameObject* object = nullptr;
  UnityAdListener* unity = nullptr;
  std::vector<bool> rewards;  // one entry per reward granted: sawRewardedAd at that moment
};

// ---- Start -----------------------------------------------------------------------------

struct Launch {
  const char* what;
  bool supported;
  bool initialisedBefore;  // by someone else, with the game id "earlier" and no test mode
  int initialisations;     // Initialize calls the SDK saw in the run
  const char* gameId;
  bool testMode;
};
void PrintTo(const Launch& l, std::ostream* os) { *os << l.what; }

class UnityStartTest : public UnityAdapterTest, public ::testing::WithParamInterface<Launch> {};

TEST_P(UnityStartTest, InitialisesOnlyASupportedSdkThatIsNotYetInitialised) {
  const Launch& l = GetParam();
  AdConstants::unityAppID = "game-42";
  const qf::FieldInfo* testMode = qf::Registry::Get().Of<UnityAdListener>()->Field("testMode");
  ASSERT_NE(testMode, nullptr);
  qf::detail::NoRefs none;
  testMode->ops->set(testMode->address(static_cast<qf::Component*>(unity)), true, none);  // as the scene sets it
  ua::Sandbox::SetSupported(l.supported);
  if (l.initialisedBefore) ua::Advertisement::Initialize("earlier", false);

  Frame();
  EXPECT_EQ(Sandbox::Initializations(Network::UnityAds), l.initialisations);
  EXPECT_EQ(ua::Sandbox::gameId(), l.gameId);
  EXPECT_EQ(ua::Sandbox::testMode(), l.testMode);
  world.Advance(1);
  EXPECT_EQ(ua::Advertisement::IsReady(AdConstants::unityVideoID), l.supported);
  EXPECT_EQ(Sandbox::Initializations(Network::UnityAds), l.initialisations);
}

INSTANTIATE_TEST_SUITE_P(Launches, UnityStartTest,
                         ::testing::Values(Launch{"fresh", true, false, 1, "game-42", true},
                                           Launch{"already initialised", true, true, 1, "earlier", false},
                                           Launch{"unsupported platform", false, false, 0, "", false}));

// ---- Shows -----------------------------------------------------------------------------

struct NotReady {
  const char* op;
  const char* warning;
  bool supported;  // unsupported: the SDK never initialised, so nothing ever becomes ready
};
void PrintTo(const NotReady& n, std::ostream* os) { *os << n.op << (n.supported ? "" : " unsupported"); }

class UnityNotReadyTest : public UnityAdapterTest, public ::testing::WithParamInterface<NotReady> {};

TEST_P(UnityNotReadyTest, AShowOfAPlacementThatIsNotReadyOnlyWarns) {
  const NotReady& n = GetParam();
  ua::Sandbox::SetSupported(n.supported);
  Frame();
  if (!n.supported) world.Advance(1);  // long past the SDK's latency
  qf::Log::Clear();
  AdConstants::showAd = true;
  AdConstants::isRewardedAd = true;

  Call(n.op);
  EXPECT_EQ(Logged(), (Lines{{LogLevel::Warning, n.warning}}));
  EXPECT_TRUE(AdConstants::showAd);  // the dispatcher goes on to its next code
  EXPECT_TRUE(AdConstants::isRewardedAd);
  EXPECT_THAT(AdsServed(), IsEmpty());
  EXPECT_TRUE(FullScreen().is_null());
  world.Advance(1);
  EXPECT_THAT(rewards, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Placements, UnityNotReadyTest,
                         ::testing::Values(NotReady{"ShowVideoAd", kVideoWarning, true},
                                           NotReady{"ShowRewardedVideoAd", kRewardedWarning, true},
                                           NotReady{"ShowVideoAd", kVideoWarning, false},
                                           NotReady{"ShowRewardedVideoAd", kRewardedWarning, false}));

struct ReadyShow {
  const char* op;
  const char* placement;
  const char* served;
  const char* user;  // what the viewer does, by the sandbox's profile
  int rewards;
};
void PrintTo(const ReadyShow& r, std::ostream* os) { *os << r.op << " " << r.user; }

class UnityReadyShowTest : public UnityAdapterTest, public ::testing::WithParamInterface<ReadyShow> {};

TEST_P(UnityReadyShowTest, AReadyPlacementIsShownAndReportedAsTheShowStarts) {
  const ReadyShow& r = GetParam();
  UseProfile(std::string(R"({"default": {"user": ")") + r.user + R"("}})");
  world.Advance(1);
  ASSERT_TRUE(ua::Advertisement::IsReady(r.placement));
  qf::Log::Clear();
  AdConstants::showAd = true;
  AdConstants::isRewardedAd = false;

  Call(r.op);
  EXPECT_EQ(FullScreen()["network"], "unityads");
  EXPECT_EQ(FullScreen()["unit"], r.placement);
  EXPECT_FALSE(AdConstants::showAd);
  EXPECT_FALSE(AdConstants::isRewardedAd);  // the dispatcher's to set, not the adapter's
  EXPECT_THAT(AdsServed(), ElementsAre(r.served));
  EXPECT_THAT(Logged(), IsEmpty());

  // The dispatcher's rewarded request is pending when the show ends.
  AdConstants::isRewardedAd = true;
  world.Advance(1.2);
  EXPECT_TRUE(FullScreen().is_null());
  EXPECT_EQ(rewards, std::vector<bool>(r.rewards, true));
  EXPECT_EQ(AdConstants::isRewardedAd, r.rewards == 0);
  EXPECT_THAT(AdsServed(), IsEmpty());  // nothing more is reported when the result comes
}

INSTANTIATE_TEST_SUITE_P(Placements, UnityReadyShowTest,
                         ::testing::Values(ReadyShow{"ShowRewardedVideoAd", "rewardedVideo", "REWARDED", "finish", 1},
                                           ReadyShow{"ShowRewardedVideoAd", "rewardedVideo", "REWARDED", "skip", 0},
                                           // The plain video has no result handler: it never rewards.
                                           ReadyShow{"ShowVideoAd", "video", "VIDEO", "finish", 0}));

// ---- The rewarded show's result ----------------------------------------------------------

TEST_F(UnityAdapterTest, HandleShowResultGrantsOnlyAFinishedVideoOfAPendingRequest) {
  struct Case {
    ua::ShowResult result;
    bool pending;  // AdConstants::isRewardedAd before the result
    int rewards;
    Lines logged;
  } cases[] = {
      {ua::ShowResult::Finished, true, 1, {}},
      {ua::ShowResult::Finished, false, 0, {}},
      {ua::ShowResult::Skipped, true, 0, {{LogLevel::Warning, "The ad was skipped before reaching the end."}}},
      {ua::ShowResult::Failed, true, 0,
       {{LogLevel::Info, "unity failed"}, {LogLevel::Warning, "The ad was failed to load."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "result " << static_cast<int>(c.result) << (c.pending ? " pending" : ""));
    qf::Log::Clear();
    rewards.clear();
    AdConstants::isRewardedAd = c.pending;
    AdConstants::sawRewardedAd = false;

    UnityAdListener::HandleShowResult(c.result);
    EXPECT_EQ(rewards, std::vector<bool>(c.rewards, true));
    EXPECT_EQ(AdConstants::isRewardedAd, c.pending && c.rewards == 0);
    EXPECT_FALSE(AdConstants::sawRewardedAd);  // the dispatcher clears it after the reward
    EXPECT_EQ(Logged(), c.logged);

    UnityAdListener::HandleShowResult(c.result);  // the same result again grants nothing more
    EXPECT_EQ(rewards.size(), size_t(c.rewards));
  }
  EXPECT_THAT(AdsServed(), IsEmpty());
}

}  // namespace
