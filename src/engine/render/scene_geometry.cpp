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

// glm::rotate about a unit axis works out its rotation matrix R (R[column][row]) from the axis's
// components; for x, y and z those products are exact ones and zeros, worked out here: a product
// with a zero is +0 whatever the sign of the sine, and adding +0 to the sine makes a -0 one +0.
// The products of `m` with R are glm's, zero terms and all, so the result is its to the bit.
template <Axis A>
mat4 TurnAbout(const mat4& m, float degrees) {
  const float a = glm::radians(degrees);
  float c = 1, s = a;  // a zero angle's sine is the angle, its sign too
  if (a != 0) {
    c = std::cos(a);
    s = std::sin(a);
  }
  const float along = c + (1 - c), across = c + 0.0f, sine = s + 0.0f, minusSine = 0.0f - s;
  auto column = [&m](float x, float y, float z) { return m[0] * x + m[1] * y + m[2] * z; };
  if constexpr (A == Axis::X)
    return {column(along, 0, 0), column(0, across, sine), column(0, minusSine, across), m[3]};
  else if constexpr (A == Axis::Y)
    return {column(across, 0, minusSine), column(0, along, 0), column(sine, 0, across), m[3]};
  else
    return {column(across, sine, 0), column(minusSine, across, 0), column(0, 0, along), m[3]};
}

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
  mat4 middle = Turn(Move(joint, {0, -upper, 0}), bend, Axis::X);
  return {joint, middle, Move(middle, {0, -lower, 0})};
}

float SignOf(int side) { return side == 0 ? 1.0f : -1.0f; }

Skeleton::Limb Arm(const mat4& torso, const FigurePose& pose, int side) {
  const float sign = SignOf(side);
  mat4 shoulder = Move(torso, {sign * 0.27f, 0.55f, 0});
  shoulder = Turn(shoulder, sign * pose.shoulderOut[side], Axis::Z);
  shoulder = Turn(shoulder, -pose.shoulderPitch[side], Axis::X);
  return Bent(shoulder, kUpperArm, kForearm, -pose.elbow[side]);
}

Skeleton::Limb Leg(const mat4& pelvis, const FigurePose& pose, int side) {
  const float sign = SignOf(side);
  mat4 hip = Move(pelvis, {sign * 0.11f, 0, 0});
  hip = Turn(hip, sign * pose.hipOut[side], Axis::Z);
  hip = Turn(hip, -pose.hipPitch[side], Axis::X);
  return Bent(hip, kThigh, kShin, pose.knee[side]);
}

Skeleton Pose(const Figure& shown, const FigurePose& pose, const mat4& root) {
  const FigureTrunk trunk = PoseTrunk(shown, pose, root);
  Skeleton s;
  s.pelvis = trunk.pelvis;
  s.torso = trunk.torso;
  s.head = Move(s.torso, {0, 0.76f, 0});
  for (int side = 0; side < 2; ++side) {
    s.arms[side] = Arm(s.torso, pose, side);
    s.legs[side] = Leg(s.pelvis, pose, side);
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

FigureTrunk PoseTrunk(const Figure& shown, const FigurePose& pose, const mat4& root) {
  mat4 base = glm::scale(root, Vec3(shown.height));
  base = Turn(base, pose.spin, Axis::Y);
  base = Turn(base, -pose.fall, Axis::X);  // tips backwards about the feet
  const mat4 pelvis = Move(base, {0, kPelvisHeight + pose.bob, 0});
  return {pelvis, Turn(pelvis, pose.lean, Axis::X)};
}

mat4 PoseEnd(const FigureTrunk& trunk, const FigurePose& pose, FigureEnd end) {
  switch (end) {
    case FigureEnd::RightHand: return Arm(trunk.torso, pose, 0).end;
    case FigureEnd::LeftHand: return Arm(trunk.torso, pose, 1).end;
    case FigureEnd::RightFoot: return Leg(trunk.pelvis, pose, 0).end;
    case FigureEnd::LeftFoot: break;
  }
  return Leg(trunk.pelvis, pose, 1).end;
}

mat4 Turn(const mat4& m, float degrees, Axis axis) {
  switch (axis) {
    case Axis::X: return TurnAbout<Axis::X>(m, degrees);
    case Axis::Y: return TurnAbout<Axis::Y>(m, degrees);
    case Axis::Z: break;
  }
  return TurnAbout<Axis::Z>(m, degrees);
}

PoseReading ReadPose(const Animator* animator) {
  PoseReading reading;
  if (!animator) return reading;
  const AnimatorStateInfo now = animator->GetCurrentState();
  reading.state = now.name;
  reading.phase = now.phase();
  if (animator->IsInTransition()) {
    const AnimatorStateInfo before = animator->GetPreviousState();
    reading.fading = true;
    reading.from = before.name;
    reading.fromPhase = before.phase();
    reading.weight = animator->blendWeight();
  }
  return reading;
}

FigurePose PoseOf(const PoseReading& reading) {
  const FigurePose pose = PoseFor(reading.state, reading.phase);
  return reading.fading ? Blend(PoseFor(reading.from, reading.fromPhase), pose, reading.weight) : pose;
}

FigurePose CurrentPose(const Figure& figure) { return PoseOf(ReadPose(figure.GetComponent<Animator>())); }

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
