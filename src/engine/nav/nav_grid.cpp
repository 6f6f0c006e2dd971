#include "engine/nav/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qf {

namespace {

// Step costs in whole numbers, so that equal paths cost exactly the same and ties are broken
// by the rule below rather than by rounding.
constexpr int kStraight = 10;
constexpr int kDiagonal = 14;
constexpr int kSearchMargin = 4;  // cells around everything a search must reach
// A search over more cells than this (a 500 m square) is refused: the points are far off any
// arena, and its tables would take gigabytes.
constexpr int64_t kMaxSearchCells = 4'000'000;

// Turns an (x, z) vector by yaw about y, as a rotation of the object turns its local axes.
Vec2 Rotate(Vec2 v, float yaw) {
  float c = std::cos(yaw), s = std::sin(yaw);
  return {c * v.x + s * v.y, -s * v.x + c * v.y};
}

bool WithinReach(const Footprint& f, Vec2 point, float reach) {
  Vec2 local = Rotate(point - f.center, -f.yaw);
  Vec2 outside = glm::max(glm::abs(local) - f.halfSize, Vec2(0.0f));
  return glm::dot(outside, outside) <= reach * reach;
}

// Half the size of the footprint's axis-aligned bounds, widened by `reach`.
Vec2 Extent(const Footprint& f, float reach) {
  float c = std::abs(std::cos(f.yaw)), s = std::abs(std::sin(f.yaw));
  return Vec2(c * f.halfSize.x + s * f.halfSize.y, s * f.halfSize.x + c * f.halfSize.y) + reach;
}

int Octile(int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return kStraight * (std::max(dx, dy) - std::min(dx, dy)) + kDiagonal * std::min(dx, dy);
}

}  // namespace

struct NavGrid::Region {
  Cell first, last;  // inclusive
  int width() const { return last.x - first.x + 1; }
  int height() const { return last.y - first.y + 1; }
  int64_t cells() const { return int64_t(width()) * int64_t(height()); }
  int size() const { return int(cells()); }
  bool Contains(Cell c) const { return c.x >= first.x && c.x <= last.x && c.y >= first.y && c.y <= last.y; }
  int Index(Cell c) const { return (c.y - first.y) * width() + (c.x - first.x); }
  Cell At(int index) const { return {first.x + index % width(), first.y + index / width()}; }
  void Include(Cell c) {
    first = {std::min(first.x, c.x), std::min(first.y, c.y)};
    last = {std::max(last.x, c.x), std::max(last.y, c.y)};
  }
};

NavGrid::NavGrid(const std::vector<Footprint>& obstacles, float agentRadius) {
  if (obstacles.empty()) return;
  const float reach = std::max(agentRadius, 0.0f);
  Vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (auto& f : obstacles) {
    low = glm::min(low, f.center - Extent(f, reach));
    high = glm::max(high, f.center + Extent(f, reach));
  }
  first_ = CellOf(low);
  Cell last = CellOf(high);
  width_ = last.x - first_.x + 1;
  height_ = last.y - first_.y + 1;
  blocked_.assign(size_t(width_) * size_t(height_), 0);
  // Each obstacle marks the cells of its own bounds only.
  for (auto& f : obstacles) {
    Cell from = CellOf(f.center - Extent(f, reach)), to = CellOf(f.center + Extent(f, reach));
    for (int y = from.y; y <= to.y; ++y)
      for (int x = from.x; x <= to.x; ++x)
        if (WithinReach(f, CenterOf({x, y}), reach))
          blocked_[size_t(y - first_.y) * size_t(width_) + size_t(x - first_.x)] = 1;
  }
}

NavGrid::Cell NavGrid::CellOf(Vec2 p) const {
  return {int(std::floor(p.x / kCellSize)), int(std::floor(p.y / kCellSize))};
}

Vec2 NavGrid::CenterOf(Cell c) const { return (Vec2(float(c.x), float(c.y)) + 0.5f) * kCellSize; }

