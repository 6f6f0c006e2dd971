#pragma once
// Position, rotation and scale of an object relative to its parent.
//
// The world placement (matrix, its inverse, position, rotation) is kept once computed, and computed
// again only when the transform's own values, one of its ancestors' or its parent changed:
// each transform counts its own changes, and what it keeps is stamped with a number that is
// new each time it is computed, so checking a chain is a compare per ancestor. The numbers
// come out as they did when every query walked up the parents. Queries write what they keep,
// so a transform is read by one thread at a time.
#include <cstdint>

#include "engine/core/math.h"

namespace qf {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& local) {
    localPosition_ = local;
    ++changes_;
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& local) {
    localRotation_ = local;
    ++changes_;
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& local) {
    localScale_ = local;
    ++changes_;
  }

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  // The product of the local scales up to the root: the world scale a rotation leaves alone.
  Vec3 lossyScale() const;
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

  // A number that is new whenever the world placement may have changed since it was last
  // asked: what a caller derived from an earlier placement still holds while it stays the same.
  uint64_t worldVersion() const { return Fresh().version; }

 private:
  // What is kept of the world placement; `have` tells which of the values are computed yet.
  struct World {
    uint64_t version = 0;
    uint64_t ownChanges = 0;     // this transform's changes it was computed from (none yet: 0)
    uint64_t parentVersion = 0;  // and its parent's version (0 without a parent)
    const Transform* parent = nullptr;
    uint8_t have = 0;
    glm::mat4 matrix{1.0f};
    glm::mat4 inverse{1.0f};
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // The kept placement, made current for this transform and every ancestor; its values are
  // computed on demand by the accessors below, which expect a current chain.
  const World& Fresh() const;
  const World& Remade() const;  // Fresh, for a chain some of which is not current
  bool Current(const Transform* parent) const;  // whether what is kept was made from these
  const glm::mat4& Matrix() const;
  const glm::mat4& Inverse() const;
  const Quat& Rotation() const;

  GameObject& owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  uint64_t changes_ = 1;
  mutable World world_;
};

}  // namespace qf
