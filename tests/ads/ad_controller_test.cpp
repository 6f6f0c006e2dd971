// The ad dispatcher on its persistent object, beside the three network adapters, against the
// sandbox SDKs: the run-wide switch, the delay after a return from a pause, the per-placement
// counters, adAfterPlay, the rewarded check, the walk of a priority list, banners, the
// more-games choice, its notifications and the end of the boot.
#include "ads/ad_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/screen.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"
#include "sdk/unityads/unityads.h"
#include "sdk/sandbox_fixture.h"
#include "support/test_support.h"

namespace {

using qf::LogLevel;
using qf::sdk::AdType;
using qf::sdk::LoadOutcome;
using qf::sdk::Network;
using qf::sdk::Sandbox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using A = AdConstants;
using States = AdConstants::States;
using Codes = std::vector<int>;
using Strings = std::vector<std::string>;

// The two texts are compared as whole lines with what the dispatcher logs, in Logged() and in
// ElementsAre, so a change to either wording there has to be made here as well.
constexpr const char* kTimeDelay = "ad not served due to time delay";
constexpr const char* kAfterPlay = "ad after play called";
// The unit names have to match those the adapters load with. ForceOutcome applies to the named
// unit, so a different spelling would leave the real unit on the profile's "nofill".
constexpr const char* kAdmobRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kAdmobBannerUnit = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kUnityRewarded = "rewardedVideo";
// SetUp writes this same name into A::fbRewardedID, so the unit that the adapter loads and the
// unit that a test forces to fill stay the same.
constexpr const char* kAudienceRewarded = "fb-rewarded";
constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/dev?id=7311894620174453307&hl=en";
constexpr const char* kPromotedGame = "https://play.google.com/store/apps/details?id=games.quorbek.streetrun";

// Readable names for failure traces. The switch has no default label, so a compiler can warn when
// an enumerator is added without a name; a value outside the enumeration falls through to "?".
const char* StateName(States state) {
  switch (state) {
    case States::OnGameOver: return "OnGameOver";
    case States::OnPlaying: return "OnPlaying";
    case States::OnBecomeActive: return "OnBecomeActive";
    case States::OnPause: return "OnPause";
    case States::OnMainMenu: return "OnMainMenu";
    case States::OnMoreGames: return "OnMoreGames";
    case States::OnHalfSummaryMenu: return "OnHalfSummaryMenu";
    case States::Default: return "Default";
    case States::OnRewarded: return "OnRewarded";
  }
  return "?";
}

// What a request left behind: the ad codes it walked ("AD CASE : N"), the types reported to
// analytics, and the other log lines by level.
struct Seen {
  Codes walked;
  Strings served;
  Strings infos, warnings, errors;
  // Looks for a whole line and not a part of one, at any of the three kept levels, so a test does
  // not depend on the level that a message is logged at.
  bool Logged(const std::string& text) const {
    for (auto* lines : {&infos, &warnings, &errors})
      for (auto& line : *lines)
        if (line == text) return true;
    return false;
  }
};

// A fresh launch: the dispatcher's object as the resource builds it (the adapters first, so the
// dispatcher finds them), a sandbox run in which no ad unit fills unless a test says so, and a
// count of the two reward notifications. The adapters start at the first frame.
class AdControllerTest : public ::testing::Test {
 protected:
  // The order matters: the sandbox, its profile and the static settings are in place before the
  // components exist, because the adapters read them when the first frame starts them. That
  // frame's log lines and analytics are then thrown away, so a test's first Request() returns what
  // it caused itself.
  void SetUp() override {
    qf::Log::SetEcho(false);
    savedHeadless_ = qf::Application::headless();
    qf::Application::SetHeadless(true);  // URLs are recorded, nothing is launched
    qf::Prefs::Open("");
    Sandbox::Reset();
    // The latency of 0.5 outlasts the one frame of 1/60 that SetUp runs. Loads begun in that frame
    // are therefore still pending when a test calls ForceOutcome, and a later Advance(1) completes
    // them.
    UseProfile(R"({"default": {"load": "nofill", "latency": 0.5}})");
    // The settings and notifications are static and outlive a fixture, so they are reset first and
    // this test's own values and listeners are put in afterwards.
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    A::fbInterstitial = "fb-interstitial";
    A::fbRewardedID = kAudienceRewarded;
    A::fbBannerID = "fb-banner";
    AdController::noRewardedVideoMethod.Add(this, [this] { ++notices; });
    AdController::gaveRewardMethod.Add(this, [this] { ++rewards; });

    object = world.CreateObject("AdController");
    object->tag = "UI";
    unity = object->AddComponent<UnityAdListener>();
    fb = object->AddComponent<FacebookAdListener>();
    admob = object->AddComponent<AdmobAdListener>();
    dispatcher = object->AddComponent<AdController>();
    Frame();
    Take();
  }
  // Runs while the world and its components still exist, since members are destroyed after
  // TearDown. The time scale is put back because the delay test sets it to 0, which would
  // otherwise carry over into the next test.
  void TearDown() override {
    qf::test::ResetLaunchState();
    qf::Time::setTimeScale(1);
    qf::Application::SetHeadless(savedHeadless_);
  }

  void UseProfile(const std::string& json) { qf::sdk::test::UseProfile(dir_.path(), json); }
  void Frame() { world.Frame(1.0 / 60); }
  // Runs the AdMob SDK's thread dry, then the frame that runs the adapter's posted handlers.
  void FlushAdmob() {
    qf::sdk::admob::Sandbox::Flush();
    Frame();
  }
  // A complete trip to the background with no frame in between, so the delay starts at the present
  // moment and a request made straight afterwards finds no time elapsed.
  void Resume() {
    world.SendApplicationPause(true);
    world.SendApplicationPause(false);
  }

