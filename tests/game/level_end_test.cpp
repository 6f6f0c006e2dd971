// The level's end and what it pays, the failed panel, pause, the next-level button, and the
// health-refill offer with its video, coin and decline paths.
#include <gtest/gtest.h>

#include "ads/plugin_callbacks.h"
#include "rewards/reward_listener.h"
#include "engine/core/scene.h"
#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

using qf::Prefs;

// Completion, failure and refill are triggered by calling the HUD's methods directly, with no
// fight played. The results are then read from preferences, panels, tags, the time scale and the
// event queue.
class LevelEndTest : public GameplayFixture {
 protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    // Follows the base SetUp, which opens the preferences. A balance above zero lets a test see a
    // wrong deduction as well as a missing payout.
    Prefs::SetInt(PrefKeys::TotalCoins, 1000);
  }
  static int Coins() { return Prefs::GetInt(PrefKeys::TotalCoins); }
  static int StoredStars(int level) { return Prefs::GetInt(PrefKeys::TotalStars(level)); }
  // The first active image decides: stars[0] gives 3, stars[1] gives 2, stars[2] gives 1, and none
  // gives 0. An image left on from a better result would therefore hide a lower one.
  int StarsShown() const {
    for (int i = 0; i < 3; ++i)
      if (hud->stars[i]->gameObject()->activeSelf()) return 3 - i;
    return 0;
  }
  // The parameters of each level event sent since the last look.
  static std::vector<std::vector<qf::Analytics::Param>> LevelEvents() {
    std::vector<std::vector<qf::Analytics::Param>> events;
    // TakeNew empties the queue, so events with other names are lost too and a second call returns
    // only what came in between.
    for (const auto& event : qf::Analytics::TakeNew())
      if (event.name == "Levels") events.push_back(event.params);
    return events;
  }
};

// One row of the payout table: the state before LevelCompleted, then what it must leave behind. In
// the row "replay with low health", level 0 is replayed with level 2 open at health 20: it pays 40
// and shows 1 star, while the stored 3 stars and the open level 2 stay.
struct Completion {
  const char* what;
  int level, unlocked;  // Constants::selectedLevel, "LevelManager" before
  float health;
  int storedStars;  // before
  int paid;         // of rewardedCoins {300, 200, 100, 40}
  int starsShown, starsStored, unlockedAfter;
};

// The health limits are inclusive: 85 earns 300 and 3 stars, 84.9 earns 200 and 2, 49.9 earns 100
// and 1. The full rate needs the played level to equal the stored open level, which then moves up
// by one. Index 12 is the exception: it matches, yet pays the flat 40 and opens nothing.
TEST_F(LevelEndTest, ACompletionPaysByHealthOnTheFirstClearOfTheHighestOpenLevelAndKeepsTheBestStars) {
  const Completion cases[] = {
      {"high at exactly 85", 2, 2, 85, 0, 300, 3, 3, 3},
      {"middle at exactly 50", 2, 2, 50, 0, 200, 2, 2, 3},
      {"low just under 50", 2, 2, 49.9f, 0, 100, 1, 1, 3},
      {"middle just under 85", 1, 1, 84.9f, 1, 200, 2, 2, 2},
      {"replay with low health", 0, 2, 20, 3, 40, 1, 3, 2},
      {"replay raising the stars", 0, 2, 90, 1, 40, 3, 3, 2},
      {"highest open level 11", 11, 11, 60, 0, 200, 2, 2, 12},
      {"index above 11", 12, 12, 95, 0, 40, 3, 3, 12},
  };
  for (const Completion& c : cases) {
    SCOPED_TRACE(c.what);
    Rebuild();
    // Rebuild leaves the preferences alone, so coins, stars and the open level of the previous row
    // are wiped here.
    Prefs::DeleteAll();
    Prefs::SetInt(PrefKeys::LevelManager, c.unlocked);
    Prefs::SetInt(PrefKeys::TotalStars(c.level), c.storedStars);
    Constants::selectedLevel = c.level;
    Start();
    Prefs::SetInt(PrefKeys::TotalCoins, 1000);
    // Set after Start because a frame's refresh overwrites it with the bar's value, 100 here. No
    // frame runs before LevelCompleted, so the row's health is what gets paid.
    Constants::currentHealth = c.health;
    // Drops events sent during the start, leaving just those of the completion.
    qf::Analytics::TakeNew();

    hud->LevelCompleted();
    EXPECT_EQ(Coins(), 1000 + c.paid);
    EXPECT_EQ(hud->rewardedCoinsText->text, std::to_string(c.paid));
    EXPECT_EQ(StarsShown(), c.starsShown);
    EXPECT_EQ(StoredStars(c.level), c.starsStored);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager), c.unlockedAfter);
    EXPECT_TRUE(hud->completedPanel->activeSelf());
    using Events = std::vector<std::vector<qf::Analytics::Param>>;
    // A first clear shows as a change in the open level, and only then is an event expected. It
    // carries the level counted from 1, so index 2 is reported as 3.
    const bool first = c.unlockedAfter != c.unlocked;
    EXPECT_EQ(LevelEvents(), (first ? Events{{{"LEVEL_ENDED", int32_t(c.level + 1)}}} : Events{}));
  }
}

