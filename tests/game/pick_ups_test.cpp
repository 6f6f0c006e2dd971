// Floating health bars, weapon pick-ups, keeping the fighter upright, and transient objects that
// hide themselves.
#include "game/pick_ups.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <set>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/time/random.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/disable_object.h"
#include "game/health_controller.h"
#include "game/level_fixture.h"
#include "packages/thirdperson/character_health.h"

namespace {

using qf::GameObject;
using qf::Quat;
using qf::Vec3;

// Takes degrees. The product applies from right to left: roll first, then pitch, then yaw about
// the world's vertical axis, so yaw alone sets the heading.
Quat FromYawPitchRoll(float yaw, float pitch, float roll) {
  return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitch), Vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1));
}

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between the two, so the limit allows about half a degree.
bool SameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

class PickUpsTest : public qf::test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Start();
  }

  // A pick-up in the level: a root with the weapon's trigger collider below it, at `at`.
  GameObject* PickUp(const char* weapon, Vec3 at) {
    // The tag and collider go on the child while the root is returned. A test that sees the root
    // disappear knows the whole pick-up was removed and not just its trigger volume.
    GameObject* root = world.CreateObject(std::string(weapon) + "PickUp");
    root->transform.setLocalPosition(at);
    GameObject* volume = world.CreateObject("Volume", root);
    volume->tag = weapon;
    auto* box = volume->AddComponent<qf::BoxCollider>();
    box->isTrigger = true;
    // Reaches 1 unit each way from the pick-up's position.
    box->size = Vec3(2);
    return root;
  }
  bool SwingButtonShown() { return Object("Swing").activeSelf(); }
};

TEST_F(PickUpsTest, AFloatingBarFillsToTheCharactersHealthAndFacesTheCamera) {
  struct Case {
    float maxHealth, health, fill;
  };
  // The expected fill is health divided by maximum: 150 of 200 gives 0.75 and 10 of 30 gives a
  // third. The last case checks that no health gives an empty bar.
  const Case cases[] = {{100, 100, 1}, {100, 50, 0.5f}, {200, 150, 0.75f}, {30, 10, 1.0f / 3}, {100, 0, 0}};
  GameObject* thug = world.CreateObject("Thug");
  thug->transform.setLocalPosition({4, 0, 4});
  auto* health = thug->AddComponent<CharacterHealth>();
  GameObject* bar = world.CreateObject("Bar", thug);
  bar->transform.setLocalPosition({0, 2, 0});
  GameObject* fillObject = world.CreateObject("Fill", bar);
  auto* fill = fillObject->AddComponent<qf::ui::Image>();
  bar->AddComponent<HealthController>()->healthSlider = fill;
  Object("MainCamera").transform.setLocalPosition({0, 3, -5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    health->maxHealth = c.maxHealth;
    health->currentHealth = c.health;
    Wait(0.21);
    EXPECT_FLOAT_EQ(fill->fillAmount, c.fill);
  }
  // Both positions are read back here and not taken from the values set above, since the scene's
  // camera also carries a follow component.
  Vec3 toCamera = glm::normalize(Object("MainCamera").transform.position() - bar->transform.position());
  EXPECT_LT(glm::length(bar->transform.forward() - toCamera), 1e-4f);
}

TEST_F(PickUpsTest, ALevelStartsWithExactlyOneOfItsFirstThreePickUpsShown) {
  std::set<int> chosen;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    qf::Random::Seed(seed);
    GameObject* generator = world.CreateObject("Generator");
    std::vector<GameObject*> pickUps;
    // The fourth candidate is there to prove that it is never chosen. All of them start hidden, so
    // an active one was shown by the generator.
    for (int i = 0; i < 4; ++i) {
      pickUps.push_back(world.CreateObject("Candidate", generator));
      pickUps.back()->SetActive(false);
    }
    auto* component = generator->AddComponent<PickUpGenerator>();
    // The list has to be filled before the frame below, in which the generator makes its choice.
    for (GameObject* p : pickUps) component->allPickUps.push_back(p);
    Frame();
    int shown = 0;
    for (int i = 0; i < 4; ++i)
      if (pickUps[i]->activeSelf()) ++shown, chosen.insert(i);
    EXPECT_EQ(shown, 1) << seed;
    qf::Destroy(generator);
  }
  EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));
}