  // Each placement's own list of a code that shows nothing, so the walk tells which list ran.
  static void DistinctLists() {
    A::onGameoverValues = "40";
    A::onPlayingValues = "41";
    A::onBecomeActiveValues = "42";
    A::onPauseValues = "43";
    A::onMainMenuValues = "44";
    A::onMoreGamesValues = "45";  // never walked: the more-games placement is a choice
    A::onHalfSummaryMenuValues = "46";
    A::onRewardedValues = "48";
  }
  static void EveryRequestCounts() {
    // With a count of 1 each request that gets past the other checks walks its list. The run
    // counters go back to 0 as well, so that a test can compare them with plain numbers.
    A::gameovercount = A::onplayingcount = A::onbecomeactivecount = A::pausemenucount = A::mainmenucount = 1;
    A::gameovercount_local = A::onplayingcount_local = A::onbecomeactivecount_local = A::pausemenucount_local =
        A::mainmenucount_local = 0;
  }

  // Makes one request the way the game does, by setting the static state and then calling
  // ChangeState(). The result holds everything logged since the last Take(), so a test that has
  // advanced the world in between calls Take() first to drop the lines of those frames.
  Seen Request(States state) {
    A::currentState = state;
    dispatcher->ChangeState();
    return Take();
  }
  // Empties both the log and the analytics queue, so each line is reported once. Lines with the
  // walk prefix become numbers in walked and are kept out of infos, which lets a test compare
  // infos with the exact reason for a refusal.
  static Seen Take() {
    Seen seen;
    for (auto& line : qf::Log::TakeNew()) {
      const std::string prefix = "AD CASE : ";
      if (line.level == LogLevel::Info && line.text.starts_with(prefix)) {
        // stoi takes a leading minus sign too, so "AD CASE : -1" becomes -1 and unknown codes can
        // be checked like any other.
        seen.walked.push_back(std::stoi(line.text.substr(prefix.size())));
        continue;
      }
      if (line.level == LogLevel::Debug) continue;  // the decision records, tested with the simulator
      (line.level == LogLevel::Info ? seen.infos : line.level == LogLevel::Warning ? seen.warnings : seen.errors)
          .push_back(line.text);
    }
    // Adds one entry for each parameter of an "Ads-Analysis" event. std::get throws if a parameter
    // is not a string, so a change of its type fails the test instead of passing unnoticed.
    for (auto& event : qf::Analytics::TakeNew())
      if (event.name == "Ads-Analysis")
        for (auto& param : event.params) seen.served.push_back(std::get<std::string>(param.value));
    return seen;
  }
  static size_t UrlCount() { return qf::Application::OpenedURLs().size(); }
  // The list of opened URLs is not emptied between requests, so a test notes UrlCount() first and
  // asks here for what came after. The min keeps the start inside the list if it has become
  // shorter than that count.
  static Strings UrlsSince(size_t before) {
    Strings all = qf::Application::OpenedURLs();
    return Strings(all.begin() + std::min(before, all.size()), all.end());
  }
  static nlohmann::json Banners() { return Sandbox::Showing()["banners"]; }

