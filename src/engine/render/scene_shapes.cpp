#include "engine/render/scene_shapes.h"

#include <algorithm>
#include <cstring>

#include <glm/common.hpp>

#include "engine/anim/animator.h"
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

// Components are only ever added after the others, so the first Animator beside the figure stays
// the first until it is destroyed.
const Animator* Figure::animator() const {
  if (!animator_) animator_ = GetComponent<Animator>();
  return animator_.get();
}

bool Figure::KeptReading::Is(const PoseReading& now) const {
  if (!kept || state != now.state || !SameBytes(phase, now.phase) || fading != now.fading) return false;
  return !fading || (from == now.from && SameBytes(fromPhase, now.fromPhase) && SameBytes(weight, now.weight));
}

void Figure::KeptReading::Keep(const PoseReading& now) {
  kept = true;
  if (state != now.state) state = now.state;  // mostly the same state, on in its clip
  if (from != now.from) from = now.from;
  phase = now.phase;
  fromPhase = now.fromPhase;
  weight = now.weight;
  fading = now.fading;
}

namespace {

// The bone's place and turn on a joint, its scale left out.
Figure::Placement Placed(const glm::mat4& joint) {
  return {Vec3(joint[3]), glm::quat_cast(glm::mat3(glm::normalize(joint[0]), glm::normalize(joint[1]), glm::normalize(joint[2])))};
}

}  // namespace

// Equal bytes in, equal joints out: a reused posing is exactly the one it saves.
const Figure::Placement& Figure::endNow(FigureEnd end) const {
  Posed& p = posed_;
  const PoseReading reading = ReadPose(animator());
  if (!p.reading.Is(reading)) {
    p.reading.Keep(reading);
    const FigurePose pose = PoseOf(reading);
    if (!SameBytes(p.pose, pose)) {
      p.pose = pose;
      p.trunkPosed = false;
    }
  }
  const glm::mat4 root = gameObject()->transform.localToWorld();
  if (!SameBytes(p.root, root) || !SameBytes(p.height, height)) {
    p.root = root;
    p.height = height;
    p.trunkPosed = false;
  }
  if (!p.trunkPosed) {
    p.trunk = PoseTrunk(*this, p.pose, p.root);
    p.trunkPosed = true;
    p.placed = 0;
  }
  const int i = int(end);
  if (!(p.placed & 1 << i)) {
    p.ends[i] = Placed(PoseEnd(p.trunk, p.pose, end));
    p.placed |= 1 << i;
  }
  return p.ends[i];
}

namespace {

// The figure on the nearest object above `bone`. A Figure is final, so GetComponent compares
// types instead of trying a cast on each component.
const Figure* FigureAbove(const GameObject& bone) {
  for (GameObject* holder = bone.parent(); holder; holder = holder->parent())
    if (const Figure* figure = holder->GetComponent<Figure>()) return figure;
  return nullptr;
}

}  // namespace

// The figure found on the parent stays the one to ride while it lives and the bone keeps its
// parent (the parent's first Figure stays its first). One further up is looked for each frame:
// an object between them may gain a figure.
const Figure* FigureBone::figure() {
  const Figure* kept = figure_.get();
  if (kept && kept->gameObject() == gameObject()->parent()) return kept;
  const Figure* found = FigureAbove(*gameObject());
  figure_ = found;
  return found;
}

void FigureBone::Update() {
  const Figure* rides = figure();
  if (!rides) return;
  const Figure::Placement& at = rides->endNow(bone);
  Transform& t = gameObject()->transform;
  t.setPosition(at.position);
  t.setRotation(at.rotation);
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
