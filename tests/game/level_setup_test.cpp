// The level start (in a scene without the ad dispatcher): the chosen level and fighter, the start pose, the enemies counter, the
// random level-start cut-scene and how it ends (by itself or skipped), and the pointing arrow.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <ostream>
#include <set>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

using LevelSetupTest = GameplayFixture;

TEST_F(LevelSetupTest, TheChosenLevelAndFighterComeInAndTheFighterStandsOnTheLevelsStartPose) {
  struct Case {
    int level, fighter;
  };
  // The fighter's index differs from the level's in two of the cases, so a mix-up of the two would
  // be caught.
  for (Case c : {Case{0, 0}, Case{2, 1}, Case{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", fighter " << c.fighter);
    // Each case needs a fresh scene, and the choices are written before Start() because the start
    // acts on them.
    Rebuild();
    Constants::selectedLevel = c.level;
    Constants::selectedPlayer = c.fighter;
    Start();

    for (int i = 0; i < kLevels; ++i) EXPECT_EQ(levelManager->levels[i]->activeSelf(), i == c.level);
    for (int i = 0; i < kFighters; ++i) EXPECT_EQ(manager->player[i]->activeSelf(), i == c.fighter);
    EXPECT_EQ(GamePlayManager::instance.get(), manager);
    EXPECT_EQ(Level::instance.get(), levelManager->levels[c.level]->GetComponent<Level>());
    // In this scene the target grows with the level's index: level 0 has 3 enemies and level 2 has
    // 5.
    EXPECT_EQ(Constants::targetEnemies, 3 + c.level);
    EXPECT_EQ(hud->objectiveText->text, hud->objectiveTexts[c.level]);
    // The counter is refreshed with the fighter's placing, a moment after the spawn.
    EXPECT_EQ(hud->targetEnemiesCount->text, "0");

    Advance(0.02);
    GameObject* spawn = manager->spawanPoints[c.level].get();
    EXPECT_EQ(Fighter()->transform.position(), spawn->transform.position());
    // The dot product of two unit quaternions is 1 when they are equal, so this compares the whole
    // rotation with one number.
    EXPECT_NEAR(glm::dot(Fighter()->transform.rotation(), spawn->transform.rotation()), 1.0f, 1e-5f);
    EXPECT_EQ(hud->targetEnemiesCount->text, std::to_string(3 + c.level));
  }
}

TEST_F(LevelSetupTest, TheHudStartResetsTheRunAndReportsOnlyTheHighestOpenLevelsStart) {
  struct Case {
    int level, unlocked;
    bool reported;
  };
  // A start is reported when the chosen level equals the highest unlocked one. Level 0 with 1
  // unlocked is a replay and reports nothing.
  for (Case c : {Case{1, 1, true}, Case{0, 1, false}, Case{2, 2, true}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " of " << c.unlocked);
    Rebuild();
    // Cleared for each case, so the FirstAd value of 1 checked below was written by this start and
    // not by the case before.
    qf::Prefs::DeleteAll();
    qf::Prefs::SetInt(PrefKeys::LevelManager, c.unlocked);
    qf::Prefs::SetString(PrefKeys::PlayerName, "Rook");
    Constants::selectedLevel = c.level;
    // The counter of 4 and the stopped clock stand for leftovers of an earlier run; without them
    // the resets to 0 and 1 could not be told from untouched defaults.
    Constants::counter = 4;
    qf::Time::setTimeScale(0);  // left paused by the previous level
    qf::Analytics::TakeNew();
    Start();
    EXPECT_EQ(Constants::counter, 0);
    EXPECT_EQ(qf::Time::timeScale(), 1);
    EXPECT_EQ(hud->userName->text, "Rook");
    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::FirstAd), 1);
    std::vector<std::vector<qf::Analytics::Param>> starts;
    // Only "Levels" events are gathered, so other events sent during the start do not matter. The
    // reported number counts from 1: level index 2 is sent as 3.
    for (const auto& event : qf::Analytics::TakeNew())
      if (event.name == "Levels") starts.push_back(event.params);
    using Events = std::vector<std::vector<qf::Analytics::Param>>;
    EXPECT_EQ(starts, (c.reported ? Events{{{"LEVEL_STARTED", int32_t(c.level + 1)}}} : Events{}));
  }
}

