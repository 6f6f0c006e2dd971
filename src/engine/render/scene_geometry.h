#pragma once
// The arena as a list of lit solids: every live MeshShape, Figure and WorldBar turned into unit
// boxes and spheres with their world matrices. Built on the CPU each frame, so the window's 3D
// pass only uploads and draws, and tests can read what would be drawn.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/figure_pose.h"

namespace qf::render {

class Figure;

struct Solid {
  enum class Mesh { Cube, Sphere, RoundedBox };  // all of unit size, centred on the origin
  Mesh mesh = Mesh::Cube;
  glm::mat4 model{1.0f};
  Vec4 color{1.0f};
  // A RoundedBox's edge radius in world metres; from half its thinnest side up it is a capsule.
  float rounding = 0;
  bool castsShadow = true;
};

// The named joints of a posed figure, in the figure object's space before its world matrix.
struct FigureJoints {
  glm::mat4 rightHand{1.0f};
  glm::mat4 leftHand{1.0f};
  glm::mat4 rightFoot{1.0f};
  glm::mat4 leftFoot{1.0f};
  glm::mat4 head{1.0f};
};

// Appends the figure's parts, posed by `pose`, in the space of `root`; answers its joints there.
FigureJoints AddFigure(const Figure& figure, const FigurePose& pose, const glm::mat4& root, std::vector<Solid>& out);
// The same joints without the parts: what the bones ask for every frame.
FigureJoints PoseJoints(const Figure& figure, const FigurePose& pose, const glm::mat4& root);
// The pose of the figure's Animator now (idle without one).
FigurePose CurrentPose(const Figure& figure);

// Everything live in the world, bars turned to face `eye`; not the figures sitting for a
// portrait.
std::vector<Solid> CollectScene(Vec3 eye);

}  // namespace qf::render
