// The 3D view's figures and solids (limbs that strike volumes ride on, what the arena draws) and
// the keys that work on-screen buttons. The fighters' poses are the game's (fighter_poses_test).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/render/key_shortcut.h"
#include "engine/render/figure_pose.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/scene_shapes.h"
#include "engine/ui/graphics.h"
#include "support/test_support.h"

namespace {

using qf::Vec3;
using qf::render::AddFigure;
using qf::render::Figure;
using qf::render::FigureJoints;
using qf::render::PoseFor;

Vec3 At(const glm::mat4& joint) { return Vec3(joint[3]); }

class ArenaTest : public ::testing::Test {
 protected:
  qf::World world;
};

TEST_F(ArenaTest, DrawsLiveShapesOnlyAndFillsBarsByTheirImage) {
  auto* box = world.CreateObject("Crate");
  box->transform.setLocalPosition({2, 0.5f, 3});
  auto* shape = box->AddComponent<qf::render::MeshShape>();
  shape->size = {1, 2, 3};
  auto* bar = world.CreateObject("Bar");
  bar->AddComponent<qf::ui::Image>()->fillAmount = 0.25f;
  auto* worldBar = bar->AddComponent<qf::render::WorldBar>();
  worldBar->size = {0.8f, 0.1f};

  auto solids = qf::render::CollectScene({0, 1, -10});
  ASSERT_EQ(solids.size(), 3u);  // the crate, the bar's back and its fill
  EXPECT_EQ(Vec3(solids[0].model[3]), Vec3(2, 0.5f, 3));
  EXPECT_FLOAT_EQ(glm::length(Vec3(solids[0].model[1])), 2.0f);
  EXPECT_NEAR(glm::length(Vec3(solids[2].model[0])), 0.2f, 1e-5f);  // a quarter of 0.8

  box->SetActive(false);
  bar->GetComponent<qf::ui::Image>()->fillAmount = 0;
  EXPECT_EQ(qf::render::CollectScene({0, 1, -10}).size(), 1u);  // an empty bar keeps its back
}

// A strike volume on a bone follows the hand wherever the figure stands and turns.
TEST_F(ArenaTest, BoneFollowsTheFiguresHand) {
  auto* body = world.CreateObject("Fighter");
  body->transform.setLocalPosition({3, 0, 5});
  body->transform.setEulerAngles({0, 90, 0});
  auto* figure = body->AddComponent<Figure>();
  auto* fist = world.CreateObject("Fist", body);
  fist->AddComponent<qf::render::FigureBone>();
  world.Frame(1.0 / 60);
  std::vector<qf::render::Solid> parts;
  auto joints = AddFigure(*figure, PoseFor("Idle", 0), body->transform.localToWorld(), parts);
  Vec3 expected = At(joints.rightHand);
  EXPECT_NEAR(glm::distance(fist->transform.position(), expected), 0.0f, 1e-4f);
  EXPECT_GT(expected.x, 3.1f);  // turned to face +x, the hand is in front of the body
}

// The figure is posed once for all its bones, and again as soon as it moves or grows, also
// between two bones' updates in one frame.
TEST_F(ArenaTest, BonesFollowTheFigureWhenItMoves) {
  auto* body = world.CreateObject("Fighter");
  auto* figure = body->AddComponent<Figure>();
  auto* fist = world.CreateObject("Fist", body);
  auto* hand = fist->AddComponent<qf::render::FigureBone>();
  auto* foot = world.CreateObject("Foot", body);
  foot->AddComponent<qf::render::FigureBone>()->bone = qf::render::FigureBone::Joint::RightFoot;
  world.Frame(1.0 / 60);
  body->transform.setLocalPosition({1, 0, 2});
  figure->height = 1.2f;
  world.Frame(1.0 / 60);
  auto posed = [&] {
    std::vector<qf::render::Solid> parts;
    return AddFigure(*figure, PoseFor("Idle", 0), body->transform.localToWorld(), parts);
  };
  EXPECT_NEAR(glm::distance(fist->transform.position(), At(posed().rightHand)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(foot->transform.position(), At(posed().rightFoot)), 0.0f, 1e-4f);
  body->transform.setEulerAngles({0, 90, 0});
  hand->Update();
  EXPECT_NEAR(glm::distance(fist->transform.position(), At(posed().rightHand)), 0.0f, 1e-4f);
}

// What a bone rides is a fresh posing's end to the bit, however the figure changed since a bone
// last asked: a new state, on in its clip, a cross-fade, a move, a turn, a new height, and an end
// no bone asked for in that posing yet.
TEST_F(ArenaTest, EndsAreAFreshPosingsToTheBit) {
  auto* body = world.CreateObject("Fighter");
  auto* animator = body->AddComponent<qf::Animator>();
  animator->controller = qf::AnimatorController::Parse(nlohmann::json::parse(R"({
      "parameters": [{"name": "Go", "kind": "trigger"}],
      "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Punch", "length": 1},
                 {"name": "Kick", "length": 1}],
      "transitions": [{"from": "Punch", "to": "Kick", "conditions": [{"parameter": "Go"}], "duration": 0.5}]})"),
                                                       "fighter");
  auto* figure = body->AddComponent<Figure>();
  world.Frame(1.0 / 60);
  using qf::render::FigureEnd;
  auto fresh = [&](FigureEnd end) {
    std::vector<qf::render::Solid> parts;
    FigureJoints j = AddFigure(*figure, qf::render::CurrentPose(*figure), body->transform.localToWorld(), parts);
    const glm::mat4 joints[] = {j.rightHand, j.leftHand, j.rightFoot, j.leftFoot};
    const glm::mat4& m = joints[int(end)];
    return Figure::Placement{At(m), glm::quat_cast(glm::mat3(glm::normalize(m[0]), glm::normalize(m[1]), glm::normalize(m[2])))};
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"at rest", [] {}},
      {"a new state", [&] { animator->Play("Punch"); }},
      {"on in its clip", [&] { animator->Advance(0.3); }},
      {"a cross-fade", [&] {
         animator->SetTrigger("Go");
         animator->Advance(0.2);
       }},
      {"moved", [&] { body->transform.setPosition({1, 0, 2}); }},
      {"turned", [&] { body->transform.setEulerAngles({0, 130, 0}); }},
      {"taller", [&] { figure->height = 1.2f; }},
  };
  for (const Change& change : changes) {
    change.make();
    for (FigureEnd end : {FigureEnd::RightHand, FigureEnd::LeftFoot, FigureEnd::RightHand, FigureEnd::LeftHand}) {
      const Figure::Placement& got = figure->endNow(end);
      const Figure::Placement want = fresh(end);
      EXPECT_TRUE(got.position == want.position && got.rotation == want.rotation) << change.what << ", end " << int(end);
    }
  }
  EXPECT_TRUE(animator->IsInTransition());  // the cross-fade was still on when its ends were asked
}

