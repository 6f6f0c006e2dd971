#include "engine/core/transform.h"

#include "engine/core/game_object.h"

namespace qf {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform : nullptr;
}

glm::mat4 Transform::localToWorld() const {
  // Rotation columns scaled, then the position: the product of the three matrices, without
  // the two full products (this is asked for every collider and bone of every frame).
  glm::mat4 local = glm::mat4_cast(localRotation);
  for (int axis = 0; axis < 3; ++axis) local[axis] *= localScale[axis];
  local[3] = glm::vec4(localPosition, 1.0f);
  if (auto* p = parent()) return p->localToWorld() * local;
  return local;
}

Vec3 Transform::position() const {
  if (auto* p = parent()) return Vec3(p->localToWorld() * glm::vec4(localPosition, 1.0f));
  return localPosition;
}

void Transform::setPosition(const Vec3& world) {
  if (auto* p = parent()) localPosition = Vec3(glm::inverse(p->localToWorld()) * glm::vec4(world, 1.0f));
  else localPosition = world;
}

Quat Transform::rotation() const {
  if (auto* p = parent()) return p->rotation() * localRotation;
  return localRotation;
}

void Transform::setRotation(const Quat& world) {
  if (auto* p = parent()) localRotation = glm::inverse(p->rotation()) * world;
  else localRotation = world;
}

Vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }
void Transform::setLocalEulerAngles(const Vec3& degrees) { localRotation = Quat(glm::radians(degrees)); }
Vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::setEulerAngles(const Vec3& degrees) { setRotation(Quat(glm::radians(degrees))); }

void Transform::LookAt(const Vec3& worldTarget) {
  Vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace qf
