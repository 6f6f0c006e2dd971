#include "engine/core/transform.h"

#include <atomic>

#include "engine/core/game_object.h"

namespace qf {

namespace {

enum Have : uint8_t { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8 };

// Versions are unique across all transforms, so a parent that is gone and another that took
// its address are never taken for each other.
uint64_t NewVersion() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform : nullptr;
}

bool Transform::Current(const Transform* parent) const {
  // Versions are unique, so another parent (or none) never matches the one it was built from.
  return world_.ownChanges == changes_ && world_.parentVersion == (parent ? parent->world_.version : 0);
}

const Transform::World& Transform::Fresh() const {
  // Most chains are current: checked in one pass up, without a call a level.
  for (const Transform* t = this;;) {
    const Transform* p = t->parent();
    if (!t->Current(p)) return Remade();
    if (!p) return world_;
    t = p;
  }
}

const Transform::World& Transform::Remade() const {
  const Transform* p = parent();
  if (p) p->Remade();
  if (!Current(p)) {
    world_.version = NewVersion();
    world_.ownChanges = changes_;
    world_.parent = p;
    world_.parentVersion = p ? p->world_.version : 0;
    world_.have = 0;
  }
  return world_;
}

const glm::mat4& Transform::Matrix() const {
  if (world_.have & kMatrix) return world_.matrix;
  // Rotation columns scaled, then the position: the product of the three matrices, without
  // the two full products (this is asked for every collider and bone of every frame).
  glm::mat4 local = glm::mat4_cast(localRotation_);
  for (int axis = 0; axis < 3; ++axis) local[axis] *= localScale_[axis];
  local[3] = glm::vec4(localPosition_, 1.0f);
  world_.matrix = world_.parent ? world_.parent->Matrix() * local : local;
  world_.have |= kMatrix;
  return world_.matrix;
}

const glm::mat4& Transform::Inverse() const {
  if (!(world_.have & kInverse)) {
    world_.inverse = glm::inverse(Matrix());
    world_.have |= kInverse;
  }
  return world_.inverse;
}

const Quat& Transform::Rotation() const {
  if (!(world_.have & kRotation)) {
    world_.rotation = world_.parent ? world_.parent->Rotation() * localRotation_ : localRotation_;
    world_.have |= kRotation;
  }
  return world_.rotation;
}

glm::mat4 Transform::localToWorld() const {
  Fresh();
  return Matrix();
}

Vec3 Transform::position() const {
  const World& w = Fresh();
  if (!w.parent) return localPosition_;
  if (!(w.have & kPosition)) {
    world_.position = Vec3(w.parent->Matrix() * glm::vec4(localPosition_, 1.0f));
    world_.have |= kPosition;
  }
  return w.position;
}

// A set needs its parent's placement only: this transform's own is made stale by the set.
void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  if (!p) return setLocalPosition(world);
  p->Fresh();
  setLocalPosition(Vec3(p->Inverse() * glm::vec4(world, 1.0f)));
}

Quat Transform::rotation() const {
  Fresh();
  return Rotation();
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  if (!p) return setLocalRotation(world);
  p->Fresh();
  setLocalRotation(glm::inverse(p->Rotation()) * world);
}

Vec3 Transform::lossyScale() const {
  // Not kept: walking the scales costs what checking the chain would.
  Vec3 scale = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) scale *= p->localScale_;
  return scale;
}

Vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(Quat(glm::radians(degrees))); }
Vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::setEulerAngles(const Vec3& degrees) { setRotation(Quat(glm::radians(degrees))); }

void Transform::LookAt(const Vec3& worldTarget) {
  Vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace qf
