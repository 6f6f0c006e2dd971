#include "engine/render/scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/scene_shapes.h"

namespace qf::render {
namespace {

using glm::mat4;

constexpr float kPelvisHeight = 0.95f;

mat4 Move(const mat4& m, Vec3 by) { return glm::translate(m, by); }
mat4 Turn(const mat4& m, float degrees, Vec3 axis) { return glm::rotate(m, glm::radians(degrees), axis); }

void Add(std::vector<Solid>& out, Solid::Mesh mesh, const mat4& at, Vec3 center, Vec3 size, Vec4 color) {
  out.push_back({mesh, glm::scale(Move(at, center), size), color});
}

// An arm or a leg hanging from `joint`: upper part, bend, lower part; answers its end.
mat4 Limb(std::vector<Solid>& out, const mat4& joint, float upper, float lower, float width, float bend,
          Vec4 upperColor, Vec4 lowerColor) {
  Add(out, Solid::Mesh::Cube, joint, {0, -upper / 2, 0}, {width, upper, width}, upperColor);
  mat4 middle = Turn(Move(joint, {0, -upper, 0}), bend, {1, 0, 0});
  Add(out, Solid::Mesh::Cube, middle, {0, -lower / 2, 0}, {width * 0.9f, lower, width * 0.9f}, lowerColor);
  return Move(middle, {0, -lower, 0});
}

}  // namespace

FigureJoints AddFigure(const Figure& shown, const FigurePose& pose, const mat4& root, std::vector<Solid>& out) {
  const Figure::Colors figure = shown.colorsNow();
  mat4 base = glm::scale(root, Vec3(shown.height));
  base = Turn(base, pose.spin, {0, 1, 0});
  base = Turn(base, -pose.fall, {1, 0, 0});  // tips backwards about the feet
  mat4 pelvis = Move(base, {0, kPelvisHeight + pose.bob, 0});
  mat4 torso = Turn(pelvis, pose.lean, {1, 0, 0});
  Add(out, Solid::Mesh::Cube, torso, {0, 0.3f, 0}, {0.42f, 0.6f, 0.24f}, figure.bodyColor);
  FigureJoints joints;
  joints.head = Move(torso, {0, 0.76f, 0});
  Add(out, Solid::Mesh::Sphere, joints.head, {0, 0, 0}, Vec3(0.27f), figure.skinColor);

  mat4 hands[2], feet[2];
  for (int side = 0; side < 2; ++side) {
    float sign = side == 0 ? 1.0f : -1.0f;  // right is +x
    mat4 shoulder = Move(torso, {sign * 0.27f, 0.55f, 0});
    shoulder = Turn(shoulder, sign * pose.shoulderOut[side], {0, 0, 1});
    shoulder = Turn(shoulder, -pose.shoulderPitch[side], {1, 0, 0});
    hands[side] = Limb(out, shoulder, 0.3f, 0.28f, 0.11f, -pose.elbow[side], figure.bodyColor, figure.skinColor);
    Add(out, Solid::Mesh::Sphere, hands[side], {0, 0, 0}, Vec3(0.12f), figure.skinColor);

    mat4 hip = Move(pelvis, {sign * 0.11f, 0, 0});
    hip = Turn(hip, sign * pose.hipOut[side], {0, 0, 1});
    hip = Turn(hip, -pose.hipPitch[side], {1, 0, 0});
    feet[side] = Limb(out, hip, 0.46f, 0.44f, 0.16f, pose.knee[side], figure.legColor, figure.legColor);
    Add(out, Solid::Mesh::Cube, feet[side], {0, -0.02f, 0.06f}, {0.12f, 0.07f, 0.24f}, {0.1f, 0.08f, 0.07f, 1});
  }
  joints.rightHand = hands[0];
  joints.leftHand = hands[1];
  joints.rightFoot = feet[0];
  joints.leftFoot = feet[1];
  return joints;
}

FigurePose CurrentPose(const Figure& figure) {
  auto* animator = figure.GetComponent<Animator>();
  if (!animator) return PoseFor("Idle", 0);
  AnimatorStateInfo now = animator->GetCurrentState();
  FigurePose pose = PoseFor(now.name, now.phase());
  if (animator->IsInTransition()) {
    AnimatorStateInfo before = animator->GetPreviousState();
    pose = Blend(PoseFor(before.name, before.phase()), pose, animator->blendWeight());
  }
  return pose;
}

namespace {

mat4 ShapeSize(const MeshShape& shape) { return glm::scale(Move(mat4(1.0f), shape.center), shape.size); }

void AddShape(const MeshShape& shape, const mat4& at, std::vector<Solid>& out) {
  switch (shape.shape) {
    case MeshShape::Kind::Box: out.push_back({Solid::Mesh::Cube, at * ShapeSize(shape), shape.color}); return;
    case MeshShape::Kind::Sphere: out.push_back({Solid::Mesh::Sphere, at * ShapeSize(shape), shape.color}); return;
    case MeshShape::Kind::Capsule: break;
  }
  float thinnest = std::min({shape.size.x, shape.size.y, shape.size.z});
  out.push_back({Solid::Mesh::RoundedBox, at * ShapeSize(shape), shape.color, thinnest / 2});
}

void AddBar(const WorldBar& bar, Vec3 eye, std::vector<Solid>& out) {
  Vec3 at = bar.gameObject()->transform.position();
  float yaw = std::atan2(eye.x - at.x, eye.z - at.z);
  mat4 facing = glm::rotate(glm::translate(mat4(1.0f), at), yaw, {0, 1, 0});
  float fill = bar.fill();
  auto plate = [&](Vec3 center, Vec3 size, Vec4 color) {  // a bar in the air casts no shadow on the street
    out.push_back({Solid::Mesh::Cube, glm::scale(Move(facing, center), size), color, 0, false});
  };
  plate({0, 0, -0.01f}, {bar.size.x + 0.04f, bar.size.y + 0.04f, 0.01f}, bar.backColor);
  if (fill <= 0) return;
  // Seen from the camera, +x of the facing frame runs to the left: the fill grows from the left.
  float width = bar.size.x * fill;
  plate({bar.size.x / 2 - width / 2, 0, 0}, {width, bar.size.y, 0.02f}, bar.fillColor);
}

}  // namespace

std::vector<Solid> CollectScene(Vec3 eye) {
  std::vector<Solid> out;
  out.reserve(MeshShape::live().size() + Figure::live().size() * 24 + WorldBar::live().size() * 2);
  for (const Figure* figure : Figure::live()) {
    AddFigure(*figure, CurrentPose(*figure), figure->gameObject()->transform.localToWorld(), out);
  }
  for (const MeshShape* shape : MeshShape::live()) AddShape(*shape, shape->gameObject()->transform.localToWorld(), out);
  for (const WorldBar* bar : WorldBar::live()) AddBar(*bar, eye, out);
  return out;
}

}  // namespace qf::render
