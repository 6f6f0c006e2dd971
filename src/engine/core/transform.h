#pragma once
// Position, rotation and scale of an object relative to its parent.
#include "engine/core/math.h"

namespace qf {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 localEulerAngles() const;  // degrees
  void setLocalEulerAngles(const Vec3& degrees);
  Vec3 eulerAngles() const;
  void setEulerAngles(const Vec3& degrees);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  glm::mat4 localToWorld() const;
  void Translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void LookAt(const Vec3& worldTarget);

 private:
  GameObject& owner_;
};

}  // namespace qf