  qf::test::TempDataFolder dir_;
  bool savedHeadless_ = false;
  // Declared after dir_ and therefore destroyed before it, so the folder with the profile is still
  // there while the world goes down. The raw pointers below point into this world and the fixture
  // never deletes them.
  qf::World world;
  qf::GameObject* object = nullptr;
  UnityAdListener* unity = nullptr;
  FacebookAdListener* fb = nullptr;
  AdmobAdListener* admob = nullptr;
  AdController* dispatcher = nullptr;
  int notices = 0;  // noRewardedVideoMethod raised
  int rewards = 0;  // gaveRewardMethod raised
};

// ---- The placements ------------------------------------------------------------------------

struct Placement {
  States state;
  // A request here sets adAfterPlay from 1 to 0, even if the delay then holds the request back,
  // but not while adSwitch is 0.
  bool resetsAdAfterPlay;
  // Marks a placement that waits after a return from a pause. The same placements are held back by
  // adAfterPlay 1, except for those that reset it.
  bool delayed;
  // Points at the static setting itself, so the test changes the dispatcher's configuration by
  // writing through it.
  int* count;  // the configured count, null for a placement without a counter
  int* local;  // its per-run counter
  Codes walk;  // what a request that goes through walks
  bool opensDeveloperPage;
};

TEST_F(AdControllerTest, EachPlacementAppliesItsOwnSwitchDelayCounterAndList) {
  // Two rows walk nothing even when they go through: OnMoreGames opens a page instead, and Default
  // has no list. Default still waits for the delay and for adAfterPlay, which shows in the log
  // line of the refusal.
  const Placement placements[] = {
      {States::OnGameOver, true, true, &A::gameovercount, &A::gameovercount_local, {40}, false},
      {States::OnPlaying, false, true, &A::onplayingcount, &A::onplayingcount_local, {41}, false},
      {States::OnBecomeActive, false, false, &A::onbecomeactivecount, &A::onbecomeactivecount_local, {42}, false},
      {States::OnPause, false, true, &A::pausemenucount, &A::pausemenucount_local, {43}, false},
      {States::OnMainMenu, false, true, &A::mainmenucount, &A::mainmenucount_local, {44}, false},
      {States::OnMoreGames, false, false, nullptr, nullptr, {}, true},
      {States::OnHalfSummaryMenu, true, true, nullptr, nullptr, {46}, false},
      {States::Default, false, true, nullptr, nullptr, {}, false},
      {States::OnRewarded, false, false, nullptr, nullptr, {48}, false},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(StateName(p.state));
    // Launch values, with a rewarded video ready and the developer page as the more-games choice.
    auto fresh = [&] {
      DistinctLists();
      EveryRequestCounts();
      A::adSwitch = 1;
      A::adAfterPlay = 0;
      A::timeToDelayAds = 10;
      A::moreGamesPreferenceItem = 1;
      A::developerAccountLink = kDeveloperPage;
      // Both flags can be left set by an earlier step: code 48 shows nothing, so a rewarded
      // request stays pending. The adSwitch 0 step below needs them false to prove that the
      // dispatcher did not touch them.
      A::showAd = A::isRewardedAd = false;
      // Set by hand because no unit fills under this profile. Without it the availability check
      // would turn OnRewarded away before its list is walked.
      admob->isAdmobRewardedAdLoaded = true;
      // Minus infinity stands for "never came back from a pause": the time elapsed since then is
      // infinite and exceeds any delay. It also cancels the Resume() of an earlier step, with no
      // need to advance the clock.
      dispatcher->oldDate = -std::numeric_limits<double>::infinity();
      Take();
    };
    auto goesThrough = [&](const Seen& seen, size_t urlsBefore) {
      EXPECT_EQ(seen.walked, p.walk);
      EXPECT_EQ(UrlsSince(urlsBefore), p.opensDeveloperPage ? Strings{kDeveloperPage} : Strings{});
      EXPECT_FALSE(seen.Logged(kTimeDelay));
      EXPECT_FALSE(seen.Logged(kAfterPlay));
      if (p.state == States::OnRewarded) {
        EXPECT_TRUE(A::isRewardedAd);  // 48 shows nothing
      }
    };
    // The reason has to be the one info line, so a request that is refused twice or also starts an
    // availability check fails here. The counter is compared with 0 and not with an earlier value,
    // so fresh() must have run just before.
    auto heldBack = [&](const Seen& seen, size_t urlsBefore, const char* why) {
      EXPECT_THAT(seen.walked, IsEmpty());
      EXPECT_THAT(UrlsSince(urlsBefore), IsEmpty());
      EXPECT_THAT(seen.infos, ElementsAre(why));
      if (p.local) {
        EXPECT_EQ(*p.local, 0);  // a request held back does not count
      }
    };

    {
      SCOPED_TRACE("at launch, every request counts");
      fresh();
      size_t urls = UrlCount();
      goesThrough(Request(p.state), urls);
      if (p.local) {
        EXPECT_EQ(*p.local, 1);
      }
      EXPECT_EQ(A::adAfterPlay, 0);
    }
    {
      SCOPED_TRACE("every second request counts");
      fresh();
      // With a count of 2 the first request is counted but stays quiet and the second walks,
      // leaving the run counter at 2. Placements without a counter go through both times.
      if (p.count) *p.count = 2;
      size_t urls = UrlCount();
      Seen first = Request(p.state);
      if (p.count) {
        EXPECT_THAT(first.walked, IsEmpty());
        EXPECT_EQ(UrlsSince(urls), Strings{});
      } else {
        goesThrough(first, urls);
      }
      urls = UrlCount();
      goesThrough(Request(p.state), urls);
      if (p.local) {
        EXPECT_EQ(*p.local, 2);
      }
    }
    if (p.count) {
      SCOPED_TRACE("a count below 1 turns the placement off");
      fresh();
      *p.count = 0;
      Seen seen = Request(p.state);
      EXPECT_THAT(seen.walked, IsEmpty());
      EXPECT_EQ(*p.local, 0);
    }
    {
      SCOPED_TRACE("just back from a pause");
      fresh();
      // No time has passed since the return, which is less than the 10 of timeToDelayAds, so the
      // delayed placements answer with the delay line and the others carry on as usual.
      Resume();
      size_t urls = UrlCount();
      Seen seen = Request(p.state);
      if (p.delayed) heldBack(seen, urls, kTimeDelay);
      else goesThrough(seen, urls);
    }
    {
      SCOPED_TRACE("adAfterPlay 1");
      fresh();
      A::adAfterPlay = 1;
      size_t urls = UrlCount();
      Seen seen = Request(p.state);
      // Three outcomes meet here. Game over and half summary go through and set the flag to 0;
      // OnBecomeActive, OnMoreGames and OnRewarded go through and leave it at 1; the remaining
      // placements are refused with the after-play line.
      if (p.resetsAdAfterPlay || !p.delayed) goesThrough(seen, urls);
      else heldBack(seen, urls, kAfterPlay);
      EXPECT_EQ(A::adAfterPlay, p.resetsAdAfterPlay ? 0 : 1);
    }
    {
      SCOPED_TRACE("adSwitch 0");
      fresh();
      A::adSwitch = 0;
      // Set to 1 so that a reset would be visible. The switch is tested before everything else, so
      // neither a refusal line nor a count nor a flag may result.
      A::adAfterPlay = 1;
      size_t urls = UrlCount();
      Seen seen = Request(p.state);
      EXPECT_THAT(seen.walked, IsEmpty());
      EXPECT_THAT(UrlsSince(urls), IsEmpty());
      EXPECT_THAT(seen.infos, IsEmpty());
      EXPECT_FALSE(A::showAd);
      EXPECT_FALSE(A::isRewardedAd);
      EXPECT_EQ(A::adAfterPlay, 1);  // not even a game over resets it
      if (p.local) {
        EXPECT_EQ(*p.local, 0);
      }
    }
  }
}

// ---- Counters --------------------------------------------------------------------------------

TEST_F(AdControllerTest, GameOverCountThreeWalksEveryThirdRequestThatPassesTheDelay) {
  DistinctLists();
  EveryRequestCounts();
  A::gameovercount = 3;
  A::timeToDelayAds = 10;

  std::vector<bool> walks;
  // The counter goes up with each request and the list is walked when it reaches a multiple of 3,
  // here at 3, 6 and 9.
  for (int i = 0; i < 9; ++i) walks.push_back(!Request(States::OnGameOver).walked.empty());
  EXPECT_EQ(walks, (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
  EXPECT_EQ(A::gameovercount_local, 9);

  // Requests held back by the delay do not count: the 10th and 11th passing requests stay
  // quiet, the 12th walks.
  Resume();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Request(States::OnGameOver).Logged(kTimeDelay));
  EXPECT_EQ(A::gameovercount_local, 9);
  // 10.5 is just past the delay of 10. The Take() after it drops whatever those frames logged, so
  // the next Request() reports only on itself.
  world.Advance(10.5);
  Take();
  walks.clear();
  walks.push_back(!Request(States::OnGameOver).walked.empty());
  // This return falls between the 10th and the 11th counted request. The refused request after it
  // leaves the counter at 10, so the walk still comes at 12, the next multiple of 3.
  Resume();
  EXPECT_TRUE(Request(States::OnGameOver).Logged(kTimeDelay));
  world.Advance(10.5);
  Take();
  walks.push_back(!Request(States::OnGameOver).walked.empty());
  walks.push_back(!Request(States::OnGameOver).walked.empty());
  EXPECT_EQ(walks, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(A::gameovercount_local, 12);

  // Each placement counts on its own, and the counters run on for the whole run.
  for (int i = 0; i < 3; ++i) Request(States::OnMainMenu);
  EXPECT_EQ(A::gameovercount_local, 12);
  EXPECT_EQ(A::mainmenucount_local, 3);
  // This is the 13th counted game over. 13 is no multiple of 3, so it stays quiet, and the three
  // main-menu requests in between have not shifted the rhythm.
  EXPECT_THAT(Request(States::OnGameOver).walked, IsEmpty());
}

// ---- The delay after a return from a pause ---------------------------------------------------

TEST_F(AdControllerTest, AResumeHoldsBackTheDelayedPlacementsForTimeToDelayAdsOfUnscaledTime) {
  // The clock is followed across one delay of 10: 4 after the return the rows below are tried, at
  // 9.9 the main menu is still refused, and at 10.1 it walks again.
  DistinctLists();
  EveryRequestCounts();
  A::timeToDelayAds = 10;
  A::moreGamesPreferenceItem = 1;
  A::developerAccountLink = kDeveloperPage;

  // Before the first return from a pause nothing is held back, right from the launch on; going
  // into the background alone starts no delay.
  EXPECT_EQ(Request(States::OnMainMenu).walked, Codes{44});
  world.SendApplicationPause(true);
  EXPECT_EQ(Request(States::OnMainMenu).walked, Codes{44});

  world.SendApplicationPause(false);
  world.Advance(4);
  Take();
  admob->isAdmobRewardedAdLoaded = true;  // a rewarded video is ready (the SDK's own load found none)
  struct Row {
    States state;
    Codes walk;  // empty: held back
  } rows[] = {
      {States::OnMainMenu, {}},       {States::OnPause, {}},       {States::OnPlaying, {}},
      {States::OnGameOver, {}},       {States::OnHalfSummaryMenu, {}}, {States::OnBecomeActive, {42}},
      {States::OnRewarded, {48}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(StateName(row.state));
    Seen seen = Request(row.state);
    EXPECT_EQ(seen.walked, row.walk);
    EXPECT_EQ(seen.Logged(kTimeDelay), row.walk.empty());
  }
  // Checked outside the table because this placement walks no list: an empty walk means "held
  // back" in the rows above, whereas here the opened page proves that the request went through.
  size_t urls = UrlCount();
  EXPECT_FALSE(Request(States::OnMoreGames).Logged(kTimeDelay));
  EXPECT_EQ(UrlsSince(urls), Strings{kDeveloperPage});

  // The game's own pause (time scale 0) does not stop the delay's clock.
  qf::Time::setTimeScale(0);
  // 4 + 5.9 = 9.9, just short of 10. If the delay ran on scaled time it would stand still at 4
  // from here on, and the main-menu request after the next 0.2 would still be refused.
  world.Advance(5.9);
  Take();
  EXPECT_TRUE(Request(States::OnMainMenu).Logged(kTimeDelay));
  world.Advance(0.2);
  Take();
  EXPECT_EQ(Request(States::OnMainMenu).walked, Codes{44});
  qf::Time::setTimeScale(1);

  // Every return starts the delay again.
  Resume();
  EXPECT_TRUE(Request(States::OnPause).Logged(kTimeDelay));
}

// ---- adAfterPlay -----------------------------------------------------------------------------

struct AfterPlay {
  States first;        // the request that ends the ad-free start
  bool resumedBefore;  // that request comes right after a return from a pause
};
// GoogleTest finds this overload through the type's namespace and uses it to describe the
// parameter, which would otherwise be printed as raw bytes.
void PrintTo(const AfterPlay& a, std::ostream* os) {
  *os << StateName(a.first) << (a.resumedBefore ? " just after a resume" : "");
}

class AdControllerAfterPlayTest : public AdControllerTest, public ::testing::WithParamInterface<AfterPlay> {};

TEST_P(AdControllerAfterPlayTest, MenusStayFreeOfAdsUntilTheFirstGameOverOrHalfSummary) {
  const AfterPlay& a = GetParam();
  DistinctLists();
  EveryRequestCounts();
  A::adAfterPlay = 1;
  A::timeToDelayAds = 10;

  // Two rounds show that a refusal uses nothing up: the flag is still 1 and both counters still 0
  // afterwards, however often a menu opens.
  for (int i = 0; i < 2; ++i) {
    for (States menu : {States::OnMainMenu, States::OnPause}) {
      Seen seen = Request(menu);
      EXPECT_THAT(seen.walked, IsEmpty()) << StateName(menu);
      EXPECT_THAT(seen.infos, ElementsAre(kAfterPlay)) << StateName(menu);
    }
  }
  EXPECT_EQ(A::mainmenucount_local, 0);
  EXPECT_EQ(A::pausemenucount_local, 0);
  EXPECT_EQ(A::adAfterPlay, 1);

  // That request may show an ad itself; held back by the delay, it still ends the ad-free start.
  if (a.resumedBefore) Resume();
  Seen seen = Request(a.first);
  // Holds for the resumed cases too, so the dispatcher must clear the flag before it tests the
  // delay. In the opposite order a refused game over would leave the menus without ads.
  EXPECT_EQ(A::adAfterPlay, 0);
  if (a.resumedBefore) {
    EXPECT_THAT(seen.walked, IsEmpty());
    EXPECT_THAT(seen.infos, ElementsAre(kTimeDelay));
    // Lets the delay run out, so that the menu requests below depend on adAfterPlay alone.
    world.Advance(10.5);
    Take();
  } else {
    EXPECT_EQ(seen.walked, Codes{a.first == States::OnGameOver ? 40 : 46});
  }

  EXPECT_EQ(Request(States::OnMainMenu).walked, Codes{44});
  EXPECT_EQ(Request(States::OnPause).walked, Codes{43});
  EXPECT_EQ(A::adAfterPlay, 0);
}

INSTANTIATE_TEST_SUITE_P(FirstRequests, AdControllerAfterPlayTest,
                         ::testing::Values(AfterPlay{States::OnGameOver, false}, AfterPlay{States::OnHalfSummaryMenu, false},
                                           AfterPlay{States::OnGameOver, true},
                                           AfterPlay{States::OnHalfSummaryMenu, true}));

// ---- The run-wide switch ---------------------------------------------------------------------

TEST_F(AdControllerTest, WithAdSwitchZeroARewardedButtonDoesNothingAtAll) {
  A::adSwitch = 0;
  A::onRewardedValues = "9+12+8+10+20";
  // A snapshot of all the sandbox's counters. Comparing the whole of it afterwards catches a load,
  // a show or a creation on any network without naming each one.
  const nlohmann::json countersBefore = Sandbox::CountersJson();

  Seen seen = Request(States::OnRewarded);
  EXPECT_THAT(seen.walked, IsEmpty());
  EXPECT_THAT(seen.served, IsEmpty());  // not even "NO-REWARDED"
  EXPECT_THAT(seen.infos, IsEmpty());   // no availability check
  EXPECT_THAT(seen.warnings, IsEmpty());
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(A::isRewardedAd);
  EXPECT_FALSE(A::showAd);
  EXPECT_EQ(Sandbox::CountersJson(), countersBefore);  // no load was asked for
  EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
}

// ---- Rewarded requests -----------------------------------------------------------------------

struct Rewarded {
  // The case's description, printed by PrintTo when it fails.
  const char* what;
  bool admob, unity, audience;  // which networks have a rewarded video ready
  const char* list;
  Codes walked;
  Strings served;
  int notices;
  // Stays true while a rewarded request has been accepted and not yet answered, also while its
  // video is on screen. It is false once code 20 or a failed availability check has answered that
  // there is no reward.
  bool pendingAfter;  // AdConstants::isRewardedAd
  // True when the walk ran off the end of its list, false when a code ended it or when no walk
  // took place.
  bool showAdAfter;
  const char* onScreen;  // the network of the video shown, or null
};
void PrintTo(const Rewarded& r, std::ostream* os) { *os << r.what; }

class AdControllerRewardedTest : public AdControllerTest, public ::testing::WithParamInterface<Rewarded> {};

// Availability and display are separate steps. The request is accepted if any network has a video,
// whether or not the list holds that network's code, and then the list alone picks what is shown.
// A list that leaves out the ready network can thus be walked in vain.
TEST_P(AdControllerRewardedTest, AvailabilityCountsEveryNetworkAndTheListDecidesWhatShows) {
  const Rewarded& r = GetParam();
  // The first loads are still pending: those of the ready networks fill.
  if (r.admob) Sandbox::ForceOutcome(kAdmobRewardedUnit, LoadOutcome::Fill);
  if (r.unity) Sandbox::ForceOutcome(kUnityRewarded, LoadOutcome::Fill);
  if (r.audience) Sandbox::ForceOutcome(kAudienceRewarded, LoadOutcome::Fill);
  world.Advance(1);
  // AdMob reports from its own thread and the adapter posts the result to the next frame, so
  // advancing the world is not enough to see its loaded flag.
  FlushAdmob();
  // These check the preparation, not the dispatcher. They are fatal because the expectations below
  // mean nothing if the wrong networks are ready.
  ASSERT_EQ(admob->isAdmobRewardedAdLoaded, r.admob);
  ASSERT_EQ(qf::sdk::unityads::Advertisement::IsReady(kUnityRewarded), r.unity);
  ASSERT_EQ(fb->isRewardedLoaded, r.audience);
  A::onRewardedValues = r.list;
  Take();
  // Read after the first loads have finished, so that a difference of 1 later is the load asked
  // for by the failed request.
  const auto admobLoads = Sandbox::Get(Network::AdMob, AdType::Rewarded).loads;
  const auto audienceLoads = Sandbox::Get(Network::Audience, AdType::Rewarded).loads;

  Seen seen = Request(States::OnRewarded);
  EXPECT_EQ(seen.walked, r.walked);
  EXPECT_EQ(seen.served, r.served);
  EXPECT_EQ(notices, r.notices);
  EXPECT_EQ(A::isRewardedAd, r.pendingAfter);
  EXPECT_EQ(A::showAd, r.showAdAfter);
  nlohmann::json fullScreen = Sandbox::Showing()["fullScreen"];
  if (r.onScreen) {
    EXPECT_EQ(fullScreen.value("network", ""), r.onScreen);
  } else {
    EXPECT_TRUE(fullScreen.is_null()) << fullScreen.dump();
  }
  // A reward is due for watching a video, and here one has at most appeared on screen.
  EXPECT_EQ(rewards, 0);

  const bool available = r.admob || r.unity || r.audience;
  EXPECT_EQ(seen.Logged("rewarded Available"), available);
  EXPECT_EQ(seen.Logged("rewarded not available"), !available);
  if (!available) {
    // Every network is asked to get a video for the next try.
    EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Rewarded).loads, admobLoads + 1);
    EXPECT_EQ(Sandbox::Get(Network::Audience, AdType::Rewarded).loads, audienceLoads + 1);
    // Unity Ads is recognised by its log line instead of a load count. The {0} is expected
    // literally, since the message is logged without filling it in.
    EXPECT_TRUE(seen.Logged("unity Unable to show ad. The ad placement zone {0} is not ready."));
  }
}

// In these cases 9 shows the Unity Ads video, 10 the AdMob one and 11 the Audience Network one,
// while 12 and 8 are passed over. With only AdMob ready, "9+12+8+10+20" walks 9, 12, 8, 10 and
// stops before 20. With only the Audience Network ready it reaches 20, which raises the notice and
// clears the request; without 20 in the list the request just stays pending. With no network ready
// no code is walked at all.
INSTANTIATE_TEST_SUITE_P(
    Networks, AdControllerRewardedTest,
    ::testing::Values(
        Rewarded{"only the Audience Network ready, a list without its code", false, false, true, "9+12+8+10+20",
                 {9, 12, 8, 10, 20}, {"NO REWARD AVAILABLE", "NO-REWARDED"}, 1, false, false, nullptr},
        Rewarded{"only the Audience Network ready, a list with its code", false, false, true, "9+12+8+10+11+20",
                 {9, 12, 8, 10, 11}, {}, 0, true, false, "audience"},
        Rewarded{"only the Audience Network ready, a list without code 20", false, false, true, "9+12+8+10",
                 {9, 12, 8, 10}, {}, 0, true, true, nullptr},
        Rewarded{"only Unity Ads ready", false, true, false, "9+12+8+10+20", {9}, {"REWARDED"}, 0, true, false,
                 "unityads"},
        Rewarded{"only AdMob ready", true, false, false, "9+12+8+10+20", {9, 12, 8, 10}, {"REWARDED"}, 0, true,
                 false, "admob"},
        Rewarded{"no network ready", false, false, false, "9+12+8+10+20", {}, {"NO-REWARDED"}, 1, false, false,
                 nullptr}));

// ---- The walk of a priority list -------------------------------------------------------------

struct ListWalk {
  const char* list;
  // Shows up in what code 21 reports: "NO-ADS-" followed by True or False.
  bool internet;  // AdConstants::isInternetConnected
  Codes walked;
  Strings served;
  // Tells how the walk ended: true when it ran past the last code, false when a code stopped it.
  bool showAdAfter;
};
void PrintTo(const ListWalk& w, std::ostream* os) { *os << '"' << w.list << '"'; }

class AdControllerWalkTest : public AdControllerTest, public ::testing::WithParamInterface<ListWalk> {};

TEST_P(AdControllerWalkTest, CodesThatShowNothingLetTheWalkGoOn) {
  const ListWalk& w = GetParam();
  A::isInternetConnected = w.internet;
  // The half-summary placement is used because it has no counter, so a single request is enough to
  // walk the list.
  A::onHalfSummaryMenuValues = w.list;

  Seen seen = Request(States::OnHalfSummaryMenu);
  EXPECT_EQ(seen.walked, w.walked);
  EXPECT_EQ(seen.served, w.served);
  EXPECT_EQ(A::showAd, w.showAdAfter);
  EXPECT_THAT(seen.errors, IsEmpty());
  EXPECT_EQ(notices, 0);  // 20 only answers a pending rewarded request
  EXPECT_TRUE(Sandbox::Showing()["fullScreen"].is_null());
}

// For "0+26+21", 0 reports "OFF" and the walk goes on, 26 stops it, and 21 is never reached, so
// showAd ends false. The last list mixes in 99 and -1, which belong to no ad: they are walked, do
// nothing and log no error.
INSTANTIATE_TEST_SUITE_P(
    Lists, AdControllerWalkTest,
    ::testing::Values(ListWalk{"0+21", false, {0, 21}, {"OFF", "NO-ADS-False"}, true},
                      ListWalk{"21+0", true, {21, 0}, {"NO-ADS-True", "OFF"}, true},
                      ListWalk{"20+0", false, {20, 0}, {"OFF"}, true},
                      // 26 ends the walk even though no video house ad is ready.
                      ListWalk{"26+0+21", false, {26}, {}, false}, ListWalk{"0+26+21", false, {0, 26}, {"OFF"}, false},
                      ListWalk{"25+0", false, {25, 0}, {"OFF"}, true},
                      // Nothing is loaded, so every network code declines.
                      ListWalk{"6+5+1+2+3+21", false, {6, 5, 1, 2, 3, 21}, {"NO-ADS-False"}, true},
                      ListWalk{"3+4+7+8+12+99+-1+0", false, {3, 4, 7, 8, 12, 99, -1, 0}, {"OFF"}, true}));

TEST_F(AdControllerTest, AnAdThatShowsEndsTheWalk) {
  // The one unit that fills. 6 and 5 come first in the list and find nothing loaded, so the walk
  // reaches 1, shows this ad and leaves 2, 0 and 21 untouched.
  Sandbox::ForceOutcome(A::admobStatic, LoadOutcome::Fill);
  world.Advance(1);
  FlushAdmob();
  Take();
  A::onGameoverValues = "6+5+1+2+0+21";
  A::gameovercount = 1;

  Seen seen = Request(States::OnGameOver);
  EXPECT_EQ(seen.walked, (Codes{6, 5, 1}));
  EXPECT_EQ(seen.served, Strings{"STATIC"});
  EXPECT_FALSE(A::showAd);
  EXPECT_EQ(Sandbox::Showing()["fullScreen"].value("unit", ""), A::admobStatic);
}

struct Malformed {
  const char* list;
  Codes walked;  // the codes before the bad part
  Strings served;
  // The number of error lines expected for the request: 1 when the walk meets a bad part, 0 when
  // it stops earlier.
  int errors;
};
void PrintTo(const Malformed& m, std::ostream* os) { *os << '"' << m.list << '"'; }

class AdControllerMalformedListTest : public AdControllerTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(AdControllerMalformedListTest, APartThatIsNoDecimalIntegerAbandonsTheRestOfTheRequest) {
  const Malformed& m = GetParam();
  A::onMainMenuValues = m.list;
  A::mainmenucount = 1;

  Seen seen = Request(States::OnMainMenu);
  EXPECT_EQ(seen.walked, m.walked);
  EXPECT_EQ(seen.served, m.served);
  EXPECT_EQ(seen.errors.size(), size_t(m.errors)) << ::testing::PrintToString(seen.errors);

  // The caller goes on normally: the next request is served as usual.
  A::onMainMenuValues = "0";
  seen = Request(States::OnMainMenu);
  EXPECT_EQ(seen.walked, Codes{0});
  EXPECT_EQ(seen.served, Strings{"OFF"});
  // Both requests are counted, the malformed one too, because the counter goes up before the list
  // is read.
  EXPECT_EQ(A::mainmenucount_local, 2);
}

// Each part is read only when the walk gets to it, so the codes in front of a bad part have
// already taken effect, and "26+x" causes no error. A part has to be a decimal integer as a whole:
// 1.5 is not cut to 1, 0x15 is not read as 0, and 2147483648 is refused for being one above the
// largest 32-bit int. A plus sign with nothing before or after it makes an empty part, which is
// refused as well.
INSTANTIATE_TEST_SUITE_P(Lists, AdControllerMalformedListTest,
                         ::testing::Values(Malformed{"0++21", {0}, {"OFF"}, 1}, Malformed{"0+x+21", {0}, {"OFF"}, 1},
                                           Malformed{"21+0+", {21, 0}, {"NO-ADS-False", "OFF"}, 1},
                                           Malformed{"+0+21", {}, {}, 1}, Malformed{"", {}, {}, 1},
                                           Malformed{"0+1.5+21", {0}, {"OFF"}, 1},
                                           Malformed{"0+0x15+21", {0}, {"OFF"}, 1},
                                           Malformed{"0+2147483648+21", {0}, {"OFF"}, 1},
                                           // The walk ended before it reached the bad part.
                                           Malformed{"26+x", {26}, {}, 0}));

// ---- Banners ---------------------------------------------------------------------------------

TEST_F(AdControllerTest, ShowingABannerFollowsTheMatchSwitchHidingItDoesNot) {
  // Forced to fill so that the second half of the test has a real banner on screen to leave alone
  // and to hide.
  Sandbox::ForceOutcome(kAdmobBannerUnit, LoadOutcome::Fill);
  struct Show {
    int code;
    int shouldBannerShowInMatch;
    int adSwitch;
    // Compared as a difference, because the sandbox's count runs on through all the rows.
    int created;  // AdMob banners asked for
  } shows[] = {
      {1, 1, 1, 1}, {1, 0, 1, 0}, {1, 2, 1, 0}, {1, 1, 0, 1},  // the run-wide switch does not touch banners
      {2, 1, 1, 0},                                            // the Unity Ads banner does nothing
      {0, 1, 1, 0}, {3, 1, 1, 0},
  };
  for (const Show& s : shows) {
    SCOPED_TRACE(::testing::Message() << "ShowBannerAd(" << s.code << ") shouldBannerShowInMatch "
                                      << s.shouldBannerShowInMatch << " adSwitch " << s.adSwitch);
    // Only the value 1 lets a banner appear. The row with 2 guards against reading the setting as
    // "anything but 0".
    A::shouldBannerShowInMatch = s.shouldBannerShowInMatch;
    A::adSwitch = s.adSwitch;
    const int before = Sandbox::Get(Network::AdMob, AdType::Banner).created;
    dispatcher->ShowBannerAd(s.code);
    EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created - before, s.created);
  }
  A::adSwitch = 1;

  // The banner shown last is on screen; with the switch off, showing leaves it, hiding hides it.
  world.Advance(1);
  A::shouldBannerShowInMatch = 0;
  auto onScreen = [] {
    int count = 0;
    for (auto& banner : Banners())
      if (banner.value("onScreen", false)) ++count;
    return count;
  };
  // The table asked for two AdMob banners, in its first and fourth rows, yet one is on screen: a
  // new banner replaces the one before it.
  ASSERT_EQ(onScreen(), 1);
  dispatcher->ShowBannerAd(1);
  world.Advance(1);
  EXPECT_EQ(onScreen(), 1);
  // Neither 2 nor 0 is the AdMob banner's code, so it stays up. Only the call with 1 takes it
  // down, although the match switch is off by then.
  dispatcher->HideBannerAd(2);
  dispatcher->HideBannerAd(0);
  EXPECT_EQ(onScreen(), 1);
  dispatcher->HideBannerAd(1);
  EXPECT_EQ(onScreen(), 0);
}

TEST_F(AdControllerTest, HidingTheAdmobBannerBeforeAnyWasShownDoesNothing) {
  // The view is created by the first show, so until then there is none, and hiding must cope with
  // a null view without creating one.
  ASSERT_EQ(admob->bannerView, nullptr);
  dispatcher->HideBannerAd(1);
  dispatcher->HideBannerAd(2);
  EXPECT_EQ(admob->bannerView, nullptr);
  EXPECT_THAT(Banners(), IsEmpty());
}

// ---- The more-games choice -------------------------------------------------------------------

TEST_F(AdControllerTest, TheMoreGamesChoiceOpensALinkOrBecomesAGameOverRequest) {
  struct Choice {
    int item;
    bool resumedBefore;
    Strings urls;
    Codes walked;  // the game-over list, for choice 3
    // Choice 3 goes through the game-over placement with its counter and its delay, so it counts 1
    // normally and 0 straight after a return from a pause.
    int gameOversCounted;
  } choices[] = {
      {1, false, {kDeveloperPage}, {}, 0},
      {2, false, {kPromotedGame}, {}, 0},
      {1, true, {kDeveloperPage}, {}, 0},  // the placement is not delayed
      {3, false, {}, {40}, 1},
      {3, true, {}, {}, 0},  // but a game over is
      {0, false, {}, {}, 0},
      {4, false, {}, {}, 0},
      {9, false, {}, {}, 0},
      {-1, false, {}, {}, 0},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(::testing::Message() << "choice " << c.item << (c.resumedBefore ? " after a resume" : ""));
    DistinctLists();
    EveryRequestCounts();
    A::timeToDelayAds = 10;
    A::moreGamesPreferenceItem = c.item;
    A::developerAccountLink = kDeveloperPage;
    A::promotedGameLink = kPromotedGame;
    // Clears the delay left by an earlier row's Resume(), so only the rows marked resumedBefore
    // start one.
    dispatcher->oldDate = -std::numeric_limits<double>::infinity();
    if (c.resumedBefore) Resume();
    size_t urls = UrlCount();

    Seen seen = Request(States::OnMoreGames);
    EXPECT_EQ(UrlsSince(urls), c.urls);
    EXPECT_EQ(seen.walked, c.walked);
    EXPECT_EQ(A::gameovercount_local, c.gameOversCounted);
    EXPECT_EQ(seen.Logged(kTimeDelay), c.item == 3 && c.resumedBefore);
    // Choice 3 overwrites the static state itself, so code that reads currentState after the
    // request finds OnGameOver and not the placement it had set.
    EXPECT_EQ(A::currentState, c.item == 3 ? States::OnGameOver : States::OnMoreGames);
  }
}

TEST_F(AdControllerTest, ALinkFromTheDocumentIsHandedOverWholeAndOnlyAWebOrStoreLinkIsOpened) {
  const struct Link {
    // Decides which setting the link is written to: 1 uses developerAccountLink, 2 uses
    // promotedGameLink.
    int item;
    std::string link;
    bool opened;
  } links[] = {
      {1, "https://play.google.com/store/apps/dev?id=1&hl=en;touch /tmp/x `id` $(id)", true},
      {2, "market://details?id=games.quorbek.streetrun", true},
      {2, "http://quorbek.games/more", true},
      {1, "file:///etc/passwd", false},
      {2, "javascript:alert(1)", false},
      {1, "intent://details#Intent;scheme=market;end", false},
      {2, "", false},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.link);
    A::moreGamesPreferenceItem = l.item;
    (l.item == 1 ? A::developerAccountLink : A::promotedGameLink) = l.link;
    size_t urls = UrlCount();
    Seen seen = Request(States::OnMoreGames);
    // In headless mode the record is made before the scheme is judged, so refused links appear in
    // it too. Whether a link would be opened is seen from the warning: a refused one logs it, an
    // accepted one does not.
    EXPECT_EQ(UrlsSince(urls), Strings{l.link});  // recorded as written, one URL
    EXPECT_EQ(seen.warnings.empty(), l.opened) << ::testing::PrintToString(seen.warnings);
  }
}

