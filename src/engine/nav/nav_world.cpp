/*
 * Gives each World one shared navigation state and answers path queries from grids of its
 * obstacles. Both version and FindPath refresh first; a changed footprint drops the grids and
 * raises the version, so agents plan again.
 */
#include "engine/nav/nav_world.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_obstacle.h"

namespace qf {

std::shared_ptr<NavWorld> NavWorld::Of(World& world) {
  static std::unordered_map<const World*, std::weak_ptr<NavWorld>> byWorld;
  if (auto live = byWorld[&world].lock()) return live;
  // Sweeps out entries whose state has gone, so the map does not keep growing.
  std::erase_if(byWorld, [](auto& entry) { return entry.second.expired(); });
  auto made = std::make_shared<NavWorld>();
  byWorld[&world] = made;
  return made;
}

void NavWorld::Add(NavMeshObstacle& obstacle) {
  obstacles_.push_back(&obstacle);
  changed_ = true;
}

void NavWorld::Remove(NavMeshObstacle& obstacle) {
  std::erase(obstacles_, &obstacle);
  changed_ = true;
}

void NavWorld::Refresh() {
  const int64_t frame = Time::frameCount();
  // A move after this frame's check waits for the next frame; Add and Remove force another look.
  if (frame == checkedFrame_ && !changed_) return;
  checkedFrame_ = frame;
  std::vector<Footprint> now;
  now.reserve(obstacles_.size());
  for (auto* obstacle : obstacles_) now.push_back(obstacle->footprint());
  if (!changed_ && now == footprints_) return;
  footprints_ = std::move(now);
  grids_.clear();
  changed_ = false;
  ++version_;
}

int NavWorld::version() {
  Refresh();
  return version_;
}

std::vector<Vec2> NavWorld::FindPath(Vec2 from, Vec2 to, float agentRadius) {
  Refresh();
  // Built at the first query for this exact radius.
  auto& grid = grids_[agentRadius];
  if (!grid) grid = std::make_unique<NavGrid>(footprints_, agentRadius);
  return grid->FindPath(from, to);
}

}  // namespace qf
