// The follow camera's place behind and above its target, and which camera is the main and the
// current one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/scene_shapes.h"
#include "packages/followcam/follow_camera.h"

namespace {

using qf::GameObject;
using qf::Vec3;

qf::Quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

void ExpectNear(const Vec3& actual, const Vec3& expected, float within) {
  EXPECT_NEAR(glm::distance(actual, expected), 0, within) << actual.x << ", " << actual.y << ", " << actual.z;
}

class FollowCameraTest : public ::testing::Test {
 protected:
  qf::World world;
  GameObject* fighter = world.CreateObject("Fighter");
  FollowCamera* follow = world.CreateObject("Camera")->AddComponent<FollowCamera>();

  void SetUp() override {
    fighter->transform.setLocalPosition({1, 0.5f, 2});
    follow->target = fighter;
  }
  Vec3 cameraAt() const { return follow->transform().position(); }
};

TEST_F(FollowCameraTest, StandsBehindAndAboveTheTargetLookingAtIt) {
  struct Case {
    float yaw;
    Vec3 behind;  // unit offset from the target on the ground
  };
  for (const Case& c : {Case{0, {0, 0, -1}}, Case{90, {-1, 0, 0}}, Case{180, {0, 0, 1}}, Case{-135, {0.7071f, 0, 0.7071f}}}) {
    SCOPED_TRACE(c.yaw);
    fighter->transform.setLocalRotation(Yaw(c.yaw));
    follow->rotationDamping = follow->heightDamping = follow->smoothing = 0;
    world.Frame(1.0 / 60);
    ExpectNear(cameraAt(), Vec3(1, 0.5f, 2) + c.behind * 2.53f + Vec3(0, 2.86f, 0), 1e-3f);
    Vec3 toTarget = glm::normalize(Vec3(1, 0.5f, 2) - cameraAt());
    EXPECT_GT(glm::dot(follow->transform().forward(), toTarget), 0.9999f);
  }
}

TEST_F(FollowCameraTest, SnapsIntoPlaceFirstThenEasesAfterItsTarget) {
  world.Frame(1.0 / 60);
  ExpectNear(cameraAt(), {1, 3.36f, 2 - 2.53f}, 1e-3f);
  // The fighter turns round and the game pulls the camera in to a close-up.
  fighter->transform.setLocalRotation(Yaw(180));
  follow->distance = 0.5f;
  follow->height = 2.0f;
  const Vec3 closeUp{1, 2.5f, 2.5f};
  world.Frame(1.0 / 60);
  Vec3 afterOne = cameraAt();
  EXPECT_GT(glm::distance(afterOne, closeUp), 1.0f);
  EXPECT_LT(afterOne.y, 3.36f);  // on its way down
  world.Advance(6);
  ExpectNear(cameraAt(), closeUp, 0.01f);
  // A paused game holds the camera.
  fighter->transform.setLocalPosition({5, 0.5f, 5});
  world.clock.setTimeScale(0);
  world.Advance(1);
  ExpectNear(cameraAt(), closeUp, 0.01f);
}

// A solid box the way to the camera only grazes, at a corner, turned, or grown by the object
// above it, still stops the camera where the way enters it.
TEST_F(FollowCameraTest, AGrazedSolidBoxStopsTheCameraWhereTheWayEntersIt) {
  struct Case {
    const char* what;
    float turn, parentScale;  // the box's yaw, and the scale of the object it hangs under
    float x, y;               // the way runs along z at this x and height
    float entersAt;           // z
  };
  const Case cases[] = {
      {"near a corner", 0, 1, 0.45f, 0.45f, -0.5f},
      {"a corner turned out", 45, 1, 0.6f, 0, -(0.70711f - 0.6f)},
      {"grown by its parent", 0, 4, 1.8f, 1.8f, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qf::World boxes;
    GameObject* holder = boxes.CreateObject("Holder");
    holder->transform.setLocalScale(Vec3(c.parentScale));
    GameObject* box = boxes.CreateObject("Box");
    box->SetParent(holder);
    box->transform.setLocalRotation(Yaw(c.turn));
    box->AddComponent<qf::render::MeshShape>();
    box->AddComponent<qf::BoxCollider>();
    Vec3 from(c.x, c.y, -5), to(c.x, c.y, 5);
    ExpectNear(FollowCamera::ClearOfSolids(from, to, 0), {c.x, c.y, c.entersAt}, 1e-4f);
  }
}

// The camera keeps what it worked out of each box between frames; a box that changed since
// stops it where it is now.
TEST_F(FollowCameraTest, ABoxThatChangedSinceTheLastLookStopsTheCameraWhereItIsNow) {
  struct Case {
    const char* what;
    std::function<void(qf::World& boxes, GameObject& holder, GameObject& box)> change;
    float entersAt;  // z; above 5 when nothing is in the way
  };
  const Case cases[] = {
      {"moved", [](qf::World&, GameObject&, GameObject& box) { box.transform.setLocalPosition({0, 0, 2}); }, 1.5f},
      {"its holder moved", [](qf::World&, GameObject& holder, GameObject&) { holder.transform.setLocalPosition({0, 0, -2}); }, -2.5f},
      {"its holder scaled", [](qf::World&, GameObject& holder, GameObject&) { holder.transform.setLocalScale(Vec3(3)); }, -1.5f},
      {"grown", [](qf::World&, GameObject&, GameObject& box) { box.GetComponent<qf::render::MeshShape>()->size = Vec3(3); }, -1.5f},
      {"moved under another holder",
       [](qf::World& boxes, GameObject&, GameObject& box) {
         GameObject* aside = boxes.CreateObject("Aside");
         aside->transform.setLocalPosition({10, 0, 0});
         box.SetParent(aside);
       },
       6},
      {"hidden, another box further on",
       [](qf::World& boxes, GameObject&, GameObject& box) {
         box.SetActive(false);
         GameObject* next = boxes.CreateObject("Next");
         next->transform.setLocalPosition({0, 0, 3});
         next->AddComponent<qf::render::MeshShape>();
         next->AddComponent<qf::BoxCollider>();
       },
       2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qf::World boxes;
    GameObject* holder = boxes.CreateObject("Holder");
    GameObject* box = boxes.CreateObject("Box", holder);
    box->AddComponent<qf::render::MeshShape>();
    box->AddComponent<qf::BoxCollider>();
    const Vec3 from(0, 0, -5), to(0, 0, 5);
    ExpectNear(FollowCamera::ClearOfSolids(from, to, 0), {0, 0, -0.5f}, 1e-4f);
    c.change(boxes, *holder, *box);
    ExpectNear(FollowCamera::ClearOfSolids(from, to, 0), {0, 0, std::min(c.entersAt, 5.0f)}, 1e-4f);
  }
}

TEST(CameraTest, CurrentIsTheLiveCameraWithTheHighestDepthAndMainTheFirstTaggedMainCamera) {
  qf::World world;
  auto make = [&](const char* name, float depth, const char* tag) {
    GameObject* object = world.CreateObject(name);
    object->tag = tag;
    auto* camera = object->AddComponent<qf::Camera>();
    camera->depth = depth;
    return camera;
  };
  EXPECT_EQ(qf::Camera::current(), nullptr);
  qf::Camera* game = make("Game", 0, "MainCamera");
  qf::Camera* cutScene = make("CutScene", 1, "Untagged");
  qf::Camera* overlay = make("Overlay", 2, "MainCamera");
  EXPECT_EQ(qf::Camera::current(), overlay);
  EXPECT_EQ(qf::Camera::main(), game);
  overlay->setEnabled(false);
  game->gameObject()->SetActive(false);
  EXPECT_EQ(qf::Camera::current(), cutScene);
  EXPECT_EQ(qf::Camera::main(), nullptr);
  qf::Destroy(cutScene->gameObject());
  world.Frame(1.0 / 60);
  EXPECT_EQ(qf::Camera::current(), nullptr);
}

}  // namespace
