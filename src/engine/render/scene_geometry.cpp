#include "engine/render/scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/figure_portrait.h"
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

// `rounding` in the metres of `at`, which the figure's height scales.
void AddRounded(std::vector<Solid>& out, const mat4& at, Vec3 center, Vec3 size, float rounding, Vec4 color,
                bool castsShadow = true) {
  float metres = rounding * glm::length(Vec3(at[0]));
  out.push_back({Solid::Mesh::RoundedBox, glm::scale(Move(at, center), size), color, metres, castsShadow});
}

// A capsule `length` long from end to end along y, centred on `center`.
void AddCapsule(std::vector<Solid>& out, const mat4& at, Vec3 center, float length, float width, Vec4 color) {
  AddRounded(out, at, center, {width, length, width}, width / 2, color);
}

// The lengths of a limb's two parts, from its joint to its bend and from there to its end.
constexpr float kUpperArm = 0.3f, kForearm = 0.28f, kThigh = 0.46f, kShin = 0.44f;

// Where the figure's parts sit, posed: the frames AddFigure draws its parts in, and all its
// joints need.
struct Skeleton {
  mat4 pelvis, torso, head;
  struct Limb {
    mat4 joint, bend, end;  // shoulder or hip, elbow or knee, hand or foot
  };
  Limb arms[2], legs[2];  // right (+x), left
};

// A limb hanging from `joint`, bent `bend` degrees at its middle.
Skeleton::Limb Bent(const mat4& joint, float upper, float lower, float bend) {
  mat4 middle = Turn(Move(joint, {0, -upper, 0}), bend, {1, 0, 0});
  return {joint, middle, Move(middle, {0, -lower, 0})};
}

Skeleton Pose(const Figure& shown, const FigurePose& pose, const mat4& root) {
  Skeleton s;
  mat4 base = glm::scale(root, Vec3(shown.height));
  base = Turn(base, pose.spin, {0, 1, 0});
  base = Turn(base, -pose.fall, {1, 0, 0});  // tips backwards about the feet
  s.pelvis = Move(base, {0, kPelvisHeight + pose.bob, 0});
  s.torso = Turn(s.pelvis, pose.lean, {1, 0, 0});
  s.head = Move(s.torso, {0, 0.76f, 0});
  for (int side = 0; side < 2; ++side) {
    float sign = side == 0 ? 1.0f : -1.0f;
    mat4 shoulder = Move(s.torso, {sign * 0.27f, 0.55f, 0});
    shoulder = Turn(shoulder, sign * pose.shoulderOut[side], {0, 0, 1});
    shoulder = Turn(shoulder, -pose.shoulderPitch[side], {1, 0, 0});
    s.arms[side] = Bent(shoulder, kUpperArm, kForearm, -pose.elbow[side]);
    mat4 hip = Move(s.pelvis, {sign * 0.11f, 0, 0});
    hip = Turn(hip, sign * pose.hipOut[side], {0, 0, 1});
    hip = Turn(hip, -pose.hipPitch[side], {1, 0, 0});
    s.legs[side] = Bent(hip, kThigh, kShin, pose.knee[side]);
  }
  return s;
}

FigureJoints JointsOf(const Skeleton& s) {
  return {s.arms[0].end, s.arms[1].end, s.legs[0].end, s.legs[1].end, s.head};
}

// An arm or a leg: upper part and lower part. Each part is a capsule whose round ends centre on
// its joints, so a bent elbow or knee stays closed.
void AddLimb(std::vector<Solid>& out, const Skeleton::Limb& limb, float upper, float lower, float width,
             Vec4 upperColor, Vec4 lowerColor) {
  AddCapsule(out, limb.joint, {0, -upper / 2, 0}, upper + width, width, upperColor);
  AddCapsule(out, limb.bend, {0, -lower / 2, 0}, lower + width * 0.9f, width * 0.9f, lowerColor);
}

