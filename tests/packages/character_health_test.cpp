// Character health and its HUD bar: the health range, death once, and the bar easing toward
// the character's health while the game runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/ui/controls.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/health_bar_hud.h"

namespace {

using qf::GameObject;

class DeathProbe : public qf::Component {
 public:
  int deaths = 0;
  // Reached through the health's onDeath wiring, never called directly by the tests.
  void Died() { ++deaths; }
};

// Registering the operation is what lets SetUp look it up by name.
QF_REGISTER_TYPE(DeathProbe) { type.op("Died", &DeathProbe::Died); }

// A HUD as the game derives it: it records the bar's value at each refresh.
class MirrorHud : public HealthBarHud {
 public:
  std::vector<float> mirrored;

 protected:
  // Runs after the bar has moved, so each entry is the new value, not the one before the step.
  void OnBarRefreshed() override { mirrored.push_back(healthBar->value); }
};

QF_REGISTER_TYPE(MirrorHud) { type.base("HealthBarHud"); }

class CharacterHealthTest : public ::testing::Test {
 protected:
  // Must stay the first member: the initializers below run in declaration order and create their
  // objects in it.
  qf::World world;
  GameObject* fighter = world.CreateObject("Fighter");
  CharacterHealth* health = fighter->AddComponent<CharacterHealth>();
  DeathProbe* probe = fighter->AddComponent<DeathProbe>();

  void SetUp() override {
    const qf::TypeInfo* type = qf::Registry::Get().Of<DeathProbe>();
    qf::WiredCall call;
    // The call names an object, a component type and an operation, and together they lead to the
    // probe on the fighter.
    call.target = fighter;
    call.type = type;
    call.op = type->Op("Died");
    health->onDeath.calls.push_back(call);
  }
};

TEST_F(CharacterHealthTest, HealthStaysWithinZeroAndTheMaximum) {
  struct Case {
    const char* name;
    std::function<void(CharacterHealth&)> act;
    float expected;
  };
  // Each result is clamped or refused. For negative damage, 100 - 30 = 70, then 70 + 80 = 150 is
  // cut to 100. NAN is ignored, leaving the 70 from before.
  const Case cases[] = {
      {"damage", [](CharacterHealth& h) { h.Damage(30); }, 70},
      {"healing past the maximum", [](CharacterHealth& h) { h.SetHealth(250); }, 100},
      {"negative damage heals up to the maximum", [](CharacterHealth& h) { h.Damage(30); h.Damage(-80); }, 100},
      {"a lowered maximum", [](CharacterHealth& h) { h.maxHealth = 40; h.SetHealth(60); }, 40},
      {"not a number", [](CharacterHealth& h) { h.Damage(30); h.SetHealth(NAN); }, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores both values, since the lowered maximum would otherwise carry over into the next
    // case.
    health->maxHealth = health->currentHealth = 100;
    c.act(*health);
    EXPECT_EQ(health->currentHealth, c.expected);
    EXPECT_FALSE(health->isDead());
  }
  EXPECT_EQ(probe->deaths, 0);
}

TEST_F(CharacterHealthTest, DiesOnceAtZeroAndStaysDead) {
  health->Damage(60);
  // 100 - 60 leaves 40, and the second blow would give -20.
  health->Damage(60);  // overkill stops at 0
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_TRUE(health->isDead());
  health->Damage(10);
  health->SetHealth(100);  // no healing back to life
  // Setting zero again must not announce a second death; the count below would show it.
  health->SetHealth(0);
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_EQ(probe->deaths, 1);
}

class HealthBarHudTest : public ::testing::Test {
 protected:
  qf::World world;
  CharacterHealth* health = world.CreateObject("Fighter")->AddComponent<CharacterHealth>();
  qf::ui::Slider* bar = world.CreateObject("Bar")->AddComponent<qf::ui::Slider>();
  MirrorHud* hud = world.CreateObject("Hud")->AddComponent<MirrorHud>();

  // The bar begins full at 100 of 100, the starting point for the numbers in the tests below.
  void SetUp() override {
    hud->healthBar = bar;
    hud->character = health;
    bar->maxValue = 100;
    bar->value = 100;
  }
};

TEST_F(HealthBarHudTest, BarEasesTowardTheHealthOncePerFrameAndTheDerivedHudSeesTheNewValue) {
  health->maxHealth = 200;
  health->currentHealth = 50;
  world.Frame(1.0 / 60);
  // A twenty-fifth of the way (2 x the 0.02 s step) each frame, however long the frame.
  EXPECT_FLOAT_EQ(bar->maxValue, 104);
  // The value covers 0.04 of its gap: 100 + (50 - 100) x 0.04 = 98. The maximum eases likewise,
  // 100 + (200 - 100) x 0.04 = 104.
  EXPECT_FLOAT_EQ(bar->value, 98);
  world.Frame(0.5);
  // 98 + (50 - 98) x 0.04 = 96.08, although this frame lasted thirty times as long as the first.
  EXPECT_NEAR(bar->value, 96.08f, 1e-4f);
  ASSERT_EQ(hud->mirrored.size(), 2u);
  EXPECT_FLOAT_EQ(hud->mirrored[0], 98);
  EXPECT_EQ(hud->mirrored[1], bar->value);
  world.Advance(5);
  // Each frame leaves 96% of the gap, so the bar approaches its target without passing it; hence a
  // tolerance, not equality.
  EXPECT_NEAR(bar->value, 50, 0.1f);
  EXPECT_NEAR(bar->maxValue, 200, 0.1f);
}

TEST_F(HealthBarHudTest, PausedGameNeitherMovesTheBarNorRefreshes) {
  health->currentHealth = 20;
  world.clock.setTimeScale(0);
  world.Advance(1);
  EXPECT_EQ(bar->value, 100);
  EXPECT_TRUE(hud->mirrored.empty());
  world.clock.setTimeScale(1);
  world.Frame(1.0 / 60);
  // One step only, 100 + (20 - 100) x 0.04 = 96.8: the paused second is not caught up.
  EXPECT_NEAR(bar->value, 96.8f, 1e-4f);
  EXPECT_EQ(hud->mirrored.size(), 1u);
}

}  // namespace