// ---- Notifications ---------------------------------------------------------------------------

TEST(AdControllerNotificationTest, ListenersRunInOrderAndChangesDuringARaiseWaitForTheNext) {
  // One raise runs the listeners that were registered when it began, in the order they were added.
  // The first raise therefore calls a, b and c, although a removes itself and b removes c on the
  // way, and d, added meanwhile, has to wait.
  AdNotification notification;
  notification.Raise();  // without listeners: nothing
  Strings calls;
  int a = 0, b = 0, c = 0, d = 0;  // owners: only their addresses count
  notification.Add(&a, [&] {
    calls.push_back("a");
    notification.Remove(&a);  // removes itself
    notification.Add(&d, [&] { calls.push_back("d"); });
  });
  notification.Add(&b, [&] {
    calls.push_back("b");
    notification.Remove(&c);  // removes a later listener of this raise
  });
  notification.Add(&c, [&] { calls.push_back("c"); });

  notification.Raise();
  EXPECT_EQ(calls, (Strings{"a", "b", "c"}));
  // Three listeners, less a and c, plus d: b and d are left.
  EXPECT_EQ(notification.size(), 2u);

  calls.clear();
  // During this raise b removes c a second time, which is harmless because removing an unknown
  // owner does nothing.
  notification.Raise();
  EXPECT_EQ(calls, (Strings{"b", "d"}));

  calls.clear();
  notification.Remove(&c);  // not a listener any more: nothing changes
  notification.Remove(&b);
  notification.Raise();
  EXPECT_EQ(calls, Strings{"d"});
  notification.Remove(&d);
  EXPECT_TRUE(notification.empty());
  notification.Raise();
  EXPECT_EQ(calls, Strings{"d"});
}

