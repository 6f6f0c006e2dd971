// The 3D pass's meshes as the renderer places them: every triangle faces out (the pass culls
// back faces, so one turned inwards is a hole), and every vertex lies on the surface of the
// solid it draws: the box with its rounded edges, the capsule, the ellipsoid.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/solid_meshes.h"

namespace {

using qf::Vec3;
using qf::render::MeshData;

struct Case {
  const char* name;
  MeshData mesh;
  Vec3 size;
  float rounding;
  // How far a point is outside the solid's surface (0 on it), in the solid's own frame.
  std::function<float(Vec3)> outside;
};

// A box of half extents `half` with edges rounded by `radius`.
float RoundedBoxDistance(Vec3 p, Vec3 half, float radius) {
  Vec3 q = glm::abs(p) - (half - radius);
  return glm::length(glm::max(q, Vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - radius;
}

std::vector<Case> Cases() {
  auto roundedBox = [](Vec3 size, float radius) {
    return [=](Vec3 p) { return RoundedBoxDistance(p, size / 2.0f, radius); };
  };
  auto ellipsoid = [](Vec3 size) { return [=](Vec3 p) { return (glm::length(p / (size / 2.0f)) - 1) * size.x / 2; }; };
  return {
      {"cube", qf::render::CubeMesh(), {2, 1, 0.5f}, 0, roundedBox({2, 1, 0.5f}, 0)},
      {"rounded box", qf::render::RoundedBoxMesh(2), {0.4f, 0.6f, 0.25f}, 0.1f, roundedBox({0.4f, 0.6f, 0.25f}, 0.1f)},
      {"coarse rounded box", qf::render::RoundedBoxMesh(1), {0.4f, 0.6f, 0.25f}, 0.1f, roundedBox({0.4f, 0.6f, 0.25f}, 0.1f)},
      {"rounded box as capsule", qf::render::RoundedBoxMesh(2), {0.1f, 0.4f, 0.1f}, 1, roundedBox({0.1f, 0.4f, 0.1f}, 0.05f)},
      {"capsule", qf::render::CapsuleMesh(12, 3), {0.1f, 0.4f, 0.1f}, 0.05f, roundedBox({0.1f, 0.4f, 0.1f}, 0.05f)},
      {"coarse capsule", qf::render::CapsuleMesh(6, 2), {0.2f, 0.9f, 0.2f}, 0.1f, roundedBox({0.2f, 0.9f, 0.2f}, 0.1f)},
      {"sphere", qf::render::SphereMesh(2), {0.3f, 0.3f, 0.3f}, 0, ellipsoid({0.3f, 0.3f, 0.3f})},
      {"ellipsoid", qf::render::SphereMesh(1), {0.9f, 0.05f, 0.9f}, 0, ellipsoid({0.9f, 0.05f, 0.9f})},
  };
}

TEST(SolidMeshes, TrianglesFaceOutAndVerticesLieOnTheSolid) {
  // Turned and moved, so a mistake in the placement's axes shows as well.
  const Vec3 centre(3, 1, -2);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    glm::mat4 frame = glm::rotate(glm::translate(glm::mat4(1.0f), centre), 0.7f, Vec3(0.3f, 1, 0.2f));
    qf::render::Placement at = qf::render::PlacementFor(glm::scale(frame, c.size), c.rounding);
    std::vector<Vec3> points;
    for (size_t i = 0; i < c.mesh.vertices.size(); i += 6) {
      const float* v = &c.mesh.vertices[i];
      points.push_back(at.origin + at.toCorner * Vec3(v[0], v[1], v[2]) + at.toOffset * Vec3(v[3], v[4], v[5]));
      Vec3 local = Vec3(glm::inverse(frame) * glm::vec4(points.back(), 1));
      ASSERT_NEAR(c.outside(local), 0, 0.01f * c.size.x) << "vertex " << i / 6;
    }
    ASSERT_FALSE(c.mesh.indices.empty());
    int facing = 0;
    for (size_t t = 0; t < c.mesh.indices.size(); t += 3) {
      Vec3 a = points[c.mesh.indices[t]], b = points[c.mesh.indices[t + 1]], d = points[c.mesh.indices[t + 2]];
      Vec3 normal = glm::cross(b - a, d - a);
      if (glm::length(normal) < 1e-9f) continue;  // a flat face's bevel with nothing to round
      EXPECT_GT(glm::dot(normal, (a + b + d) / 3.0f - centre), 0) << "triangle " << t / 3;
      ++facing;
    }
    EXPECT_GT(facing, 0);
  }
}

}  // namespace
