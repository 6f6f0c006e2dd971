#include "engine/render/scene_shapes.h"

#include <algorithm>
#include <cstring>

#include <glm/common.hpp>

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/render/scene_geometry.h"
#include "engine/ui/graphics.h"

namespace qf::render {
namespace {

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Enabled components of an active object, in the order they went live.
template <class T>
std::vector<T*>& Live() {
  static std::vector<T*> items;
  return items;
}

}  // namespace

void MeshShape::OnEnable() { Live<MeshShape>().push_back(this); }
void MeshShape::OnDisable() { std::erase(Live<MeshShape>(), this); }
const std::vector<MeshShape*>& MeshShape::live() { return Live<MeshShape>(); }

void Figure::OnEnable() { Live<Figure>().push_back(this); }
void Figure::OnDisable() { std::erase(Live<Figure>(), this); }
const std::vector<Figure*>& Figure::live() { return Live<Figure>(); }

void Figure::Flash() {
  flashed_ = true;
  flashedAt_ = Time::timeAsDouble();
}

Figure::Colors Figure::colorsNow() const {
  if (!flashed_) return {bodyColor, legColor, skinColor};
  float left = 1 - float(Time::timeAsDouble() - flashedAt_) / kFlashSeconds;
  float glow = 0.75f * std::clamp(left, 0.0f, 1.0f);
  auto lit = [glow](Vec4 c) { return Vec4(glm::mix(Vec3(c), Vec3(1.0f), glow), c.a); };
  return {lit(bodyColor), lit(legColor), lit(skinColor)};
}

void WorldBar::OnEnable() { Live<WorldBar>().push_back(this); }
void WorldBar::OnDisable() { std::erase(Live<WorldBar>(), this); }
const std::vector<WorldBar*>& WorldBar::live() { return Live<WorldBar>(); }

const FigureJoints& Figure::jointsNow() const {
  FigurePose pose = CurrentPose(*this);
  glm::mat4 root = gameObject()->transform.localToWorld();
  // Equal bytes in, equal joints out: a reused posing is exactly the one it saves.
  if (!posed_ || !SameBytes(posed_->pose, pose) || !SameBytes(posed_->root, root) || !SameBytes(posed_->height, height))
    posed_ = Posed{pose, root, height, PoseJoints(*this, pose, root)};
  return posed_->joints;
}

namespace {

// The figure on the nearest object above `bone`. Asked by every bone every frame: a Figure is
// final, so GetComponent compares types instead of trying a cast on each component.
const Figure* FigureAbove(const GameObject& bone) {
  for (GameObject* holder = bone.parent(); holder; holder = holder->parent())
    if (const Figure* figure = holder->GetComponent<Figure>()) return figure;
  return nullptr;
}

}  // namespace

void FigureBone::Update() {
  const Figure* figure = FigureAbove(*gameObject());
  if (!figure) return;
  const FigureJoints& joints = figure->jointsNow();
  const glm::mat4& joint = bone == Joint::RightHand  ? joints.rightHand
                           : bone == Joint::LeftHand ? joints.leftHand
                           : bone == Joint::RightFoot ? joints.rightFoot
                                                      : joints.leftFoot;
  Transform& t = gameObject()->transform;
  t.setPosition(Vec3(joint[3]));
  t.setRotation(glm::quat_cast(glm::mat3(glm::normalize(joint[0]), glm::normalize(joint[1]), glm::normalize(joint[2]))));
}

float WorldBar::fill() const {
  auto* image = GetComponent<ui::Image>();
  return image ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
}

QF_REGISTER_TYPE(MeshShape) {
  RegisterEnum<MeshShape::Kind>(
      {{"Box", MeshShape::Kind::Box}, {"Sphere", MeshShape::Kind::Sphere}, {"Capsule", MeshShape::Kind::Capsule}});
  type.field("shape", &MeshShape::shape);
  type.field("center", &MeshShape::center);
  type.field("size", &MeshShape::size);
  type.field("color", &MeshShape::color);
}

QF_REGISTER_TYPE(Figure) {
  type.field("bodyColor", &Figure::bodyColor);
  type.field("legColor", &Figure::legColor);
  type.field("skinColor", &Figure::skinColor);
  type.field("height", &Figure::height);
}

QF_REGISTER_TYPE(FigureBone) {
  RegisterEnum<FigureBone::Joint>({{"RightHand", FigureBone::Joint::RightHand},
                                   {"LeftHand", FigureBone::Joint::LeftHand},
                                   {"RightFoot", FigureBone::Joint::RightFoot},
                                   {"LeftFoot", FigureBone::Joint::LeftFoot}});
  type.field("bone", &FigureBone::bone);
  type.need("", [](const FigureBone& b) -> Unmet {
    if (FigureAbove(*b.gameObject())) return {};
    return "needs a Figure on an object above it (the figure whose bone it rides)";
  });
}

QF_REGISTER_TYPE(WorldBar) {
  type.field("size", &WorldBar::size);
  type.field("fillColor", &WorldBar::fillColor);
  type.field("backColor", &WorldBar::backColor);
  type.need("", needs::Beside<ui::Image>("its fill amount is the bar's fill"));
}

}  // namespace qf::render
