#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"

namespace qf {

Rigidbody* Collider::attachedRigidbody() const {
  // Asked for every contact of every step: the registered type is compared first, as a cast
  // per component was most of a crowded step; only unregistered components need the cast.
  static const TypeInfo* const rigidbodyType = Registry::Get().Of<Rigidbody>();
  for (GameObject* object = gameObject(); object; object = object->parent())
    for (auto& c : object->components()) {
      const TypeInfo* type = c->type();
      if (type && type != rigidbodyType) continue;
      if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body && body->isActiveAndEnabled()) return body;
    }
  return nullptr;
}

void Collider::OnEnable() { PhysicsWorld::Of(World::Current()).Attach(*this); }

void Collider::OnDisable() {
  if (world_) world_->Detach(*this);
}

QF_REGISTER_TYPE(Collider) {
  type.field("center", &Collider::center);
  type.field("isTrigger", &Collider::isTrigger);
}

QF_REGISTER_TYPE(BoxCollider) {
  type.base("Collider");
  type.field("size", &BoxCollider::size);
}

QF_REGISTER_TYPE(SphereCollider) {
  type.base("Collider");
  type.field("radius", &SphereCollider::radius);
}

QF_REGISTER_TYPE(CapsuleCollider) {
  type.base("Collider");
  type.field("radius", &CapsuleCollider::radius);
  type.field("height", &CapsuleCollider::height);
}

}  // namespace qf
