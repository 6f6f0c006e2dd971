#pragma once
// The walkable ground as a grid of 0.25 m cells over the x-z plane: cells whose centre lies
// within an agent's radius of an obstacle's footprint are blocked, everything else (also beyond
// the obstacles' extent) is open. Paths are found with A* over the eight neighbours, without
// cutting blocked corners, and then pulled straight wherever the line between two points
// crosses no blocked cell. Same obstacles and points, same path.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace qf {

// An obstacle's footprint: a rectangle on the ground, turned by `yaw` radians about y.
struct Footprint {
  Vec2 center{0.0f};   // (x, z)
  Vec2 halfSize{0.5f};
  float yaw = 0.0f;
  bool operator==(const Footprint&) const = default;
};

class NavGrid {
 public:
  static constexpr float kCellSize = 0.25f;

  NavGrid(const std::vector<Footprint>& obstacles, float agentRadius);

  bool Blocked(Vec2 point) const;
  // Corners from `from` to `to`, both included. When `to` is blocked the path ends at the open
  // cell nearest to it; when it cannot be reached, at the reachable cell nearest to it. A start
  // inside an obstacle's margin first steps out to the nearest open cell. A search that would
  // span more than a 500 m square (far off any arena) is not made: the path is just `from`.
  std::vector<Vec2> FindPath(Vec2 from, Vec2 to) const;

 private:
  struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
  };
  struct Region;  // the cells one search may use

  Cell CellOf(Vec2 point) const;
  Vec2 CenterOf(Cell cell) const;
  bool BlockedCell(Cell cell) const;
  bool LineIsOpen(Vec2 a, Vec2 b) const;
  Cell NearestOpen(Cell cell, const Region& region) const;
  std::vector<Cell> Search(Cell start, Cell goal, const Region& region) const;
  std::vector<Vec2> Pull(Vec2 from, const std::vector<Cell>& cells, Vec2 end) const;

  // Tables of the last search, reused by the next (paths are found on the main thread only).
  struct SearchTables {
    std::vector<uint32_t> stamp;
    std::vector<int> cost;
    std::vector<int> cameFrom;
    std::vector<uint8_t> closed;
    uint32_t lastStamp = 0;
  };
  mutable SearchTables search_;

  Cell first_{0, 0};  // the blocked map's first cell; cells count from the world's origin
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> blocked_;
};

}  // namespace qf