// The first call pays 300 at health 90. The second, at 60, must not even pay the replay's 40, so
// the balance stays at 1300 and the open level at 1.
TEST_F(LevelEndTest, ASecondCompletionInTheSameRunPaysNothingButShowsTheStarsAgain) {
  Prefs::SetInt(PrefKeys::LevelManager, 0);
  Start();
  Constants::currentHealth = 90;
  hud->LevelCompleted();
  EXPECT_TRUE(hud->IsInvoking("AdS"));
  // Lets the pending "AdS" call run out, so that a pending one after the second completion could
  // only come from that completion.
  Advance(1.1);
  EXPECT_FALSE(hud->IsInvoking("AdS"));

  Constants::currentHealth = 60;
  hud->LevelCompleted();
  EXPECT_EQ(Coins(), 1300);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager), 1);
  EXPECT_FALSE(hud->IsInvoking("AdS"));
  EXPECT_EQ(StarsShown(), 2);
  // The second result has to switch off the image of the first; the stored best stays at 3.
  EXPECT_FALSE(hud->stars[0]->gameObject()->activeSelf());
  EXPECT_EQ(StoredStars(0), 3);
}

TEST_F(LevelEndTest, TheOneSecondAfterTheFirstPayoutAnnouncesTheGameOverPlacement) {
  AddDispatcher();
  Start();
  // Set after the first frame, so a state left by the start cannot pass for the announcement.
  AdConstants::currentState = AdConstants::States::Default;
  hud->LevelCompleted();
  // Checks at about 0.97 s and then at about 1.02 s, on either side of the one second.
  Advance(1 - 2 * kFrame);
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::Default);
  Advance(3 * kFrame);
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnGameOver);
}

// Completing level 11 still raises the open level to 12, but the next button wraps the selection
// to 0 instead of following it.
TEST_F(LevelEndTest, TheNextButtonAfterLevelElevenLeadsToLevelZero) {
  Prefs::SetInt(PrefKeys::LevelManager, 11);
  Constants::selectedLevel = 11;
  Start();
  hud->LevelCompleted();
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager), 12);
  hud->NextButtonPressed();
  EXPECT_EQ(Constants::selectedLevel, 0);
}

// The freeze and the panel must not depend on the dispatcher; only the placement does, and it is
// announced at once, without the delay.
TEST_F(LevelEndTest, AFailedLevelFreezesTheGame032SecondsAfterItsPanelAndPaysNothing) {
  for (bool withDispatcher : {false, true}) {
    SCOPED_TRACE(withDispatcher ? "with the dispatcher" : "without it");
    // Comes before AddDispatcher, since it would destroy a dispatcher added earlier.
    Rebuild();
    if (withDispatcher) AddDispatcher();
    Start();
    AdConstants::currentState = AdConstants::States::Default;
    Constants::currentHealth = 0;
    hud->LevelFailed();
    EXPECT_TRUE(hud->failedPanel->activeSelf());
    EXPECT_EQ(AdConstants::currentState,
              withDispatcher ? AdConstants::States::OnGameOver : AdConstants::States::Default);
    Advance(0.32 - 2 * kFrame);
    EXPECT_EQ(qf::Time::timeScale(), 1);
    Advance(3 * kFrame);
    EXPECT_EQ(qf::Time::timeScale(), 0);
    EXPECT_EQ(Coins(), 1000);
    EXPECT_EQ(StoredStars(0), 0);
    // The default of -1 comes back only if the key was never written, so this also rules out a
    // stored 0.
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager, -1), -1);
    // The time scale outlives Rebuild, and a second pass that began frozen would never reach its
    // delayed freeze.
    qf::Time::setTimeScale(1);
  }
}