// The head and its face, which looks down +z: hair over the crown and the back, white eyes with
// dark pupils, brows, a nose and a mouth. The features sit inside the head's own shadow, so only
// the head casts one.
void AddHead(std::vector<Solid>& out, const mat4& head, Vec4 skin) {
  const Vec4 hair{skin.r * 0.3f, skin.g * 0.22f, skin.b * 0.16f, skin.a};
  const Vec4 white{0.95f, 0.95f, 0.92f, 1}, pupil{0.08f, 0.06f, 0.05f, 1}, lips{0.55f, 0.22f, 0.2f, 1};
  Add(out, Solid::Mesh::Sphere, head, {0, 0, 0}, {0.245f, 0.285f, 0.26f}, skin);
  Add(out, Solid::Mesh::Sphere, head, {0, 0.055f, -0.025f}, {0.258f, 0.22f, 0.27f}, hair);
  auto feature = [&](Solid::Mesh mesh, Vec3 center, Vec3 size, Vec4 color, float rounding = 0) {
    out.push_back({mesh, glm::scale(Move(head, center), size), color, rounding * glm::length(Vec3(head[0])), false});
  };
  for (float x : {0.052f, -0.052f}) {
    feature(Solid::Mesh::Sphere, {x, 0.018f, 0.105f}, {0.05f, 0.04f, 0.035f}, white);
    feature(Solid::Mesh::Sphere, {x, 0.016f, 0.12f}, Vec3(0.022f), pupil);
    feature(Solid::Mesh::RoundedBox, {x, 0.066f, 0.109f}, {0.062f, 0.017f, 0.022f}, hair, 0.008f);
  }
  feature(Solid::Mesh::Sphere, {0, -0.014f, 0.128f}, {0.04f, 0.055f, 0.045f}, skin);
  feature(Solid::Mesh::RoundedBox, {0, -0.07f, 0.108f}, {0.066f, 0.016f, 0.022f}, lips, 0.008f);
}

}  // namespace

FigureJoints AddFigure(const Figure& shown, const FigurePose& pose, const mat4& root, std::vector<Solid>& out) {
  const Figure::Colors figure = shown.colorsNow();
  const Skeleton s = Pose(shown, pose, root);
  AddRounded(out, s.torso, {0, 0.31f, 0}, {0.42f, 0.6f, 0.25f}, 0.1f, figure.bodyColor);
  AddRounded(out, s.pelvis, {0, 0.03f, 0}, {0.38f, 0.2f, 0.23f}, 0.08f, figure.legColor);
  AddCapsule(out, s.torso, {0, 0.63f, 0}, 0.16f, 0.11f, figure.skinColor);
  AddHead(out, s.head, figure.skinColor);
  for (int side = 0; side < 2; ++side) {
    float sign = side == 0 ? 1.0f : -1.0f;
    Add(out, Solid::Mesh::Sphere, s.torso, {sign * 0.24f, 0.54f, 0}, Vec3(0.15f), figure.bodyColor);
    AddLimb(out, s.arms[side], kUpperArm, kForearm, 0.11f, figure.bodyColor, figure.skinColor);
    AddRounded(out, s.arms[side].end, {0, 0, 0}, {0.105f, 0.12f, 0.11f}, 0.04f, figure.skinColor);
    AddLimb(out, s.legs[side], kThigh, kShin, 0.16f, figure.legColor, figure.legColor);
    AddRounded(out, s.legs[side].end, {0, -0.02f, 0.06f}, {0.13f, 0.08f, 0.26f}, 0.035f, {0.1f, 0.08f, 0.07f, 1});
  }
  return JointsOf(s);
}

FigureJoints PoseJoints(const Figure& figure, const FigurePose& pose, const mat4& root) {
  return JointsOf(Pose(figure, pose, root));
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
    if (FigurePortrait::Sits(*figure)) continue;
    AddFigure(*figure, CurrentPose(*figure), figure->gameObject()->transform.localToWorld(), out);
  }
  for (const MeshShape* shape : MeshShape::live()) AddShape(*shape, shape->gameObject()->transform.localToWorld(), out);
  for (const WorldBar* bar : WorldBar::live()) AddBar(*bar, eye, out);
  return out;
}

}  // namespace qf::render