TEST_F(AdControllerTest, GaveRewardRaisesItsNotificationThenClearsSawRewardedAd) {
  std::vector<bool> seenByListener;
  int other = 0;
  // Records the flag at the moment of the call. Listeners may rely on sawRewardedAd still being
  // true, so it must not be cleared before the raise.
  AdController::gaveRewardMethod.Add(&other, [&] { seenByListener.push_back(A::sawRewardedAd); });
  A::sawRewardedAd = true;
  dispatcher->GaveReward();
  EXPECT_EQ(seenByListener, std::vector<bool>{true});
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(A::sawRewardedAd);

  // Without listeners the reward is lost, and the flag is still cleared.
  AdController::gaveRewardMethod.Clear();
  A::sawRewardedAd = true;
  dispatcher->GaveReward();
  EXPECT_FALSE(A::sawRewardedAd);
  EXPECT_EQ(rewards, 1);

  dispatcher->NoRewardedAdAvailable();
  EXPECT_EQ(notices, 1);
  // Take() returns everything since SetUp, so this also shows that the two GaveReward() calls
  // reported no ad type of their own.
  EXPECT_EQ(Take().served, Strings{"NO-REWARDED"});
}

// ---- Creation and the end of the boot ----------------------------------------------------------

TEST_F(AdControllerTest, OnCreationItPublishesItselfAndFindsTheAdaptersOnItsObject) {
  // The rest of the game reaches the dispatcher through this static pointer, and the object is
  // persistent so that the pointer stays valid across scene changes.
  EXPECT_EQ(AdController::instance, dispatcher);
  EXPECT_TRUE(object->persistent());
  EXPECT_EQ(dispatcher->unityAds.get(), unity);
  EXPECT_EQ(dispatcher->fbAds.get(), fb);
  EXPECT_EQ(dispatcher->admobAds.get(), admob);
  EXPECT_TRUE(qf::Screen::neverSleep());
}