TEST_F(PickUpsTest, WalkingIntoPickUpsPutsEachWeaponInHandAndTheBatGoesAwayAfterUse) {
  // Placed where the fighter already stands, so it is taken without a move. The hammer is put 10
  // units away, and the fighter is then moved onto it.
  qf::Ref<GameObject> bat = PickUp("BaseBallBat", {0, 0, 0});
  Wait(0.1);
  EXPECT_FALSE(bat);
  EXPECT_TRUE(SwingButtonShown());
  EXPECT_TRUE(Object("Bat").activeSelf());
  EXPECT_FALSE(Object("HammerHeld").activeSelf());

  qf::Ref<GameObject> hammer = PickUp("Hammer", {10, 0, 0});
  Object("Fighter").transform.setPosition({10, 0, 0});
  Wait(0.1);
  EXPECT_FALSE(hammer);
  EXPECT_TRUE(Object("HammerHeld").activeSelf());
  // Taking the hammer does not put the bat away; both are in hand at this point.
  EXPECT_TRUE(Object("Bat").activeSelf());
  EXPECT_FALSE(Object("GuitarHeld").activeSelf());

  // Puts away the bat and hides the swing button but leaves the hammer in hand.
  Component<PickUpManager>("Fighter").DisablePickUp();
  EXPECT_FALSE(Object("Bat").activeSelf());
  EXPECT_FALSE(SwingButtonShown());
  EXPECT_TRUE(Object("HammerHeld").activeSelf());
}

TEST_F(PickUpsTest, UprightingRemovesOnlyThePitchWhateverTheHeading) {
  struct Case {
    float yaw, pitch, roll;
  };
  // Headings beyond 90 degrees matter because angles are not unique: a yaw of 135 can also be
  // written as 45 with half turns about the other two axes, and clearing the pitch in that form
  // would spoil the heading. The last case has no pitch and must come back unchanged.
  const Case cases[] = {{0, 30, 0}, {45, -20, 10}, {135, 25, 0}, {-170, 40, -15}, {120, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    Quat upright = PickUpManager::Upright(FromYawPitchRoll(c.yaw, c.pitch, c.roll));
    EXPECT_TRUE(SameRotation(upright, FromYawPitchRoll(c.yaw, 0, c.roll)));
  }
}

TEST_F(PickUpsTest, TheFighterIsStoodUpEvery0_1s) {
  GameObject& fighter = Object("Fighter");
  // A kinematic body is not turned by physics, so any change of rotation after it is set comes
  // from the uprighting.
  fighter.GetComponent<qf::Rigidbody>()->isKinematic = true;
  Wait(0.1);
  fighter.transform.setRotation(FromYawPitchRoll(150, 35, 0));
  // Slightly longer than the 0.1 s period, so at least one uprighting falls inside it wherever the
  // timer stood.
  Wait(0.11);
  EXPECT_TRUE(SameRotation(fighter.transform.rotation(), FromYawPitchRoll(150, 0, 0)));
}

TEST_F(PickUpsTest, ATransientObjectHides1_3sAfterItWasLastShown) {
  GameObject* flash = world.CreateObject("Flash");
  flash->AddComponent<DisableObject>();
  Wait(1.0);
  flash->SetActive(false);
  flash->SetActive(true);  // shown again: the 1.3 s start anew
  // By now 2.2 s have passed since the object was made but only 1.2 s since it was shown again. A
  // timer left over from the first showing would have hidden it already.
  Wait(1.2);
  EXPECT_TRUE(flash->activeSelf());
  Wait(0.15);
  EXPECT_FALSE(flash->activeSelf());
  // Shown once more after it hid itself, to check that the delay also starts again in that case.
  flash->SetActive(true);
  Wait(1.35);
  EXPECT_FALSE(flash->activeSelf());
}

}  // namespace