// The punch and the pause start together. The pause freezes the game after 0.3 s of the punch's
// 0.45 s lock-out, and the remaining 0.15 s must survive the frozen stretch and finish after
// resuming.
TEST_F(LevelEndTest, PauseFreezesTheGameWithItsPendingLockOutsUntilResume) {
  AddDispatcher();
  Start();
  // Ends the cut-scene first, so that the punch is made in the fight.
  hud->SkipCutScene();
  hud->PunchButton();
  hud->PauseButtonPressed();
  Advance(0.3 - 2 * kFrame);
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Advance(3 * kFrame);
  EXPECT_EQ(qf::Time::timeScale(), 0);
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnPause);

  Advance(10);  // 0.15 s of the punch's lock-out are left
  EXPECT_FALSE(Touchable(1));
  // The immunity tag is held by the same lock-out, so it too has to outlast the pause.
  EXPECT_EQ(Fighter()->tag, "Untagged");
  hud->ResumeButtonPressed();
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Advance(0.15 - 2 * kFrame);
  EXPECT_FALSE(Touchable(1));
  Advance(3 * kFrame);
  EXPECT_TRUE(Touchable(1));
  EXPECT_EQ(Fighter()->tag, "Player");
}

// ---- The health-refill offer ------------------------------------------------------------------

TEST_F(LevelEndTest, TheOfferOpensBelow41OnceALevelRunAndPausesTheGame032SecondsLater) {
  struct Case {
    float health;
    bool offered;
  };
  // The limit is exclusive: 41 offers nothing, 40.9 does. The offering case has to stay last,
  // because the checks after the loop carry on from its open panel and frozen game.
  for (Case c : {Case{41, false}, Case{40.9f, true}}) {
    SCOPED_TRACE(c.health);
    Rebuild();
    Start();
    SetHealth(c.health);
    // A single frame is enough to copy the health, open the panel and make the fighter immune;
    // only the freeze is delayed.
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(Constants::currentHealth, c.health);
    EXPECT_EQ(hud->healthRefill->activeSelf(), c.offered);
    EXPECT_EQ(Fighter()->tag, c.offered ? "Untagged" : "Player");
    Advance(0.32 - 2 * kFrame);
    EXPECT_EQ(qf::Time::timeScale(), 1);
    Advance(3 * kFrame);
    EXPECT_EQ(qf::Time::timeScale(), c.offered ? 0 : 1);
  }

  // Declined: the game runs again and the fighter can be hurt 3 s later; a later fall opens nothing.
  hud->healthRefill->SetActive(false);
  // Restarts the clock at once, while the immunity lasts 3 s of game time more.
  hud->TimeScaleSetting();
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Advance(3 - 2 * kFrame);
  EXPECT_EQ(Fighter()->tag, "Untagged");
  Advance(3 * kFrame);
  EXPECT_EQ(Fighter()->tag, "Player");
  // Far below the limit, and a full second passes, so another offer in this run would have had
  // time to open and freeze the game.
  SetHealth(20);
  Advance(1);
  EXPECT_FALSE(hud->healthRefill->activeSelf());
  EXPECT_EQ(qf::Time::timeScale(), 1);
  EXPECT_EQ(Fighter()->tag, "Player");
}

struct CoinRefill {
  int coins;
  bool refilled;
};