bool NavGrid::BlockedCell(Cell c) const {
  int x = c.x - first_.x, y = c.y - first_.y;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return blocked_[size_t(y) * size_t(width_) + size_t(x)] != 0;
}

bool NavGrid::Blocked(Vec2 point) const { return BlockedCell(CellOf(point)); }

bool NavGrid::LineIsOpen(Vec2 a, Vec2 b) const {
  // Walks every cell the segment touches; where it passes exactly through a corner, both cells
  // beside the corner must be open too.
  Vec2 p = a / kCellSize, q = b / kCellSize;
  Cell cell{int(std::floor(p.x)), int(std::floor(p.y))};
  const Cell end{int(std::floor(q.x)), int(std::floor(q.y))};
  const Vec2 d = q - p;
  const int stepX = d.x > 0 ? 1 : -1, stepY = d.y > 0 ? 1 : -1;
  const float inf = std::numeric_limits<float>::infinity();
  const float deltaX = d.x != 0 ? std::abs(1.0f / d.x) : inf;
  const float deltaY = d.y != 0 ? std::abs(1.0f / d.y) : inf;
  float nextX = d.x != 0 ? ((stepX > 0 ? float(cell.x + 1) - p.x : p.x - float(cell.x)) * deltaX) : inf;
  float nextY = d.y != 0 ? ((stepY > 0 ? float(cell.y + 1) - p.y : p.y - float(cell.y)) * deltaY) : inf;
  const int steps = std::abs(end.x - cell.x) + std::abs(end.y - cell.y);
  if (BlockedCell(cell)) return false;
  for (int i = 0; i < steps && !(cell == end); ++i) {
    if (nextX < nextY) {
      cell.x += stepX;
      nextX += deltaX;
    } else if (nextY < nextX) {
      cell.y += stepY;
      nextY += deltaY;
    } else {
      if (BlockedCell({cell.x + stepX, cell.y}) || BlockedCell({cell.x, cell.y + stepY})) return false;
      cell.x += stepX;
      cell.y += stepY;
      nextX += deltaX;
      nextY += deltaY;
      ++i;
    }
    if (BlockedCell(cell)) return false;
  }
  return true;
}

NavGrid::Cell NavGrid::NearestOpen(Cell from, const Region& region) const {
  // Rings of growing size; within a ring the nearest centre wins, ties in scan order.
  const int rings = std::max(region.width(), region.height());
  for (int r = 1; r <= rings; ++r) {
    Cell best = from;
    float bestDistance = std::numeric_limits<float>::max();
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        Cell c{from.x + dx, from.y + dy};
        float distance = float(dx * dx + dy * dy);
        if (!BlockedCell(c) && distance < bestDistance) {
          best = c;
          bestDistance = distance;
        }
      }
    if (bestDistance < std::numeric_limits<float>::max()) return best;
  }
  return from;
}

