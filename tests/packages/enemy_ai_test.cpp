// Enemy AI: idle, chase, attack and back by the target's distance; attack decisions on game time
// behind the attack gate; death.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/thirdperson/character_health.h"

namespace {

using qf::GameObject;
using qf::Vec3;
using State = EnemyAI::State;

class EnemyDeathProbe : public qf::Component {
 public:
  int deaths = 0;
  void Died() { ++deaths; }
};

QF_REGISTER_TYPE(EnemyDeathProbe) { type.op("Died", &EnemyDeathProbe::Died); }

// An enemy at the origin (detects at 8 m, attacks within 1.5 m, every 2 to 4 s) and the player
// far away. The animator has no transitions, so a set "Attack" trigger stays set until read.
class EnemyAITest : public ::testing::Test {
 protected:
  qf::World world;
  GameObject* enemy = world.CreateObject("Enemy");
  qf::NavMeshAgent* agent = enemy->AddComponent<qf::NavMeshAgent>();
  qf::Animator* animator = enemy->AddComponent<qf::Animator>();
  CharacterHealth* health = enemy->AddComponent<CharacterHealth>();
  EnemyDeathProbe* probe = enemy->AddComponent<EnemyDeathProbe>();
  EnemyAI* ai = enemy->AddComponent<EnemyAI>();
  GameObject* player = world.CreateObject("Player");
  std::function<bool()> packageGate = EnemyAI::attackGate;

  void SetUp() override {
    qf::Random::Seed(11);
    animator->controller = qf::AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [{"name": "Speed", "kind": "float"}, {"name": "Attack", "kind": "trigger"},
                       {"name": "Attack Index", "kind": "int"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}]})"),
                                                         "enemy");
    ai->detectRange = 8;
    ai->attackRange = 1.5f;
    ai->attackIntervalMin = 2;
    ai->attackIntervalMax = 4;
    player->tag = "Player";
    PlacePlayer({20, 0, 0});
    const qf::TypeInfo* type = qf::Registry::Get().Of<EnemyDeathProbe>();
    qf::WiredCall call;
    call.target = enemy;
    call.type = type;
    call.op = type->Op("Died");
    ai->onDeath.calls.push_back(call);
  }
  void TearDown() override { EnemyAI::attackGate = packageGate; }

  void PlacePlayer(Vec3 at) { player->transform.setLocalPosition(at); }
  // Puts the player beside the enemy and lets the enemy reach its attack state.
  void EnterAttack() {
    PlacePlayer({1, 0, 0});
    world.Frame(1.0 / 60);
    ASSERT_EQ(ai->state, State::Attack);
  }
  bool AttackTriggered() {
    bool set = animator->GetBool("Attack");
    animator->ResetTrigger("Attack");
    return set;
  }
};

TEST_F(EnemyAITest, IdlesUntilTheTargetIsNearThenChasesAttacksAndChasesAgain) {
  world.Advance(0.5);
  EXPECT_EQ(ai->state, State::Idle);
  EXPECT_FALSE(agent->hasPath());
  PlacePlayer({6, 0, 0});
  world.Frame(1.0 / 60);
  EXPECT_EQ(ai->state, State::Chase);
  EXPECT_NEAR(glm::distance(agent->destination(), Vec3(6, 0, 0)), 0, 0.01f);
  world.Advance(0.5);
  EXPECT_GT(animator->GetFloat("Speed"), 0.5f);
  world.Advance(2);  // 3.5 m/s closes the 4.5 m to attack range
  EXPECT_EQ(ai->state, State::Attack);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_EQ(animator->GetFloat("Speed"), 0);
  Vec3 toPlayer = glm::normalize(Vec3(6, 0, 0) - enemy->transform.position());
  EXPECT_GT(glm::dot(enemy->transform.forward(), toPlayer), 0.99f);
  // Out of reach, however far: the chase resumes. A retagged target is still the target; with
  // no target left it idles.
  PlacePlayer({-10, 0, 0});
  world.Frame(1.0 / 60);
  EXPECT_EQ(ai->state, State::Chase);
  EXPECT_FALSE(agent->isStopped);
  player->tag = "Untagged";
  world.Frame(1.0 / 60);
  EXPECT_EQ(ai->state, State::Chase);
  player->SetActive(false);
  world.Frame(1.0 / 60);
  EXPECT_EQ(ai->state, State::Idle);
}

TEST_F(EnemyAITest, AttacksWhenItsTimerRunsOutOnGameTimeAndDrawsTheNextInterval) {
  EnterAttack();
  EXPECT_TRUE(AttackTriggered());  // the timer starts expired
  float interval = ai->attackTimer;
  EXPECT_GE(interval, 2);
  EXPECT_LE(interval, 4);
  world.clock.setTimeScale(0);
  world.Advance(10);
  EXPECT_EQ(ai->attackTimer, interval);
  EXPECT_FALSE(AttackTriggered());
  world.clock.setTimeScale(1);
  world.Advance(interval - 0.1);
  EXPECT_FALSE(AttackTriggered());
  world.Advance(0.2);
  EXPECT_TRUE(AttackTriggered());
}

TEST_F(EnemyAITest, AttackIndexIsDrawnAmongTheAttackAnimations) {
  ai->attackCount = 3;
  ai->attackIntervalMin = ai->attackIntervalMax = 0.1f;
  EnterAttack();
  std::set<int> drawn;
  for (int i = 0; i < 60; ++i) {
    world.Advance(0.1);
    drawn.insert(animator->GetInteger("Attack Index"));
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST_F(EnemyAITest, ClosedGateKeepsTheExpiredTimerAndTheEnemyAttacksAtTheFirstDecisionAfterItOpens) {
  bool open = false;
  int asked = 0;
  EnemyAI::attackGate = [&] {
    ++asked;
    return open;
  };
  EnterAttack();
  world.Advance(3);
  EXPECT_FALSE(AttackTriggered());
  EXPECT_EQ(ai->attackTimer, 0);
  EXPECT_GT(asked, 100);  // asked at every decision while held
  open = true;
  world.Frame(1.0 / 60);
  EXPECT_TRUE(AttackTriggered());
  EXPECT_GE(ai->attackTimer, 2);
  // With a running timer the gate is not asked at all.
  asked = 0;
  world.Advance(1);
  EXPECT_EQ(asked, 0);
}

TEST_F(EnemyAITest, DeathStopsTheEnemyForGoodAndIsReportedOnce) {
  EnterAttack();
  AttackTriggered();
  PlacePlayer({5, 0, 0});
  world.Frame(1.0 / 60);
  ASSERT_EQ(ai->state, State::Chase);
  health->Damage(100);
  world.Frame(1.0 / 60);
  EXPECT_EQ(ai->state, State::Dead);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(agent->hasPath());
  PlacePlayer({1, 0, 0});
  world.Advance(5);
  EXPECT_EQ(ai->state, State::Dead);
  EXPECT_FALSE(AttackTriggered());
  EXPECT_EQ(probe->deaths, 1);
}

}  // namespace