TEST_F(AdControllerTest, WithoutASceneLoaderTheEndOfTheBootLogsTwoErrors) {
  // SetUp has already run one frame of 1/60, so this reaches about 0.97 and the next step about
  // 1.07. The end of the boot lies between the two, one second after launch.
  world.Advance(0.95);
  EXPECT_THAT(Take().errors, IsEmpty());
  world.Advance(0.1);
  EXPECT_THAT(Take().errors,
              ElementsAre("You might haven't written code for scene loading in PluginCallBackManager like I did in "
                          "SceneLoadingScript.",
                          "-> Add SceneLoadingScript Logic in PluginCallBackManager"));
  world.Advance(3);
  EXPECT_THAT(Take().errors, IsEmpty());  // once
}

TEST_F(AdControllerTest, TheEndOfTheBootIsRaisedOnceToItsListeners) {
  int raised = 0;
  // Added after the dispatcher has started but before the second is up, which is early enough: the
  // listeners are looked at when the boot ends. Having one also keeps the two error lines of the
  // test above from appearing.
  AdController::loadNextScene.Add(this, [&] { ++raised; });
  world.Advance(0.95);
  EXPECT_EQ(raised, 0);
  // Runs well past the one-second mark, so a timer that repeated would raise the notification more
  // than once.
  world.Advance(3);
  EXPECT_EQ(raised, 1);
  EXPECT_THAT(Take().errors, IsEmpty());
}

}  // namespace
