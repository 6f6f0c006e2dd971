// Strike volumes: damage only to target tags and only during the strike's window, which the
// owner's animation events open and close.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/strike_event_relay.h"
#include "packages/thirdperson/strike_volume.h"

namespace {

using qf::GameObject;
using qf::Vec3;

// An enemy (animator, kinematic body) with a punching fist and a kicking foot, and a fighter
// 5 m away whose body is a child of the object carrying its health.
class StrikeVolumeTest : public ::testing::Test {
 protected:
  qf::World world;
  GameObject* enemy = world.CreateObject("Enemy");
  qf::Animator* animator = enemy->AddComponent<qf::Animator>();
  StrikeVolume* fist = nullptr;
  StrikeVolume* foot = nullptr;
  GameObject* fighter = world.CreateObject("Fighter");
  GameObject* body = world.CreateObject("Body", fighter);
  CharacterHealth* health = fighter->AddComponent<CharacterHealth>();

  void SetUp() override {
    enemy->AddComponent<qf::Rigidbody>()->isKinematic = true;
    animator->controller = qf::AnimatorController::Parse(nlohmann::json::parse(R"({"states": [
        {"name": "Idle", "length": 1, "loop": true},
        {"name": "Jab", "length": 0.5, "events": [
          {"time": 0.1, "op": "StrikeOn", "arg": "EnemyPunch"}, {"time": 0.3, "op": "StrikeOff", "arg": "EnemyPunch"}]}]})"),
                                                         "enemy");
    fist = Limb("Fist", "EnemyPunch");
    foot = Limb("Foot", "EnemyKick");
    fighter->transform.setLocalPosition({5, 0, 0});
    body->AddComponent<qf::CapsuleCollider>();
    body->tag = "Player";
  }

  StrikeVolume* Limb(const std::string& name, const std::string& damageType) {
    GameObject* limb = world.CreateObject(name, enemy);
    auto* collider = limb->AddComponent<qf::SphereCollider>();
    collider->radius = 0.2f;
    collider->isTrigger = true;
    auto* volume = limb->AddComponent<StrikeVolume>();
    volume->damageType = damageType;
    volume->damage = 15;
    volume->targetTags = {"Player"};
    return volume;
  }

  // The enemy's fist (at the enemy's centre) sweeps into the fighter's body and back out.
  void Swing() {
    enemy->transform.setLocalPosition({5, 0, 0});
    world.Advance(0.06, qf::Clock::kFixedStep);
    enemy->transform.setLocalPosition({0, 0, 0});
    world.Advance(0.06, qf::Clock::kFixedStep);
  }
};

TEST_F(StrikeVolumeTest, DamagesOnlyATargetTagWhileTheStrikeIsActive) {
  struct Case {
    const char* name;
    const char* tag;
    bool active;
    float health;
  };
  const Case cases[] = {
      {"active, on a target", "Player", true, 85},
      {"active, on an immune fighter", "Untagged", true, 100},
      {"inactive, on a target", "Player", false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    health->currentHealth = 100;
    body->tag = c.tag;
    fist->strikeActive = c.active;
    Swing();
    EXPECT_EQ(health->currentHealth, c.health);
  }
}

// One strike is one blow on a body: staying inside, or leaving and coming back (a body knocked
// back by the blow), is no new hit; the next strike hits again.
TEST_F(StrikeVolumeTest, AStrikeDamagesEachBodyOnce) {
  fist->StrikeOn("");
  enemy->transform.setLocalPosition({5, 0, 0});
  world.Advance(0.5, qf::Clock::kFixedStep);
  EXPECT_EQ(health->currentHealth, 85);
  enemy->transform.setLocalPosition({0, 0, 0});
  world.Advance(0.06, qf::Clock::kFixedStep);
  Swing();
  EXPECT_EQ(health->currentHealth, 85);
  fist->StrikeOff("");
  fist->StrikeOn("");
  Swing();
  EXPECT_EQ(health->currentHealth, 70);
}

TEST_F(StrikeVolumeTest, OwnersAnimationEventsSwitchTheVolumesOfTheirDamageType) {
  ASSERT_NE(enemy->GetComponent<StrikeEventRelay>(), nullptr);
  EXPECT_EQ(fist->owner.get(), enemy);
  animator->Play("Jab");
  world.Advance(0.2, 0.05);
  EXPECT_TRUE(fist->strikeActive);
  EXPECT_FALSE(foot->strikeActive);
  Swing();
  EXPECT_EQ(health->currentHealth, 85);  // the window is still open
  world.Advance(0.2, 0.05);
  EXPECT_FALSE(fist->strikeActive);
}

}  // namespace
