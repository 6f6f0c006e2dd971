// Level objectives: kills against the level's target, the player's death, the fence kick and
// its victory sequence, the civilians trigger, close-up zones, the play camera's target and the
// enemies' attack gate.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "game/ai_death_script_custom.h"
#include "game/game_follow_camera.h"
#include "game/level_complete_trigger.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/thirdperson/character_health.h"
#include "game/level_fixture.h"

namespace {

using qf::GameObject;
using qf::Vec3;

// Adds one call to an event, finding the type and its operation by name in the registry. A
// misspelled name fails the test here instead of leaving an event that does nothing. The function
// returns void because ASSERT_NE needs that, and a failed check leaves the event unchanged. Only
// the target's address is stored, so the target has to stay alive as long as the event can fire.
void WireTo(qf::Wiring& wiring, GameObject& target, const char* type, const char* op) {
  const qf::TypeInfo* info = qf::Registry::Get().Find(type);
  ASSERT_NE(info, nullptr);
  qf::WiredCall call;
  call.target = &target;
  call.type = info;
  call.op = info->Op(op);
  ASSERT_NE(call.op, nullptr) << op;
  wiring.calls.push_back(call);
}

// Every test here begins with the level already running, one frame in and three kills short of its
// target.
class LevelObjectivesTest : public qf::test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Start();
  }

  // An enemy far from the fighter, its AI's death wired to the game's death reaction.
  GameObject* Enemy(Vec3 at = {50, 0, 0}) {
    // Made in the running world and not by Start(), so Object("Enemy") cannot find it; use the
    // returned pointer.
    GameObject* enemy = world.CreateObject("Enemy");
    enemy->tag = "Respawn";
    enemy->transform.setLocalPosition(at);
    enemy->AddComponent<qf::CapsuleCollider>();  // the body, as the shipped enemies have it
    enemy->AddComponent<qf::Animator>()->controller = Controller("enemy", {"Idle"});
    enemy->AddComponent<CharacterHealth>();
    auto* ai = enemy->AddComponent<EnemyAI>();
    enemy->AddComponent<AIDeathScriptCustom>();
    // The reaction sits on the enemy itself, so the event's target is the same object that raises
    // it.
    WireTo(ai->onDeath, *enemy, "AIDeathScriptCustom", "AIDied");
    return enemy;
  }
  // The frame after the damage gives the enemy time to react, so callers can check the counter,
  // tag and sound straight away.
  void Kill(GameObject& enemy) {
    enemy.GetComponent<CharacterHealth>()->Damage(1000);
    Frame();
  }
  std::string Counter() { return Component<qf::ui::Text>("Counter").text; }
  // Opening changes two things, the arrow shown and the blocker hidden. The answer is also false
  // when only one of them has happened.
  bool ExitOpen() { return Object("Arrow").activeSelf() && !Object("Blocker").activeSelf(); }

  // Calls the handler directly with a hand-made collision. The fighter can stay at the origin, 20
  // units from the fence, and no physics contact has to be arranged.
  void TouchFence() {
    GameObject& fence = Object("Fence");
    qf::Collision collision{fence.GetComponent<qf::Collider>(), fence.GetComponent<qf::Rigidbody>(), &fence};
    Component<LevelCompleteTrigger>("Fighter").OnCollisionEnter(collision);
  }
  std::string FighterState() {
    return std::string(Component<qf::Animator>("Fighter").GetCurrentState().name);
  }
};

TEST_F(LevelObjectivesTest, TheTargetsLastKillOpensTheExitAndLaterKillsCountBelowZero) {
  EXPECT_EQ(Constants::targetEnemies, kTarget);
  const char* counterAfterKill[] = {"2", "1", "0", "-1", "-2"};
  for (int kill = 0; kill < 5; ++kill) {
    SCOPED_TRACE(kill + 1);
    GameObject* enemy = Enemy();
    Kill(*enemy);
    EXPECT_EQ(Counter(), counterAfterKill[kill]);
    // The loop counts from 0, so kill 2 is the third one, which meets the target of 3. The exit
    // has to stay open for the kills after it.
    EXPECT_EQ(ExitOpen(), kill >= 2);
    EXPECT_EQ(enemy->tag, "Untagged");
  }
  // Five kills, yet the count is 2: the third reached the target and put both numbers back to 0.
  // The text shows target minus count, so the first kill gives 3 - 1 = 2 and the last two give 0 -
  // 1 = -1 and 0 - 2 = -2.
  EXPECT_EQ(Constants::counter, 2);
  EXPECT_EQ(Constants::targetEnemies, 0);
}

