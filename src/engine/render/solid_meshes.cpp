#include "engine/render/solid_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/math.h"

namespace qf::render {
namespace {

// A point across a cube face, -1 to 1, and which half of the box's core it belongs to.
struct Sample {
  float along;
  float side;
};

enum class Shape { Box, Rounded, Sphere };

// One vertex for each point the faces share: neighbouring faces' grids meet along their edges
// with the same corner and offset, and each vertex costs its placing and the driver's work.
MeshData Welded(const MeshData& mesh) {
  MeshData welded;
  std::map<std::array<float, 6>, uint16_t> seen;
  std::vector<uint16_t> renamed;
  for (size_t i = 0; i < mesh.vertices.size(); i += 6) {
    std::array<float, 6> v;
    // Rounded, so the same point computed on two faces is one.
    for (int k = 0; k < 6; ++k) v[size_t(k)] = std::round(mesh.vertices[i + size_t(k)] * 1e5f) / 1e5f;
    auto [at, added] = seen.try_emplace(v, uint16_t(welded.vertices.size() / 6));
    if (added) welded.vertices.insert(welded.vertices.end(), &mesh.vertices[i], &mesh.vertices[i] + 6);
    renamed.push_back(at->second);
  }
  for (uint16_t index : mesh.indices) welded.indices.push_back(renamed[index]);
  return welded;
}

// Six faces of a cube, each a grid over `samples` in both directions. A vertex's corner is the
// core's corner on its side of each axis and its offset the face's outward axis (Box), or the
// offset is the grid point pushed out onto the unit sphere (Rounded), or both are (Sphere).
MeshData CubeSphere(const std::vector<Sample>& samples, Shape shape) {
  constexpr float kQuarterPi = 0.78539816f;
  MeshData mesh;
  const int n = int(samples.size());
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const auto first = uint16_t(mesh.vertices.size() / 6);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          Vec3 onCube(0.0f), corner(0.0f);
          onCube[axis] = sign;
          onCube[u] = std::tan(samples[i].along * kQuarterPi);  // even angles round the arc
          onCube[v] = std::tan(samples[j].along * kQuarterPi);
          corner[axis] = 0.5f * sign;
          corner[u] = 0.5f * samples[i].side;
          corner[v] = 0.5f * samples[j].side;
          Vec3 offset = shape == Shape::Box ? Vec3(0.0f) : glm::normalize(onCube);
          if (shape == Shape::Box) offset[axis] = sign;
          if (shape == Shape::Sphere) corner = offset * 0.5f;
          mesh.vertices.insert(mesh.vertices.end(), {corner.x, corner.y, corner.z, offset.x, offset.y, offset.z});
        }
      for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
          auto at = [&](int di, int dj) { return uint16_t(first + (i + di) * n + j + dj); };
          // u cross v is the face's outward axis on the positive side: there the grid winds
          // counter-clockwise as it stands; the negative side turns it round.
          if (sign > 0) mesh.indices.insert(mesh.indices.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)});
          else mesh.indices.insert(mesh.indices.end(), {at(0, 0), at(1, 1), at(1, 0), at(0, 0), at(0, 1), at(1, 1)});
        }
    }
  return shape == Shape::Box ? mesh : Welded(mesh);  // a box's faces keep their own normals
}

}  // namespace

Placement PlacementFor(const glm::mat4& model, float rounding) {
  glm::mat3 axes(model);
  Vec3 scale = glm::max(Vec3(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])), Vec3(1e-6f));
  float radius = std::min(rounding, 0.5f * std::min({scale.x, scale.y, scale.z}));
  Vec3 inset = radius / scale;  // the radius in the unit shape's measure, per axis
  auto along = [&axes](Vec3 factors) {
    return glm::mat3(axes[0] * factors.x, axes[1] * factors.y, axes[2] * factors.z);
  };
  // A rounded part's offset is a direction in the world's metres; a sharp box's or a sphere's is
  // a surface normal of the unit shape, which an unequal scale tilts.
  return {along(1.0f - 2.0f * inset), along(inset), along(1.0f / (radius > 0 ? scale : scale * scale)), Vec3(model[3])};
}

MeshData CubeMesh() { return CubeSphere({{-1, -1}, {1, 1}}, Shape::Box); }

MeshData RoundedBoxMesh(int steps) {
  // Each half of a face runs from the edge's arc to the face's middle; the two middles sit at
  // the same point with the core's opposite corners, so the quad between them is the flat face.
  std::vector<Sample> samples;
  for (int k = 0; k <= steps; ++k) samples.push_back({-1 + float(k) / float(steps), -1});
  for (int k = 0; k <= steps; ++k) samples.push_back({float(k) / float(steps), 1});
  return CubeSphere(samples, Shape::Rounded);
}

MeshData SphereMesh(int steps) {
  std::vector<Sample> samples;
  for (int k = 0; k <= 2 * steps; ++k) samples.push_back({-1 + float(k) / float(steps), 0});
  return CubeSphere(samples, Shape::Sphere);
}

MeshData CapsuleMesh(int sides, int rings) {
  constexpr float kPi = 3.14159265f;
  MeshData mesh;
  auto add = [&](float end, Vec3 offset) {
    mesh.vertices.insert(mesh.vertices.end(), {0, 0.5f * end, 0, offset.x, offset.y, offset.z});
    return uint16_t(mesh.vertices.size() / 6 - 1);
  };
  // Per end: its rings from the waist up, each `sides` vertices, then the tip.
  auto end = [&](float sign) {
    std::vector<uint16_t> ids;
    for (int ring = 0; ring < rings; ++ring) {
      float up = 0.5f * kPi * float(ring) / float(rings);
      for (int side = 0; side < sides; ++side) {
        float round = 2 * kPi * float(side) / float(sides);
        ids.push_back(add(sign, {std::cos(up) * std::cos(round), sign * std::sin(up), std::cos(up) * std::sin(round)}));
      }
    }
    ids.push_back(add(sign, {0, sign, 0}));
    return ids;
  };
  std::vector<uint16_t> top = end(1), bottom = end(-1);
  // Triangles as they come, then each turned to face out (its normal along its corners' offsets).
  auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); };
  auto quad = [&](uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  };
  for (int side = 0; side < sides; ++side) {
    int next = (side + 1) % sides;
    quad(bottom[side], bottom[next], top[next], top[side]);
    for (const auto* cap : {&top, &bottom}) {
      const auto& ids = *cap;
      for (int ring = 0; ring + 1 < rings; ++ring)
        quad(ids[ring * sides + side], ids[ring * sides + next], ids[(ring + 1) * sides + next], ids[(ring + 1) * sides + side]);
      triangle(ids[(rings - 1) * sides + side], ids[(rings - 1) * sides + next], ids.back());
    }
  }
  auto shape = [&](uint16_t i) {  // a capsule of radius 0.25 round a core half a unit long
    const float* v = &mesh.vertices[size_t(i) * 6];
    return Vec3(v[0], v[1], v[2]) + 0.25f * Vec3(v[3], v[4], v[5]);
  };
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    uint16_t* tri = &mesh.indices[t];
    Vec3 a = shape(tri[0]), b = shape(tri[1]), c = shape(tri[2]);
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(tri[1], tri[2]);
  }
  return mesh;
}

}  // namespace qf::render
