// How the fighter and the enemies look in their animators' states (src/game/fighter_poses.cpp),
// read through the engine's PoseFor as the 3D view and the bones read them: each move shows
// where it strikes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/figure_pose.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/scene_shapes.h"

namespace {

using qf::Vec3;
using qf::render::AddFigure;
using qf::render::Figure;
using qf::render::FigureJoints;
using qf::render::PoseFor;

Vec3 At(const glm::mat4& joint) { return Vec3(joint[3]); }

FigureJoints Joints(const qf::render::FigurePose& pose) {
  Figure figure;
  std::vector<qf::render::Solid> parts;
  return AddFigure(figure, pose, glm::mat4(1.0f), parts);
}

// The figure stands at the origin facing +z; its guard keeps the hands close to the chest.
TEST(FigurePose, EachMoveShowsWhereItStrikes) {
  FigureJoints guard = Joints(PoseFor("Idle", 0));
  struct Case {
    const char* state;
    float phase;
    std::function<bool(const FigureJoints&)> holds;
    const char* what;
  };
  const Case cases[] = {
      {"Punch", 0.4f, [&](auto& j) { return At(j.rightHand).z > At(guard.rightHand).z + 0.2f; }, "the right arm reaches out"},
      {"Attack1", 0.45f, [&](auto& j) { return At(j.rightHand).z > 0.55f; }, "an enemy's punch reaches out"},
      {"Kick", 0.45f, [](auto& j) { return At(j.rightFoot).y > 0.7f && At(j.rightFoot).z > 0.6f; }, "the right leg kicks forward"},
      {"Attack2", 0.45f, [](auto& j) { return At(j.rightFoot).z > 0.6f; }, "an enemy's kick reaches out"},
      {"Block", 0.5f, [](auto& j) { return At(j.rightHand).y > 1.4f && At(j.leftHand).y > 1.4f; }, "both arms up"},
      {"Victory", 0.5f, [](auto& j) { return At(j.rightHand).y > At(j.head).y && At(j.leftHand).y > At(j.head).y; }, "arms over the head"},
      {"Dead", 1.0f, [](auto& j) { return At(j.head).y < 0.5f; }, "lies on the ground"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(Joints(PoseFor(c.state, c.phase)))) << c.state << ": " << c.what;
  // At rest a fist stays within 0.5 m, short of an enemy standing at arm's length.
  EXPECT_LT(glm::length(glm::vec2(At(guard.rightHand).x, At(guard.rightHand).z)), 0.5f);
}

TEST(FigurePose, WalkingSwingsTheLegsInTurn) {
  FigureJoints early = Joints(PoseFor("Walk", 0.25f)), late = Joints(PoseFor("Walk", 0.75f));
  EXPECT_GT(At(early.rightFoot).z, At(early.leftFoot).z);
  EXPECT_LT(At(late.rightFoot).z, At(late.leftFoot).z);
}

TEST(FigurePose, BlendMixesTheTwoPoses) {
  auto idle = PoseFor("Idle", 0), punch = PoseFor("Punch", 0.4f);
  float z0 = At(Joints(idle).rightHand).z, z1 = At(Joints(punch).rightHand).z;
  float half = At(Joints(qf::render::Blend(idle, punch, 0.5f)).rightHand).z;
  EXPECT_GT(half, z0);
  EXPECT_LT(half, z1);
}

}  // namespace