TEST_F(LevelSetupTest, EachLevelStartPlaysOneOfTheFirstTwoCutScenesAtRandom) {
  std::set<int> drawn;
  for (int seed = 0; seed < 20; ++seed) {
    Rebuild();
    // Seeded after the rebuild and right before the start, so the draw depends on this seed and
    // the test gives the same result on every run.
    qf::Random::Seed(seed);
    Start();
    int running = 0;
    // All three cut-scenes are looked at, though only indices 0 and 1 may be drawn, so a start
    // that picked the third would show up in the set.
    for (int i = 0; i < 3; ++i)
      if (cutScenes[i]->gameObject()->activeSelf()) {
        ++running;
        drawn.insert(i);
      }
    EXPECT_EQ(running, 1) << "seed " << seed;
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

// One way a cut-scene can end. The text in what also becomes part of the test's name, so it has to
// be unique and made of letters, digits or underscores.
struct Ending {
  const char* what;
  bool firstKind, withEnemies;
};
// Lets the test library print the case by name in its messages instead of as raw bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.what; }

class CutSceneEndTest : public GameplayFixture, public testing::WithParamInterface<Ending> {};

TEST_P(CutSceneEndTest, WithoutASkipTheControlsComeSixteenAndAHalfSecondsAfterTheStart) {
  const Ending& e = GetParam();
  SetCutScenes(e.firstKind, e.withEnemies);
  Start();
  TimeLineCustomScript* cutScene = RunningCutScene();
  ASSERT_NE(cutScene, nullptr);

  // Stops two frames short of 14.5 s; the three frames after that end one frame past it. The event
  // is thus pinned to a few frames without relying on exact rounding.
  Advance(14.5 - 2 * kFrame);
  EXPECT_EQ(State(cutSceneEnemy), "Fight");
  Advance(3 * kFrame);
  // At 14.5 s only the first kind with enemies puts the enemy into "Idle". In the other two cases
  // it goes on fighting.
  EXPECT_EQ(State(cutSceneEnemy), e.firstKind && e.withEnemies ? "Idle" : "Fight");

  // Worked out from the time already elapsed, so it lands two frames before 16.5 s whatever the
  // earlier steps added up to.
  Advance(16.5 - Elapsed() - 2 * kFrame);
  EXPECT_TRUE(hud->skipButton->activeSelf());
  EXPECT_FALSE(hud->mobileControlls->activeSelf());
  EXPECT_FALSE(hud->objectivePanel->activeSelf());
  EXPECT_FALSE(Touchable(4));
  EXPECT_TRUE(cutScene->gameObject()->activeSelf());

  Advance(3 * kFrame);
  EXPECT_FALSE(hud->skipButton->activeSelf());
  EXPECT_TRUE(hud->mobileControlls->activeSelf());
  EXPECT_TRUE(hud->hudControlls->activeSelf());
  EXPECT_TRUE(hud->joystickOuter->enabled());
  EXPECT_TRUE(hud->joystickInner->enabled());
  EXPECT_TRUE(hud->objectivePanel->activeSelf());
  EXPECT_TRUE(Touchable(4));
  EXPECT_FALSE(hud->a);
  EXPECT_FALSE(cutScene->gameObject()->activeSelf());
  // The first kind leaves this object hidden when it ends, and the second leaves it shown. A skip
  // must give the same result.
  EXPECT_EQ(ene->activeSelf(), !e.firstKind);
}

TEST_P(CutSceneEndTest, ASkipEndsTheCutSceneAtOnceAndItsOwnTimerNeverEndsItAgain) {
  const Ending& e = GetParam();
  SetCutScenes(e.firstKind, e.withEnemies);
  Start();
  TimeLineCustomScript* cutScene = RunningCutScene();
  ASSERT_NE(cutScene, nullptr);
  Advance(1);

  // The checks below follow with no time passing, so the skip itself has to bring about the whole
  // end state.
  hud->SkipCutScene();
  EXPECT_FALSE(hud->skipButton->activeSelf());
  EXPECT_TRUE(hud->mobileControlls->activeSelf());
  EXPECT_TRUE(hud->objectivePanel->activeSelf());
  EXPECT_FALSE(cutScene->gameObject()->activeSelf());
  EXPECT_EQ(ene->activeSelf(), !e.firstKind);
  EXPECT_EQ(State(cutSceneEnemy), e.firstKind && e.withEnemies ? "Idle" : "Fight");

  // The fight goes on: the objective read and closed, the enemy fighting again.
  hud->objectivePanel->SetActive(false);
  cutSceneEnemy->GetComponent<qf::Animator>()->Play("Fight");
  // Runs to about 21 s, past both the 14.5 s and the 16.5 s marks. If either timer were still
  // alive, the enemy would fall back to "Idle" or the closed panel would open again.
  Advance(20);
  EXPECT_EQ(State(cutSceneEnemy), "Fight");
  EXPECT_FALSE(hud->objectivePanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CutSceneEndTest,
                         testing::Values(Ending{"FirstKind", true, true}, Ending{"FirstKindNoEnemies", true, false},
                                         Ending{"SecondKind", false, true}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.what); });

TEST_F(LevelSetupTest, TheArrowTurnsTowardTheExitOnlyWhileItIsShown) {
  Constants::selectedLevel = 1;
  Start();
  GameObject* arrow = manager->pointingArrows[Constants::selectedPlayer].get();
  GameObject* fence = Level::instance->fence.get();
  // Taken while the arrow is hidden. Half a second later it must be unchanged, which shows that a
  // hidden arrow does not turn.
  const qf::Quat resting = arrow->transform.rotation();
  Advance(0.5);
  EXPECT_EQ(arrow->transform.rotation(), resting);

  arrow->SetActive(true);
  // The two places lie on different sides, so an arrow that aimed once and then stayed put would
  // fail on the second. One frame after each move has to be enough.
  for (qf::Vec3 place : {qf::Vec3(15, 0, 20), qf::Vec3(-8, 0, -3)}) {
    fence->transform.setPosition(place);
    world.Frame(kFrame);
    const qf::Vec3 toFence = glm::normalize(place - arrow->transform.position());
    // Both vectors have length 1, so the dot product is the cosine of the angle between them. A
    // tolerance of 1e-4 allows about 0.8 degrees.
    EXPECT_NEAR(glm::dot(arrow->transform.forward(), toFence), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace gameplay_test
