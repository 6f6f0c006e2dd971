// The fight on the shipped gameplay scene: what a player meets in a level, played through the
// scene's own buttons, objects and wiring.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/scene_pass.h"
#include "engine/render/scene_shapes.h"
#include "engine/time/clock.h"
#include "game/gameplay_manager.h"
#include "game/shipped_level.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/third_person_controller.h"

namespace qf::test {
namespace {

class ShippedLevelTest : public ShippedLevel {
 protected:
  float FighterHealth() { return Fighter().GetComponent<CharacterHealth>()->currentHealth; }
  std::string StateOf(GameObject& object) {
    return std::string(object.GetComponent<Animator>()->GetCurrentState().name);
  }
  // Kills the level's target of enemies the way a fight does, through their health.
  void OpenExit(int kills) {
    for (int n = 0; n < kills; ++n) Run("call " + LevelPath() + "/Enemy" + std::to_string(n) + " Damage 1000");
    Run("wait 0.1");
    ASSERT_TRUE(Active(FighterPath() + "/PointingArrow"));
  }
  // Walks the fighter from a few metres before the gate into the fence; answers once it has
  // kicked it (the completion shot is on).
  void KickTheFence(float x) {
    Fighter().transform.setPosition({x, 0, 21.5f});
    Run("axis 0 1");
    for (int frame = 0; frame < 180 && !Active("CutSceneCamera"); ++frame) Run("frames 1");
    Run("axis 0 0");
    ASSERT_TRUE(Active("CutSceneCamera"));
  }
};

// A fight heard as a player hears it: each blow, landed or taken, the cries, the fence and the
// completion, each from the scene's own sound manager.
TEST_F(ShippedLevelTest, EveryBlowDeathFenceAndTheCompletionIsHeard) {
  StartLevel();
  ASSERT_NO_FATAL_FAILURE(OpenAttackGate());
  Names all;  // everything heard, for the cries of enemies that die along the way
  auto listen = [&] {
    Names heard = Sounds();
    all.insert(all.end(), heard.begin(), heard.end());
    return heard;
  };
  GameObject& enemy = Enemy(0);
  enemy.GetComponent<CharacterHealth>()->currentHealth = 1000;  // it outlasts the blows below
  PlaceEnemyAhead(enemy, 0.9f);
  Run("wait 5");  // its blows on the free fighter
  const Names taken = listen();
  EXPECT_TRUE(Heard(taken, "enemy_punch"));
  EXPECT_TRUE(Heard(taken, "player_punch_impact") || Heard(taken, "player_kick_impact"));

  struct Blow {
    const char* button;
    const char* clip;
  };
  for (Blow blow : {Blow{"PunchButton", "player_punch"}, Blow{"KickButton", "player_kick"}}) {
    SCOPED_TRACE(blow.button);
    PlaceEnemyAhead(enemy, 0.9f);
    Run(std::string("click Canvas/MobileControls/") + blow.button);
    Run("wait 0.5");
    EXPECT_TRUE(Heard(listen(), blow.clip));
  }

  // The level's one weapon, picked up and swung.
  for (const char* weapon : {"BaseBallBatPickUp", "GuitarPickUp", "HammerPickUp"})
    if (Active(LevelPath() + "/" + weapon))
      Fighter().transform.setPosition(Object(LevelPath() + "/" + weapon).transform.position());
  Run("wait 0.3");
  ASSERT_TRUE(Active("Canvas/MobileControls/WeaponButton"));
  PlaceEnemyAhead(enemy, 0.9f);
  Run("click Canvas/MobileControls/WeaponButton");
  Run("wait 0.8");
  EXPECT_TRUE(Heard(listen(), "baseball_bat"));

  ASSERT_NO_FATAL_FAILURE(OpenExit(3));
  ASSERT_NO_FATAL_FAILURE(KickTheFence(0));
  EXPECT_TRUE(Heard(listen(), "fence_breaking"));
  Run("wait 3");
  EXPECT_TRUE(Heard(listen(), "complete"));
  auto cry = [](const std::string& clip) { return clip.rfind("enemy_death", 0) == 0; };
  EXPECT_EQ(std::count_if(all.begin(), all.end(), cry), 3) << testing::PrintToString(all);
}

TEST_F(ShippedLevelTest, TheFightersDeathIsHeard) {
  StartLevel();
  Run("call " + FighterPath() + " Damage 1000");
  Run("wait 0.1");
  EXPECT_EQ(Sounds(), Names{"player_death"});
}

TEST_F(ShippedLevelTest, EnemiesKeepStrikingABlockingFighterAndItsGuardTakesTheBlows) {
  StartLevel();
  ASSERT_NO_FATAL_FAILURE(OpenAttackGate());
  PlaceEnemyAhead(Enemy(0), 1.0f);
  Run("press Canvas/MobileControls/BlockButton");
  EXPECT_TRUE(Fighter().GetComponent<Animator>()->GetBool("Defend"));
  EXPECT_TRUE(Fighter().GetComponent<Rigidbody>()->isKinematic);
  EXPECT_FALSE(Fighter().GetComponent<ThirdPersonController>()->enabled());
  Run("wait 8");
  const Names heard = Sounds();
  EXPECT_TRUE(Heard(heard, "enemy_punch"));
  EXPECT_TRUE(Heard(heard, "player_blocking_impact"));
  EXPECT_FALSE(Heard(heard, "player_punch_impact"));
  EXPECT_FALSE(Heard(heard, "player_kick_impact"));
  EXPECT_EQ(FighterHealth(), 100);
  EXPECT_EQ(Fighter().tag, "Untagged");
  EXPECT_EQ(Run("get Constants.stopAttack"), true);  // the guard leaves the gate alone

  Run("release Canvas/MobileControls/BlockButton");
  EXPECT_EQ(Fighter().tag, "Player");
  EXPECT_FALSE(Fighter().GetComponent<Animator>()->GetBool("Defend"));
  EXPECT_TRUE(Fighter().GetComponent<ThirdPersonController>()->enabled());
  Run("wait 8");
  EXPECT_LT(FighterHealth(), 100);
  EXPECT_TRUE(Heard(Sounds(), "enemy_punch"));
}

// A thug's punch and kick land from where thugs stop (1 m) to where they strike from (1.1 m),
// though the fist first brushes the fighter's guarding fist on its way to the body.
TEST_F(ShippedLevelTest, AThugsBlowsLandFromWhereThugsStrike) {
  for (float metres : {1.0f, 1.1f}) {
    for (const char* blow : {"Attack1", "Attack2"}) {
      SCOPED_TRACE(std::string(blow) + " from " + std::to_string(metres) + " m");
      StartLevel();
      GameObject& enemy = Enemy(0);
      enemy.GetComponent<EnemyAI>()->setEnabled(false);  // it strikes once, from where it is put
      PlaceEnemyAhead(enemy, metres);
      Run("wait 0.1");
      Sounds();
      enemy.GetComponent<Animator>()->Play(blow);
      Run("wait 1.5");
      EXPECT_LT(FighterHealth(), 100);
      EXPECT_TRUE(Heard(Sounds(), std::string(blow) == "Attack1" ? "player_punch_impact" : "player_kick_impact"));
    }
  }
}

// The fighter's strikes make it immune too; the enemies still close in, holding their blows.
TEST_F(ShippedLevelTest, EnemiesCloseInWhileTheFightersComboHoldsTheirAttacks) {
  StartLevel();
  PlaceEnemyAhead(Enemy(0), 5.0f);
  Run("click Canvas/MobileControls/Combo1Button");
  Run("wait 3");
  EXPECT_EQ(Fighter().tag, "Untagged");
  EXPECT_LT(GroundDistance(Enemy(0), Fighter()), 1.5f);
  EXPECT_EQ(Run("get " + LevelPath() + "/Enemy0 EnemyAI.state"), "Attack");
}

// The last level's enemies outlast the combo's kick, so its round kick meets a live one.
TEST_F(ShippedLevelTest, TheRoundKickThrowsTheEnemyBackOnItsReaction) {
  StartLevel(11);
  GameObject& enemy = Enemy(0);
  PlaceEnemyAhead(enemy, 1.0f);
  Run("click Canvas/MobileControls/Combo2Button");
  Run("wait 2.1");
  EXPECT_EQ(StateOf(enemy), "Thrown");
  const Names heard = Sounds();
  EXPECT_TRUE(Heard(heard, "player_round_kick"));
  EXPECT_TRUE(Heard(heard, "enemy_kick_impact"));
  Run("wait 1.2");
  EXPECT_GT(GroundDistance(enemy, Fighter()), 3.5f);

  Run("wait 1.4");  // 2.5 s after the throw: it ends, the fighter looks where the enemy landed
  EXPECT_FALSE(enemy.GetComponent<Animator>()->applyRootMotion);
  Vec3 toEnemy = enemy.transform.position() - Fighter().transform.position();
  EXPECT_GT(glm::dot(Fighter().transform.forward(), glm::normalize(Vec3(toEnemy.x, 0, toEnemy.z))), 0.99f);
  Run("wait 2");
  EXPECT_LT(GroundDistance(enemy, Fighter()), 2.0f);  // back on its feet and at the fighter again
}

// The fighter's head and feet seen through the completion shot, wherever along the gate it
// kicks, and its front toward the camera.
TEST_F(ShippedLevelTest, TheCompletionShotShowsTheFightersVictoryFromTheFront) {
  for (float x : {0.0f, -1.8f, 1.8f}) {
    SCOPED_TRACE(x);
    StartLevel();
    ASSERT_NO_FATAL_FAILURE(OpenExit(3));
    ASSERT_NO_FATAL_FAILURE(KickTheFence(x));
    Run("wait 1.2");
    ASSERT_EQ(StateOf(Fighter()), "Victory");
    Camera* shot = GamePlayManager::instance->cutSceneCamera.get();
    ASSERT_EQ(Camera::current(), shot);
    const glm::mat4 viewProjection = render::ScenePassRenderer::ViewProjection(*shot, 16.0f / 9);
    const Vec3 feet = Fighter().transform.position();
    for (Vec3 point : {feet, feet + Vec3(0, 1.8f, 0)}) {
      glm::vec4 clip = viewProjection * glm::vec4(point, 1);
      ASSERT_GT(clip.w, 0) << "behind the camera";
      EXPECT_LT(std::abs(clip.x / clip.w), 0.95f);
      EXPECT_LT(std::abs(clip.y / clip.w), 0.95f);
    }
    Vec3 toCamera = shot->gameObject()->transform.position() - feet;
    EXPECT_GT(glm::dot(Fighter().transform.forward(), glm::normalize(Vec3(toCamera.x, 0, toCamera.z))), 0.8f);
  }
}

// After either cut-scene, ended or skipped, the only figures drawn are the fighter and the
// level's own characters.
TEST_F(ShippedLevelTest, ACutSceneTakesItsFiguresAwayWhenItEndsOrIsSkipped) {
  for (const char* cutScene : {"CutSceneArrival", "CutSceneFlyover"})
    for (bool skipped : {false, true}) {
      SCOPED_TRACE(std::string(cutScene) + (skipped ? " skipped" : " ended"));
      int loads = 0;
      do {  // the level start draws its cut-scene
        LoadLevel();
        Run("frames 1");
      } while (!Active(cutScene) && ++loads < 40);
      ASSERT_TRUE(Active(cutScene));
      Run(skipped ? "click Canvas/SkipButton" : "wait 17");
      ASSERT_FALSE(Active(cutScene));
      for (const render::Figure* figure : render::Figure::live()) {
        GameObject* root = figure->gameObject()->root();
        EXPECT_TRUE(root == &Fighter() || root->name == LevelPath()) << figure->gameObject()->name;
      }
    }
}

TEST_F(ShippedLevelTest, AResumeBeforeThePauseHasFrozenTheGameLeavesItRunning) {
  StartLevel();
  Run("click Canvas/HudControls/PauseButton");
  ASSERT_TRUE(Active("Canvas/PausePanel"));
  Run("wait 0.1");
  Run("click Canvas/PausePanel/Body/ResumeButton");
  ASSERT_FALSE(Active("Canvas/PausePanel"));
  Run("wait 1");
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Sounds(), (Names{"button", "button"}));
}

}  // namespace
}  // namespace qf::test
