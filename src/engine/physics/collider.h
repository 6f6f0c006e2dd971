#pragma once
// Colliders: the shapes an object takes part in physics with. A collider on an object with a
// Rigidbody is that body's shape; any other collider stays where its transform puts it (a wall,
// a trigger zone, a strike volume on a moving limb). A trigger collider pushes nothing and
// reports OnTrigger* instead of OnCollision*. See docs/physics-and-nav.md.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf {

class Rigidbody;
class PhysicsWorld;
struct ColliderRecord;

class Collider : public Component {
 public:
  Vec3 center{0.0f};  // in the object's local frame
  bool isTrigger = false;

  // The rigid body that carries this collider: the nearest enabled Rigidbody on this object or
  // an object above it; null for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // The shape's measures as this collider type defines them (size, or radius and height).
  virtual Vec3 dimensions() const = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  ColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  Vec3 dimensions() const override { return size; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Vec3 dimensions() const override { return {radius, 0.0f, 0.0f}; }
};

// Upright along the object's y axis; `height` spans both end caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  Vec3 dimensions() const override { return {radius, height, 0.0f}; }
};

// The other side of a contact, as each of the two objects receives it.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // null when the other collider is static
  GameObject* gameObject = nullptr;
};

}  // namespace qf