// Turning about x, y and z is glm::rotate to the bit, the signs of zeros included, so the drawn
// figures and the bones stand where they stood with glm's general turn.
TEST(FigureTurn, IsGlmRotateToTheBit) {
  glm::mat4 upright = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {3, 0, -5}), glm::radians(180.0f), {0, 1, 0}),
                                 Vec3(1.05f));
  glm::mat4 zeros(1.0f);
  zeros[0] = {-0.0f, 0.5f, -0.0f, 0};
  zeros[1] = {0.0f, -0.0f, -2, 0};
  zeros[2] = {-0.0f, 0.0f, -0.0f, -0.0f};
  using qf::render::Axis;
  for (const glm::mat4& m : {upright, zeros})
    for (float degrees : {0.0f, -0.0f, 8.0f, -25.0f, 90.0f, -110.0f, 180.0f, 360.0f, 1e-30f, 37.3f})
      for (Axis axis : {Axis::X, Axis::Y, Axis::Z}) {
        Vec3 unit(0.0f);
        unit[int(axis)] = 1;
        const glm::mat4 want = glm::rotate(m, glm::radians(degrees), unit);
        const glm::mat4 got = qf::render::Turn(m, degrees, axis);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << degrees << " degrees about axis " << int(axis);
      }
}

}  // namespace

