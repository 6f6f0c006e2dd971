// A blow that lands on the shipped scene reads at once: the struck thug lights up, gives a step
// back, is heard, and its bar drops by the blow's share of its own health. Bystanders do not
// pass for thugs.
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "engine/render/scene_shapes.h"
#include "engine/ui/graphics.h"
#include "game/hit_rules.h"
#include "game/shipped_level.h"
#include "packages/thirdperson/character_health.h"

namespace qf::test {
namespace {

class ReadableHitsTest : public ShippedLevel {};

TEST_F(ReadableHitsTest, APunchLightsTheThugUpPushesItBackAndDropsItsBarByItsShare) {
  StartLevel();  // level 1: thugs of 30 health, punches of 20
  ASSERT_NO_FATAL_FAILURE(OpenAttackGate());
  GameObject& thug = Enemy(0);
  auto* figure = thug.GetComponent<render::Figure>();
  auto* bar = Object(LevelPath() + "/Enemy0/HealthBar").GetComponent<ui::Image>();
  Run("wait 0.3");
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);
  PlaceEnemyAhead(thug, 0.9f);
  float nearest = 10;
  for (int frame = 0; frame < 20 && thug.GetComponent<CharacterHealth>()->currentHealth == 30; ++frame) {
    if (frame == 0) Run("click Canvas/MobileControls/PunchButton");
    Run("frames 1");
    nearest = std::min(nearest, GroundDistance(thug, Fighter()));
  }
  ASSERT_EQ(thug.GetComponent<CharacterHealth>()->currentHealth, 10);
  EXPECT_NE(figure->colorsNow().bodyColor, figure->bodyColor);  // lit up
  EXPECT_GT(GroundDistance(thug, Fighter()), nearest + HitRules::kKnockBack * 0.8f);
  EXPECT_TRUE(Heard(Sounds(), "player_punch"));
  Run("wait 0.25");
  EXPECT_NEAR(bar->fillAmount, 1.0f / 3, 0.01f);
  EXPECT_EQ(figure->colorsNow().bodyColor, figure->bodyColor);  // the flash is over
}

// Bystanders dress unlike any thug of their street: light trousers and shirts no thug wears.
TEST_F(ReadableHitsTest, BystandersLookUnlikeTheThugs) {
  auto apart = [](Vec4 a, Vec4 b) { return glm::length(Vec3(a) - Vec3(b)) > 0.25f; };
  for (int level = 0; level < 12; ++level) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    LoadLevel(level);
    Run("frames 1");
    GameObject* civilians = Object(LevelPath()).Child("Civilians");  // hidden until met
    ASSERT_TRUE(civilians && !civilians->children().empty());
    for (GameObject* civilian : civilians->children()) {
      auto* looks = civilian->GetComponent<render::Figure>();
      for (GameObject* child : Object(LevelPath()).children()) {
        if (child->tag != "Respawn") continue;
        auto* thug = child->GetComponent<render::Figure>();
        EXPECT_TRUE(apart(looks->legColor, thug->legColor)) << civilian->name << " and " << child->name;
        EXPECT_TRUE(apart(looks->bodyColor, thug->bodyColor)) << civilian->name << " and " << child->name;
      }
    }
  }
}

}  // namespace
}  // namespace qf::test
