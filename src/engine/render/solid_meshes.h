#pragma once
// The meshes the 3D pass draws every solid with, generated once. Each vertex carries a corner
// and an offset: the vertex shader places it at the corner of the solid's box pulled in by the
// solid's rounding radius, plus the offset (a unit direction) times that radius. With no
// rounding a vertex sits on its corner, so one vertex layout serves the sharp box, the sphere
// and the box with rounded edges, which becomes a capsule when the radius reaches half its
// thinnest side. Triangles wind counter-clockwise seen from outside (a right-handed view).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace qf::render {

struct MeshData {
  std::vector<float> vertices;  // per vertex: corner xyz, offset xyz
  std::vector<uint16_t> indices;
};

// Where a solid's vertices land: a vertex at origin + toCorner * corner + toOffset * offset,
// facing normalize(toNormal * offset), for a solid of `model` (no shear) rounded by `rounding`
// world metres (clamped to half its thinnest side).
struct Placement {
  glm::mat3 toCorner{1.0f}, toOffset{1.0f}, toNormal{1.0f};
  Vec3 origin{0.0f};
};
Placement PlacementFor(const glm::mat4& model, float rounding);

// A unit cube centred on the origin, flat faces.
MeshData CubeMesh();
// A box of unit size whose edges and corners round off by the solid's rounding; `steps`
// facets a quarter circle.
MeshData RoundedBoxMesh(int steps);
// A sphere of unit diameter (an ellipsoid under a solid's unequal scale).
MeshData SphereMesh(int steps);
// The same rounded box where it is a capsule along y (equal x and z, rounded by half of them),
// with fewer triangles: `sides` round its waist, `rings` from the waist to each tip.
MeshData CapsuleMesh(int sides, int rings);

}  // namespace qf::render
