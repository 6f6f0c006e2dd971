// The hit rules: what each damage type does on the fighter, the immune fighter and an enemy,
// only while the strike is active. The round kick's throw, on the shipped level's enemies, is in
// shipped_level_test.cpp.
#include "game/hit_rules.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/level_fixture.h"
#include "packages/thirdperson/strike_volume.h"

namespace {

using qf::GameObject;
using qf::Vec3;

// A strike volume with the hit rules before it, and an enemy 5 m to the fighter's right.
class HitRulesTest : public qf::test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Start();
    GameObject* limb = world.CreateObject("Limb");
    limb->transform.setLocalPosition({0, 0, -40});
    rules = limb->AddComponent<HitRules>();
    auto* collider = limb->AddComponent<qf::SphereCollider>();
    collider->isTrigger = true;
    volume = limb->AddComponent<StrikeVolume>();
    volume->strikeActive = true;
    enemy = world.CreateObject("Thug");
    enemy->tag = "Respawn";
    enemy->transform.setLocalPosition({5, 0, 0});
    enemy->AddComponent<qf::Animator>()->controller = Controller("enemy", {"Idle"});
    enemyCollider = enemy->AddComponent<qf::BoxCollider>();
  }

  GameObject& Fighter() { return Object("Fighter"); }
  bool FighterKinematic() { return Fighter().GetComponent<qf::Rigidbody>()->isKinematic; }
  bool FighterFacesEnemy() {
    Vec3 toEnemy = glm::normalize(enemy->transform.position() - Fighter().transform.position());
    return glm::length(Fighter().transform.forward() - toEnemy) < 1e-4f;
  }

  HitRules* rules = nullptr;
  StrikeVolume* volume = nullptr;
  GameObject* enemy = nullptr;
  qf::Collider* enemyCollider = nullptr;
};

TEST_F(HitRulesTest, EachTagAndDamageTypeHasItsSoundsAndReaction) {
  struct Case {
    const char* hit;  // "fighter" (tagged as given) or "enemy"
    const char* tag;
    const char* damageType;
    Names sounds;
    float holdSeconds;  // the fighter is kept still this long; 0 for not at all
    bool turns;         // the fighter turns to the struck enemy
  };
  const Case cases[] = {
      {"fighter", "Untagged", "EnemyPunch", {"enemy_punch", "player_blocking_impact"}, 0, false},
      {"fighter", "Untagged", "EnemyKick", {"enemy_punch", "player_blocking_impact"}, 0, false},
      {"fighter", "Player", "EnemyPunch", {"enemy_punch", "player_punch_impact"}, 1.0f, false},
      {"fighter", "Player", "EnemyKick", {"enemy_punch", "player_kick_impact"}, 2.0f, false},
      {"enemy", "Respawn", "Punch", {"player_punch"}, 0, true},
      {"enemy", "Respawn", "Kick", {"player_kick"}, 0, true},
      {"enemy", "Respawn", "PickUpHit", {"baseball_bat"}, 0, true},
      {"enemy", "Respawn", "RoundKick", {"player_round_kick", "enemy_kick_impact"}, 0, false},
      {"enemy", "Respawn", "EnemyPunch", {}, 0, false},   // enemies do not strike each other
      {"fighter", "Player", "Punch", {}, 0, false},       // nor the fighter itself
      {"enemy", "Untagged", "Kick", {}, 0, false},        // a dead enemy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.damageType);
    GameObject& hit = std::string(c.hit) == "fighter" ? Fighter() : *enemy;
    hit.tag = c.tag;
    Fighter().transform.setRotation(qf::Quat(1, 0, 0, 0));
    volume->damageType = c.damageType;
    rules->Apply(hit, c.damageType);
    EXPECT_EQ(Played(), c.sounds);
    EXPECT_EQ(FighterFacesEnemy(), c.turns);
    EXPECT_EQ(FighterKinematic(), c.holdSeconds > 0);
    if (c.holdSeconds > 0) {
      Wait(c.holdSeconds - 0.05);
      EXPECT_TRUE(FighterKinematic());
      Wait(0.1);
      EXPECT_FALSE(FighterKinematic());
    }
    Wait(2.6);  // any throw ends
    Fighter().tag = enemy->tag = "Untagged";
  }
}

TEST_F(HitRulesTest, OnlyAnActiveStrikeLands) {
  volume->damageType = "Punch";
  for (bool active : {false, true}) {
    SCOPED_TRACE(active);
    volume->strikeActive = active;
    rules->OnTriggerEnter(*enemyCollider);
    EXPECT_EQ(Played(), active ? Names{"player_punch"} : Names{});
  }
}

}  // namespace
