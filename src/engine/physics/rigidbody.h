#pragma once
// A rigid body: moves its object by physics. Dynamic bodies fall, are pushed and write their
// pose back to the transform after each fixed step; a kinematic body is moved only by its
// transform and pushes dynamic ones out of its way. The settings may be changed at any time;
// they take effect at the next fixed step.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
  Force,    // a push over the next fixed step: velocity changes by force / mass * step
  Impulse,  // a blow at once: velocity changes by impulse / mass
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping, per second
  float angularDrag = 0.05f;  // angular damping, per second
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;

  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& velocity);
  // Ignored while kinematic, as a kinematic body follows its transform only.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  BodyRecord* record_ = nullptr;
  Vec3 velocity_{0.0f};
  bool velocitySet_ = false;  // set by game code since the last step
  Vec3 force_{0.0f};
  Vec3 impulse_{0.0f};
};

}  // namespace qf
