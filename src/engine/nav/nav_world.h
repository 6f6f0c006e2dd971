#pragma once
// The navigation state of one World: its obstacles and the grids built from them, one for each
// agent radius in use. The grids are rebuilt when an obstacle comes, goes, moves or changes.
#include <map>
#include <memory>
#include <vector>

#include "engine/nav/nav_grid.h"

namespace qf {

class NavMeshObstacle;
class World;

class NavWorld {
 public:
  // Shared by the world's agents and obstacles; gone with the last of them.
  static std::shared_ptr<NavWorld> Of(World& world);

  void Add(NavMeshObstacle& obstacle);
  void Remove(NavMeshObstacle& obstacle);

  // Counts changes of the obstacles; an agent whose path is older plans again. Looks at the
  // obstacles at most once a frame.
  int version();
  std::vector<Vec2> FindPath(Vec2 from, Vec2 to, float agentRadius);

 private:
  void Refresh();

  std::vector<NavMeshObstacle*> obstacles_;
  std::vector<Footprint> footprints_;
  std::map<float, std::unique_ptr<NavGrid>> grids_;
  int version_ = 0;
  bool changed_ = true;
  int64_t checkedFrame_ = -1;
};

}  // namespace qf
