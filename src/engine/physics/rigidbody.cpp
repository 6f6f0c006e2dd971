/*
 * Holds what game code asks of a body until a step can use it: velocity and pushes are only stored
 * in fields here, while OnEnable and OnDisable tie the body to a PhysicsWorld.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/registry.h"

namespace qf {

void Rigidbody::setVelocity(const Vec3& velocity) {
  velocity_ = velocity;
  velocitySet_ = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // A push that arrives now is dropped, not kept for later; accepted ones add up per mode.
  if (isKinematic || !isActiveAndEnabled()) return;
  (mode == ForceMode::Force ? force_ : impulse_) += force;
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(World::Current()).Attach(*this); }

void Rigidbody::OnDisable() {
  // Goes through the stored world_, so it does not depend on which world is current by now.
  if (world_) world_->Detach(*this);
}

QF_REGISTER_TYPE(Rigidbody) {
  type.field("mass", &Rigidbody::mass);
  type.field("drag", &Rigidbody::drag);
  type.field("angularDrag", &Rigidbody::angularDrag);
  type.field("useGravity", &Rigidbody::useGravity);
  type.field("isKinematic", &Rigidbody::isKinematic);
  type.field("freezeRotationX", &Rigidbody::freezeRotationX);
  type.field("freezeRotationY", &Rigidbody::freezeRotationY);
  type.field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

}  // namespace qf
