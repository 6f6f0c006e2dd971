#pragma once
// A box that agents walk around: its footprint on the ground (centre and size in the object's
// frame, turned with the object's yaw) blocks paths, widened by each agent's radius.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_grid.h"

namespace qf {

class NavWorld;

class NavMeshObstacle : public Component {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  Footprint footprint() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<NavWorld> nav_;
};

}  // namespace qf