TEST_F(LevelObjectivesTest, ADeadEnemyIsLaidDownCriesAndGoesAway5_5sLater) {
  GameObject* enemy = Enemy();
  Kill(*enemy);
  EXPECT_FALSE(enemy->GetComponent<qf::CapsuleCollider>()->enabled());
  EXPECT_FALSE(enemy->GetComponent<EnemyAI>()->enabled());
  auto* animator = enemy->GetComponent<qf::Animator>();
  EXPECT_TRUE(animator->applyRootMotion);
  EXPECT_TRUE(animator->GetBool("Dead"));
  EXPECT_EQ(Played(), Names{"enemy_death1"});
  // The reference turns false once the object is destroyed, which the plain pointer could not
  // show. Counting the frame inside Kill(), the two checks fall about 5.42 s and 5.62 s after the
  // damage, on either side of 5.5 s.
  qf::Ref<GameObject> corpse = enemy;
  Wait(5.4);
  EXPECT_TRUE(corpse);
  Wait(0.2);
  EXPECT_FALSE(corpse);
}

TEST_F(LevelObjectivesTest, ALevelWithoutATargetNeverOpensByKills) {
  // Start() has already set the target to 3, so it is overwritten afterwards. With a target of 0,
  // one kill gives the text 0 - 1 = -1, and this must not pass for a target reached.
  Constants::targetEnemies = 0;
  Kill(*Enemy());
  EXPECT_FALSE(ExitOpen());
  EXPECT_EQ(Counter(), "-1");
}

TEST_F(LevelObjectivesTest, ThePlayersDeathFailsTheLevel2_3sLaterAndResetsTheCounters) {
  WireTo(Component<CharacterHealth>("Fighter").onDeath, Object("Fighter"), "AIDeathScriptCustom", "PlayerDied");
  // One kill brings the counter to 1, so the reset to 0 at the end can be seen. The Played() after
  // it discards the enemy's cry, leaving only the player's sound for the next reading.
  Kill(*Enemy());
  Played();
  Component<CharacterHealth>("Fighter").Damage(100);
  EXPECT_EQ(Played(), Names{"player_death"});
  // The checks at 2.25 s and 2.35 s enclose the 2.3 s delay. The counter must still hold its 1 at
  // the first of them.
  Wait(2.25);
  EXPECT_FALSE(Object("Failed").activeSelf());
  EXPECT_EQ(Constants::counter, 1);
  Wait(0.1);
  EXPECT_TRUE(Object("Failed").activeSelf());
  EXPECT_EQ(Constants::counter, 0);
  EXPECT_EQ(Constants::targetEnemies, 0);
}

TEST_F(LevelObjectivesTest, TheFenceDoesNothingUntilTheExitIsOpen) {
  TouchFence();
  // Longer than the whole fence sequence, which is over within about 2.6 s, so a late effect would
  // show up as well.
  Wait(3);
  EXPECT_EQ(Played(), Names{});
  EXPECT_FALSE(Object("CutSceneCamera").activeSelf());
  EXPECT_FALSE(Object("Completed").activeSelf());
  EXPECT_EQ(Component<qf::Rigidbody>("Fence").velocity(), Vec3(0.0f));
}

TEST_F(LevelObjectivesTest, KickingTheFenceShowsItThenTheVictoryAndCompletesTheLevel) {
  // Showing the arrow is enough to make the fence react. No enemy is killed here and the blocker
  // stays in place.
  Object("Arrow").SetActive(true);
  // The fence lies along +z from the fighter, so facing +x separates a push along the fighter's
  // forward from a push toward the fence.
  Object("Fighter").transform.setEulerAngles({0, 90, 0});  // facing +x
  TouchFence();
  EXPECT_EQ(Played(), Names{"fence_breaking"});
  GameObject& camera = Object("CutSceneCamera");
  EXPECT_TRUE(camera.activeSelf());
  EXPECT_EQ(camera.transform.position(), Object("Fence").transform.position());
  EXPECT_LT(glm::length(camera.transform.forward() - Object("Fence").transform.forward()), 1e-5f);
  EXPECT_EQ(FighterState(), "Kick1");
  EXPECT_TRUE(Component<qf::Rigidbody>("Fighter").isKinematic);
  world.Advance(0.02, 0.02);
  // A force of 300 over one 0.02 s step on a body of 1 kg, along the fighter's forward.
  Vec3 velocity = Component<qf::Rigidbody>("Fence").velocity();
  EXPECT_NEAR(velocity.x, 6, 1e-3);
  EXPECT_NEAR(velocity.z, 0, 1e-3);
  // Times add up from the touch: "Victory" is showing at 0.72 s, the level is not yet complete at
  // 2.42 s, and it is at 2.57 s.
  Wait(0.7);
  EXPECT_EQ(FighterState(), "Victory");
  Wait(1.7);
  EXPECT_FALSE(Object("Completed").activeSelf());
  Wait(0.15);
  EXPECT_TRUE(Object("Completed").activeSelf());
}