std::vector<NavGrid::Cell> NavGrid::Search(Cell start, Cell goal, const Region& region) const {
  // The search's tables are kept between searches and told apart by a stamp, so a short search
  // in a large arena does not pay for clearing them.
  const size_t n = size_t(region.size());
  if (search_.stamp.size() < n) {
    search_.stamp.assign(n, 0);
    search_.cost.resize(n);
    search_.cameFrom.resize(n);
    search_.closed.resize(n);
  }
  const uint32_t stamp = ++search_.lastStamp;
  auto seen = [&](int i) { return search_.stamp[size_t(i)] == stamp; };
  auto costOf = [&](int i) { return seen(i) ? search_.cost[size_t(i)] : std::numeric_limits<int>::max(); };
  auto closed = [&](int i) { return seen(i) && search_.closed[size_t(i)]; };

  struct Entry {
    int estimate;
    int cost;        // among equal estimates the one farthest along goes first: on open ground
    uint32_t order;  // that opens far fewer cells; then insertion, so ties go the same way
    int index;
    bool operator>(const Entry& o) const {
      if (estimate != o.estimate) return estimate > o.estimate;
      if (cost != o.cost) return cost < o.cost;
      return order > o.order;
    }
  };
  std::vector<Entry> open;
  uint32_t inserted = 0;
  auto reach = [&](int index, int cost, int from, Cell cell) {
    search_.stamp[size_t(index)] = stamp;
    search_.cost[size_t(index)] = cost;
    search_.cameFrom[size_t(index)] = from;
    search_.closed[size_t(index)] = 0;
    open.push_back({cost + Octile(goal.x - cell.x, goal.y - cell.y), cost, inserted++, index});
    std::push_heap(open.begin(), open.end(), std::greater<>());
  };
  auto walkable = [&](Cell c) { return region.Contains(c) && !BlockedCell(c); };

  reach(region.Index(start), 0, -1, start);
  int closest = region.Index(start);  // to the goal, for a goal that cannot be reached
  int closestEstimate = Octile(goal.x - start.x, goal.y - start.y);
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), std::greater<>());
    const int index = open.back().index;
    open.pop_back();
    if (closed(index)) continue;
    search_.closed[size_t(index)] = 1;
    const Cell cell = region.At(index);
    const int toGoal = Octile(goal.x - cell.x, goal.y - cell.y);
    if (toGoal < closestEstimate) {
      closest = index;
      closestEstimate = toGoal;
    }
    if (cell == goal) break;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const Cell next{cell.x + dx, cell.y + dy};
        if (!walkable(next)) continue;
        const bool diagonal = dx != 0 && dy != 0;
        if (diagonal && (!walkable({cell.x + dx, cell.y}) || !walkable({cell.x, cell.y + dy}))) continue;
        const int nextIndex = region.Index(next);
        const int nextCost = search_.cost[size_t(index)] + (diagonal ? kDiagonal : kStraight);
        if (nextCost < costOf(nextIndex)) reach(nextIndex, nextCost, index, next);
      }
  }
  std::vector<Cell> cells;
  for (int i = closest; i >= 0; i = search_.cameFrom[size_t(i)]) cells.push_back(region.At(i));
  std::reverse(cells.begin(), cells.end());
  return cells;
}

std::vector<Vec2> NavGrid::Pull(Vec2 from, const std::vector<Cell>& cells, Vec2 end) const {
  std::vector<Vec2> points;
  for (size_t i = 1; i + 1 < cells.size(); ++i) points.push_back(CenterOf(cells[i]));
  points.push_back(end);
  std::vector<Vec2> corners{from};
  // From each corner, go on as far along the cells as the straight line stays open.
  for (size_t i = 0; i < points.size(); ++i) {
    if (i + 1 < points.size() && LineIsOpen(corners.back(), points[i + 1])) continue;
    corners.push_back(points[i]);
  }
  return corners;
}

std::vector<Vec2> NavGrid::FindPath(Vec2 from, Vec2 to) const {
  Region region{CellOf(from), CellOf(from)};
  region.Include(CellOf(to));
  if (width_ > 0) {
    region.Include(first_);
    region.Include({first_.x + width_ - 1, first_.y + height_ - 1});
  }
  region.first = {region.first.x - kSearchMargin, region.first.y - kSearchMargin};
  region.last = {region.last.x + kSearchMargin, region.last.y + kSearchMargin};

  std::vector<Vec2> lead{from};
  Cell start = CellOf(from);
  if (BlockedCell(start)) {
    start = NearestOpen(start, region);
    lead.push_back(CenterOf(start));
  }
  Cell goal = CellOf(to);
  Vec2 end = to;
  if (BlockedCell(goal)) {
    goal = NearestOpen(goal, region);
    end = CenterOf(goal);
  }
  if (LineIsOpen(lead.back(), end)) {
    lead.push_back(end);
    return lead;
  }
  if (region.cells() > kMaxSearchCells) return lead;
  std::vector<Cell> cells = Search(start, goal, region);
  if (!(cells.back() == goal)) end = CenterOf(cells.back());
  std::vector<Vec2> pulled = Pull(lead.back(), cells, end);
  lead.insert(lead.end(), pulled.begin() + 1, pulled.end());
  return lead;
}

}  // namespace qf
