/*
 * Measures the box's ground footprint from the object's transform, and keeps the obstacle listed
 * in the world's shared navigation state while enabled.
 */
#include "engine/nav/nav_mesh_obstacle.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_world.h"
#include "engine/reflect/registry.h"

namespace qf {

Footprint NavMeshObstacle::footprint() const {
  const Transform& t = transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  const Quat rotation = t.rotation();
  const Vec3 middle = t.position() + rotation * (center * scale);
  const Vec3 forward = rotation * Vec3(0, 0, 1);
  // Halves stay positive under mirroring: size 2 at scale -3 gives 3.
  return {{middle.x, middle.z}, glm::abs(Vec2(size.x * scale.x, size.z * scale.z)) * 0.5f,
          std::atan2(forward.x, forward.z)};
}

void NavMeshObstacle::OnEnable() {
  nav_ = NavWorld::Of(World::Current());
  nav_->Add(*this);
}

void NavMeshObstacle::OnDisable() {
  // Removed before the release, as the list holds a plain pointer to this obstacle.
  nav_->Remove(*this);
  nav_.reset();
}

QF_REGISTER_TYPE(NavMeshObstacle) {
  type.field("center", &NavMeshObstacle::center);
  type.field("size", &NavMeshObstacle::size);
}

}  // namespace qf
