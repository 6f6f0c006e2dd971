// The third-person controller: the joystick moves the body relative to the main camera's
// heading, turns it that way and drives the animator's "Speed".
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "packages/thirdperson/third_person_controller.h"

namespace {

using qf::GameObject;
using qf::Vec2;
using qf::Vec3;

// Sets a stick value, steps a small world and compares where the fighter went, which way it faces
// and the "Speed" its animator was given. The fixture puts the controller on a fighter beside a
// tagged camera; the tests set the stick, call Run and read the results back. The stick lives in
// static input state that outlasts a world, so it is reset on both sides of a test.
class ThirdPersonControllerTest : public ::testing::Test {
 protected:
  qf::World world;
  GameObject* camera = world.CreateObject("Main Camera");
  GameObject* fighter = world.CreateObject("Fighter");
  qf::Rigidbody* body = nullptr;
  qf::Animator* animator = nullptr;
  ThirdPersonController* controller = nullptr;

  void SetUp() override {
    qf::Input::Reset();
    camera->tag = "MainCamera";
    camera->AddComponent<qf::Camera>();
    fighter->AddComponent<qf::CapsuleCollider>();
    body = fighter->AddComponent<qf::Rigidbody>();
    // The world has no ground, and the distance checks measure height too, so a falling body would
    // fail them.
    body->useGravity = false;
    animator = fighter->AddComponent<qf::Animator>();
    animator->controller = qf::AnimatorController::Parse(
        nlohmann::json::parse(R"({"parameters": [{"name": "Speed", "kind": "float"}],
                                  "states": [{"name": "Idle", "length": 1, "loop": true}]})"),
        "fighter");
    controller = fighter->AddComponent<ThirdPersonController>();
    controller->moveSpeed = 4;
  }
  void TearDown() override { qf::Input::Reset(); }

  void Run(double seconds) { world.Advance(seconds, qf::Clock::kFixedStep); }
};

TEST_F(ThirdPersonControllerTest, StickMovesAndTurnsTheFighterRelativeToTheCameraHeading) {
  struct Case {
    float cameraYaw;
    Vec2 stick;
    Vec3 way;
  };
  // Yaw 90 turns forward from +z to +x, so stick up must lead to (1, 0, 0). Yaw -90 makes forward
  // -x, so stick down leads to +x again.
  const Case cases[] = {
      {0, {0, 1}, {0, 0, 1}},
      {90, {0, 1}, {1, 0, 0}},
      {180, {1, 0}, {-1, 0, 0}},
      {-90, {0, -1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameraYaw);
    // The cases share one fighter, so it goes back to the origin for the travelled way to equal
    // its position. Its facing carries over, and the run must also be long enough to turn it.
    fighter->transform.setLocalPosition(Vec3(0.0f));
    camera->transform.setLocalRotation(glm::angleAxis(glm::radians(c.cameraYaw), Vec3(0, 1, 0)));
    qf::Input::SetAxis(c.stick);
    Run(1);
    Vec3 moved = fighter->transform.position();
    // One second at moveSpeed 4 is 4 m; the tolerance leaves room for getting up to speed and
    // changing direction.
    EXPECT_NEAR(glm::distance(moved, c.way * 4.0f), 0, 0.15f);
    EXPECT_GT(glm::dot(fighter->transform.forward(), c.way), 0.999f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
  }
}

TEST_F(ThirdPersonControllerTest, HalfDeflectionWalksAtHalfSpeed) {
  qf::Input::SetAxis({0, 0.5f});
  Run(1);
  EXPECT_NEAR(fighter->transform.position().z, 2, 0.1f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
}

TEST_F(ThirdPersonControllerTest, HeldOrSwitchedOffFighterStandsStill) {
  struct Case {
    const char* name;
    bool kinematic;
    bool enabled;
  };
  for (const Case& c : {Case{"kinematic", true, true}, Case{"controller disabled", false, false}}) {
    SCOPED_TRACE(c.name);
    qf::Input::SetAxis({0, 1});
    // Gets the fighter moving first, so that the checks below show a real stop and a "Speed"
    // brought back to 0.
    Run(0.2);
    body->isKinematic = c.kinematic;
    controller->setEnabled(c.enabled);
    Vec3 before = fighter->transform.position();
    Run(0.5);
    EXPECT_NEAR(glm::distance(fighter->transform.position(), before), 0, 0.01f);
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
    // Undoes the case, since the next one needs a fighter that can move again.
    body->isKinematic = false;
    controller->setEnabled(true);
  }
}

}  // namespace