namespace {

// A key works its button the way a finger does: a tap on the key's press (a hold button: press
// on the key's press, release and click on its release), and nothing when the touch rules keep a
// finger off the button.
class KeyShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // A fresh world with the button, its markers and a panel that can cover it.
  void Build() {
    qf::Input::Reset();
    world.reset();
    world = std::make_unique<qf::World>();
    auto built = qf::BuildObjects(nlohmann::json::parse(R"({"objects": [
      {"id": "clicked", "name": "Clicked", "active": false},
      {"id": "held", "name": "Held", "active": false},
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [800, 600]}}],
       "children": [
        {"id": "button", "name": "Punch", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
          {"type": "Image"},
          {"type": "Button", "fields": {
            "onClick": [{"target": {"ref": "clicked"}, "op": "SetActive", "arg": true}],
            "onPointerDown": [{"target": {"ref": "held"}, "op": "SetActive", "arg": true}],
            "onPointerUp": [{"target": {"ref": "held"}, "op": "SetActive", "arg": false}]}},
          {"type": "KeyShortcut", "fields": {"key": "j", "alternateKey": "space"}}]},
        {"id": "cover", "name": "Cover", "active": false, "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Image"}]}]}]})"), "key shortcut test");
    ASSERT_TRUE(built.ok()) << built.error;
    world->Adopt(std::move(built.objects));
    world->Frame(1.0 / 60);
  }
  void TearDown() override { qf::Input::Reset(); }

  void Key(const char* name, bool down) {
    qf::Input::SetKey(name, down);
    world->Frame(1.0 / 60);
  }
  bool Shown(const char* name) { return qf::GameObject::Find(name) != nullptr; }

  std::unique_ptr<qf::World> world;
};

TEST_F(KeyShortcutTest, ThePressTapsTheButtonAtOnce) {
  Key("j", true);
  EXPECT_TRUE(Shown("Clicked"));
  EXPECT_FALSE(Shown("Held"));  // pressed and let go in the same frame
}

TEST_F(KeyShortcutTest, AHoldButtonIsHeldWhileTheKeyIsAndClicksOnItsRelease) {
  qf::GameObject::Find("Canvas")->Child("Punch")->GetComponent<qf::render::KeyShortcut>()->hold = true;
  Key("j", true);
  EXPECT_TRUE(Shown("Held"));
  EXPECT_FALSE(Shown("Clicked"));
  Key("j", false);
  EXPECT_FALSE(Shown("Held"));
  EXPECT_TRUE(Shown("Clicked"));
}

TEST_F(KeyShortcutTest, TheAlternateKeyWorksTheSameButton) {
  Key("space", true);
  Key("space", false);
  EXPECT_TRUE(Shown("Clicked"));
}

TEST_F(KeyShortcutTest, KeysDoNotReachAButtonAFingerCouldNot) {
  struct Case {
    const char* what;
    std::function<void(qf::GameObject& button)> block;
  };
  const Case cases[] = {
      {"its image takes no touches", [](auto& b) { b.template GetComponent<qf::ui::Image>()->raycastTarget = false; }},
      {"a panel covers it", [](auto&) { qf::GameObject::Find("Canvas")->Child("Cover")->SetActive(true); }},
      {"it is hidden", [](auto& b) { b.SetActive(false); }},
  };
  for (const Case& c : cases) {
    Build();
    c.block(*qf::GameObject::Find("Canvas")->Child("Punch"));
    Key("j", true);
    Key("j", false);
    EXPECT_FALSE(Shown("Clicked")) << c.what;
    EXPECT_FALSE(Shown("Held")) << c.what;
  }
}

}  // namespace
