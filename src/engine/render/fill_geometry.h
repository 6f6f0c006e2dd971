#pragma once
// The part of an image that its fill amount shows, as triangles. Worked out on the unit square,
// (0,0) bottom-left to (1,1) top-right, so the same points serve as texture coordinates; the
// caller stretches them over the image's rectangle. Radial fills run clockwise by angle, as
// Unity's do: Radial90 around the bottom-left corner from the left edge, Radial180 around the
// bottom edge's middle from the left, Radial360 around the centre from straight down.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphics.h"

namespace qf::render {

// Three points a triangle; nothing for an amount of 0 or below, the whole square from 1 up.
std::vector<Vec2> FillTriangles(ui::Image::FillMethod method, float amount);

}  // namespace qf::render