TEST_F(LevelObjectivesTest, TouchingTheFenceTwiceRunsTwoSequencesButPaysOnce) {
  Object("Arrow").SetActive(true);
  TouchFence();
  Wait(0.3);
  TouchFence();
  // The second touch comes 0.3 s after the first, and 3 s is enough for both sequences to finish.
  // A second payment would add another "complete" and leave 10 coins instead of 5.
  Wait(3);
  EXPECT_EQ(Played(), (Names{"fence_breaking", "fence_breaking", "complete"}));
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 5);  // the replay amount, once
}

TEST_F(LevelObjectivesTest, TheCiviliansTriggerShowsThemOnceAndGoesAway) {
  GameObject* zone = world.CreateObject("CiviliansZone");
  zone->tag = "CivilianEnableCollider";
  auto* box = zone->AddComponent<qf::BoxCollider>();
  box->isTrigger = true;
  // The zone sits at the origin and reaches 2 units each way, so it covers the fighter where it
  // stands and nothing has to move.
  box->size = Vec3(4);
  qf::Ref<GameObject> trigger = zone;
  Wait(0.1);
  EXPECT_TRUE(Object("Civilians").activeSelf());
  EXPECT_FALSE(trigger);
  // The civilians are hidden by hand, so a trigger that still worked would show them again during
  // the next half second.
  Object("Civilians").SetActive(false);
  Wait(0.5);
  EXPECT_FALSE(Object("Civilians").activeSelf());
}

TEST_F(LevelObjectivesTest, CloseUpZonesPullTheCameraInAndLeavingAnyZoneRestoresIt) {
  struct Case {
    int layer;
    float insideDistance, insideHeight;
  };
  // Only layer 12 changes the camera on entry. Layers 0 and 11 leave the marker values of 1 alone,
  // yet leaving those zones still sets 2.53 and 2.86.
  const Case cases[] = {{12, 0.5f, 2.0f}, {0, 1.0f, 1.0f}, {11, 1.0f, 1.0f}};
  auto& camera = Component<GameFollowCamera>("MainCamera");
  GameObject& fighter = Object("Fighter");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    camera.distance = camera.height = 1.0f;  // so a restore shows
    GameObject* zone = world.CreateObject("Zone");
    zone->layer = c.layer;
    // The zone spans 28 to 32 on x, so the fighter is well inside it at 30 and well outside at the
    // origin.
    zone->transform.setLocalPosition({30, 0, 0});
    auto* box = zone->AddComponent<qf::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4);
    fighter.transform.setPosition({30, 0, 0});
    Wait(0.1);
    EXPECT_EQ(camera.distance, c.insideDistance);
    EXPECT_EQ(camera.height, c.insideHeight);
    fighter.transform.setPosition({0, 0, 0});
    Wait(0.1);
    EXPECT_EQ(camera.distance, 2.53f);
    EXPECT_EQ(camera.height, 2.86f);
    // The zone has to be gone before the next case puts another one in the same place.
    qf::Destroy(zone);
    Frame();
  }
}

TEST_F(LevelObjectivesTest, ThePlayCameraFollowsTheActiveFighter0_03sAfterItStarts) {
  auto& camera = Component<GameFollowCamera>("MainCamera");
  Frame();  // 1/60 s after the camera's start
  EXPECT_FALSE(camera.target);
  // The second frame ends 2/60 s, about 0.033 s, after the start, so the 0.03 s delay runs out
  // between the two checks.
  Frame();
  EXPECT_EQ(camera.target.get(), &Object("Fighter"));
}

TEST_F(LevelObjectivesTest, AClosedGateHoldsAttacksAndAnExpiredTimerAttacksOnceItOpens) {
  GameObject* enemy = Enemy({1.2f, 0, 0});
  auto* ai = enemy->GetComponent<EnemyAI>();
  // Equal limits take the chance out of the interval, so the timer restarts at exactly 1.
  ai->attackIntervalMin = ai->attackIntervalMax = 1;
  auto* animator = enemy->GetComponent<qf::Animator>();
  // Despite the name, false is the value that holds attacks back here, and true lets them through.
  Constants::stopAttack = false;
  Wait(3);
  EXPECT_EQ(ai->state, EnemyAI::State::Attack);
  EXPECT_FALSE(animator->GetBool("Attack"));
  // The timer has run down during the 3 s and rests at 0 instead of going negative or starting
  // over. That is why the attack comes in the first frame after the gate opens.
  EXPECT_EQ(ai->attackTimer, 0);
  Constants::stopAttack = true;
  Frame();
  EXPECT_TRUE(animator->GetBool("Attack"));
  EXPECT_EQ(ai->attackTimer, 1);
}

}  // namespace
