// A player on the keyboard alone wins a level of the shipped scene: it walks with W A S D
// toward the nearest enemy it sees, punches and kicks with J and K once in reach, and walks into
// the fence when the exit opens. Only `key down` and `key up` reach the game.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/anim/animator.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/nearest_enemy.h"
#include "game/shipped_level.h"

namespace qf::test {
namespace {

class KeyboardPlayerTest : public ShippedLevel {
 protected:
  // Keys and the axis are the platform's, shared by every session: none is left held.
  void SetUp() override {
    Input::Reset();
    ShippedLevel::SetUp();
  }
  void TearDown() override {
    ShippedLevel::TearDown();
    Input::Reset();
  }
  // Holds the movement keys whose way, seen from the camera, is nearest the way to `goal`.
  void WalkToward(Vec3 goal) {
    Vec3 way = goal - Fighter().transform.position();
    Vec3 look = Camera::main()->gameObject()->transform.forward();
    float angle = glm::degrees(std::atan2(way.x, way.z) - std::atan2(look.x, look.z));
    int sector = int(std::lround(std::remainder(angle, 360.0f) / 45.0f) + 8) % 8;  // 0 ahead, 2 right
    static const char* const kKeys[8] = {"w", "wd", "d", "sd", "s", "sa", "a", "wa"};
    Hold(kKeys[sector]);
  }
  void Hold(const std::string& keys) {
    for (char key : std::string("wasd")) {
      bool wanted = keys.find(key) != std::string::npos;
      if (wanted != held_.count(key)) {
        Run(std::string("key ") + (wanted ? "down " : "up ") + key);
        wanted ? void(held_.insert(key)) : void(held_.erase(key));
      }
    }
  }
  void Tap(const char* key) {
    Run(std::string("key down ") + key);
    Run("frames 1");
    Run(std::string("key up ") + key);
  }
  // Plays until the level is won or lost, or `seconds` of game time have gone.
  bool PlayToTheEnd(float seconds) {
    int strikes = 0;
    for (float time = 0; time < seconds; time += 0.1f) {
      if (Active("Canvas/CompletedPanel")) return true;
      if (Active("Canvas/FailedPanel")) return false;
      if (Active(FighterPath() + "/PointingArrow")) {
        WalkToward(Object(LevelPath() + "/Fence").transform.position());
      } else if (GameObject* enemy = game::NearestEnemy(Fighter().transform.position(), 1000)) {
        if (GroundDistance(*enemy, Fighter()) > 1.4f) {
          WalkToward(enemy->transform.position());
        } else {
          Hold("");
          Tap(++strikes % 3 ? "j" : "k");
        }
      }
      Run("wait 0.1");
    }
    return false;
  }

  std::set<char> held_;
};

TEST_F(KeyboardPlayerTest, WinsTheFirstAndTheSixthLevel) {
  for (int level : {0, 5}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    LoadLevel(level);
    Run("wait 0.5");
    Tap("space");   // skips the cut-scene
    Run("wait 0.1");
    Tap("return");  // "FIGHT!" on the objective panel
    EXPECT_FALSE(Active("Canvas/ObjectivePanel"));
    EXPECT_TRUE(PlayToTheEnd(150));
    Hold("");
  }
}

// Each strike key starts its strike on the key's press; block holds while its key is held.
TEST_F(KeyboardPlayerTest, StrikesStartOnTheKeysPress) {
  StartLevel();
  for (const char* key : {"j", "k", "u"}) {
    SCOPED_TRACE(key);
    Run("wait 1");
    Run(std::string("key down ") + key);
    Run("frames 1");
    EXPECT_EQ(Fighter().tag, "Untagged");  // the strike's immunity
    Run(std::string("key up ") + key);
    Run("wait 6");  // a combo's hold ends
  }
  Run("key down l");
  Run("wait 1");
  EXPECT_TRUE(Fighter().GetComponent<Animator>()->GetBool("Defend"));
  Run("key up l");
  Run("frames 1");
  EXPECT_FALSE(Fighter().GetComponent<Animator>()->GetBool("Defend"));
}

// A punch aimed roughly at an enemy turns the fighter to it and steps into reach; one well off
// to the side or out of reach is left alone.
TEST_F(KeyboardPlayerTest, APunchAimedRoughlyAtAnEnemyTurnsTheFighterToIt) {
  struct Case {
    float angle, metres;
    bool aimed;
  };
  for (Case c : {Case{40, 1.5f, true}, Case{-50, 1.0f, true}, Case{80, 1.2f, false}, Case{0, 2.4f, false}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " degrees, " << c.metres << " m");
    StartLevel();
    Run("wait 1");
    GameObject& enemy = Enemy(0);
    const Vec3 from = Fighter().transform.position();
    float a = glm::radians(c.angle);
    enemy.transform.setPosition(from + c.metres * Vec3(std::sin(a), 0, std::cos(a)));  // the fighter faces +z
    Run("key down j");
    Run("frames 1");
    Run("key up j");
    Vec3 way = enemy.transform.position() - Fighter().transform.position();
    float facing = glm::dot(Fighter().transform.forward(), glm::normalize(Vec3(way.x, 0, way.z)));
    if (c.aimed) {
      EXPECT_GT(facing, 0.99f);
      EXPECT_NEAR(GroundDistance(enemy, Fighter()), std::min(c.metres, 0.9f), 0.05f);
    } else {  // it punches where it stands, the way it faced
      EXPECT_NEAR(Fighter().transform.forward().z, 1, 0.01f);
      EXPECT_LT(game::GroundDistance(Fighter().transform.position(), from), 0.01f);
    }
  }
}

// A tapped movement key turns the fighter that way where it stands; held, it walks.
TEST_F(KeyboardPlayerTest, ATappedMovementKeyTurnsTheFighterOnTheSpot) {
  StartLevel();
  Run("wait 1");
  const Vec3 from = Fighter().transform.position();
  Run("key down d");
  Run("frames 3");
  Run("key up d");
  Run("wait 0.3");
  EXPECT_NEAR(Fighter().transform.forward().x, 1, 0.02f);  // right of the camera, which looks along +z
  EXPECT_LT(game::GroundDistance(Fighter().transform.position(), from), 0.05f);
  Run("key down d");
  Run("wait 0.5");
  Run("key up d");
  EXPECT_GT(game::GroundDistance(Fighter().transform.position(), from), 0.5f);
}

}  // namespace
}  // namespace qf::test