// With 50 coins the balance ends at 0, with 120 at 70. With 49 nothing is taken, the health stays
// at 30, and the offer stays open behind the notice with the game still frozen.
TEST_F(LevelEndTest, ACoinRefillCostsFiftyAndNeedsFifty) {
  for (CoinRefill c : {CoinRefill{50, true}, CoinRefill{49, false}, CoinRefill{120, true}}) {
    SCOPED_TRACE(c.coins);
    Rebuild();
    Start();
    SetHealth(30);
    // Longer than the 0.32 s delay, so the answer comes with the game already frozen; the quick
    // answer has its own test below.
    Advance(0.5);
    ASSERT_EQ(qf::Time::timeScale(), 0);
    Prefs::SetInt(PrefKeys::TotalCoins, c.coins);

    hud->RefillByCoins();
    EXPECT_EQ(Coins(), c.refilled ? c.coins - 50 : c.coins);
    EXPECT_FLOAT_EQ(Health()->currentHealth, c.refilled ? 100 : 30);
    EXPECT_EQ(hud->healthRefill->activeSelf(), !c.refilled);
    EXPECT_EQ(hud->insufficientCoins->activeSelf(), !c.refilled);
    EXPECT_EQ(qf::Time::timeScale(), c.refilled ? 1 : 0);
    if (!c.refilled) {
      Advance(5);  // the notice waits for the game to run
      EXPECT_TRUE(hud->insufficientCoins->activeSelf());
      // Unfreezes by hand so the notice's 2 s can run, and so the next row does not start frozen.
      qf::Time::setTimeScale(1);
      Advance(2 + kFrame);
      EXPECT_FALSE(hud->insufficientCoins->activeSelf());
      continue;
    }
    // A paid refill gives the same 3 s of immunity as declining.
    Advance(3 - 2 * kFrame);
    EXPECT_EQ(Fighter()->tag, "Untagged");
    Advance(3 * kFrame);
    EXPECT_EQ(Fighter()->tag, "Player");
  }
}

// A quick answer, before the fight has frozen, must not leave the game frozen behind a closed offer.
TEST_F(LevelEndTest, AnAnswerBeforeTheFreezeKeepsTheGameRunning) {
  // Captureless lambdas convert to plain function pointers, so both answers can share one table
  // and run on the HUD that Rebuild has just made.
  const std::vector<std::pair<const char*, void (*)(GamePlayUIController&)>> answers{
      {"coins", [](GamePlayUIController& hud) { hud.RefillByCoins(); }},
      {"decline", [](GamePlayUIController& hud) { hud.TimeScaleSetting(); }},
  };
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    Rebuild();
    Start();
    Prefs::SetInt(PrefKeys::TotalCoins, 100);
    SetHealth(30);
    // Just one frame, so the offer is open but its delayed freeze is still pending when the answer
    // comes.
    world.Frame(kFrame);
    ASSERT_TRUE(hud->healthRefill->activeSelf());
    answer(*hud);
    // Runs past the 0.32 s at which the pending freeze would have struck had the answer not
    // stopped it.
    Advance(0.5);
    EXPECT_EQ(qf::Time::timeScale(), 1);
  }
}

TEST_F(LevelEndTest, AWatchedRefillVideoRefillsToTheCharactersMaximumAndRestartsTheGame) {
  AddDispatcher();
  // The reward listener, called directly (not listening, so the boot's scene switch stays out).
  auto* listener = Make("Listener", nullptr, false)->AddComponent<PluginCallBackManager>();
  Start();
  // Differs from the bar's maximum of 100, so a refill to a fixed 100 would fail the check for 80.
  Health()->maxHealth = 80;
  SetHealth(30);
  Advance(0.5);
  ASSERT_TRUE(hud->healthRefill->activeSelf());
  // Clears earlier events so that the report found below comes from the video button.
  qf::Analytics::TakeNew();

  hud->WatchAdToRefillHealth("RefillHealth");
  EXPECT_EQ(Constants::whichReward, "RefillHealth");
  EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnRewarded);
  // Stays false if no "rewarded_watch" event arrives; if several do, the last one decides.
  bool reported = false;
  for (const auto& event : qf::Analytics::TakeNew())
    if (event.name == "rewarded_watch")
      reported = event.params == std::vector<qf::Analytics::Param>{{"state", std::string("HEALTH_INCREASE")}};
  EXPECT_TRUE(reported);

  listener->GaveReward();  // what the dispatcher raises once the video was watched
  EXPECT_FLOAT_EQ(Health()->currentHealth, 80);
  EXPECT_FALSE(hud->healthRefill->activeSelf());
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Advance(3 + kFrame);
  EXPECT_EQ(Fighter()->tag, "Player");
}

// The queue is not emptied after Start, so this also requires that the start itself sends no
// event.
TEST_F(LevelEndTest, WithoutADispatcherTheRefillVideoButtonDoesNothing) {
  Start();
  hud->WatchAdToRefillHealth("RefillHealth");
  EXPECT_EQ(Constants::whichReward, "Null");
  EXPECT_TRUE(qf::Analytics::TakeNew().empty());
}

}  // namespace
}  // namespace gameplay_test
