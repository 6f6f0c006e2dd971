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

  // Asked of every obstacle every frame: kept while the object's placement and the box stay as
  // they were, so a street of standing obstacles costs a compare each.
  Footprint footprint() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Footprint Measure() const;

  std::shared_ptr<NavWorld> nav_;
  struct Kept {
    uint64_t placement = 0;  // the transform's world version it was measured at (0: never)
    Vec3 center{0.0f}, size{0.0f};
    Footprint footprint;
  };
  mutable Kept kept_;
};

}  // namespace qf
