#include "engine/render/fill_geometry.h"

#include <algorithm>
#include <cmath>

namespace qf::render {
namespace {

using Method = ui::Image::FillMethod;

std::vector<Vec2> Quad(Vec2 min, Vec2 max) {
  return {min, {max.x, min.y}, max, min, max, {min.x, max.y}};
}

// Where a ray from `centre` at `degrees` leaves the unit square.
Vec2 Exit(Vec2 centre, float degrees) {
  Vec2 d(std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)));
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - centre.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -centre.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - centre.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -centre.y / d.y);
  return centre + d * t;
}

// A clockwise wedge from `startDegrees` over `sweepDegrees`, cut to the square: a fan from the
// centre through the exit points at both ends and the square's corners in between.
std::vector<Vec2> Wedge(Vec2 centre, float startDegrees, float sweepDegrees) {
  struct Rim {
    float along;  // degrees swept from the start
    Vec2 point;
  };
  std::vector<Rim> rim = {{0, Exit(centre, startDegrees)}, {sweepDegrees, Exit(centre, startDegrees - sweepDegrees)}};
  for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
    Vec2 to = corner - centre;
    if (glm::length(to) < 1e-6f) continue;
    float degrees = glm::degrees(std::atan2(to.y, to.x));
    float along = std::fmod(startDegrees - degrees + 720.0f, 360.0f);
    if (along > 1e-4f && along < sweepDegrees - 1e-4f) rim.push_back({along, corner});
  }
  std::sort(rim.begin(), rim.end(), [](const Rim& a, const Rim& b) { return a.along < b.along; });
  std::vector<Vec2> triangles;
  for (size_t i = 0; i + 1 < rim.size(); ++i) triangles.insert(triangles.end(), {centre, rim[i].point, rim[i + 1].point});
  return triangles;
}

}  // namespace

std::vector<Vec2> FillTriangles(Method method, float amount) {
  if (!(amount > 0)) return {};
  amount = std::min(amount, 1.0f);
  switch (method) {
    case Method::Horizontal: return Quad({0, 0}, {amount, 1});
    case Method::Vertical: return Quad({0, 0}, {1, amount});
    case Method::Radial90: return Wedge({0, 0}, 90, 90 * amount);
    case Method::Radial180: return Wedge({0.5f, 0}, 180, 180 * amount);
    case Method::Radial360: break;
  }
  return Wedge({0.5f, 0.5f}, 270, 360 * amount);
}

}  // namespace qf::render
