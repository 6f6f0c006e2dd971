#pragma once
// The arena as a list of lit solids: every live MeshShape, Figure and WorldBar turned into unit
// boxes and spheres with their world matrices. Built on the CPU each frame, so the window's 3D
// pass only uploads and draws, and tests can read what would be drawn.
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/figure_pose.h"

namespace qf {
class Animator;
}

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

// The hands and feet, in the order of FigureJoints: the ends a figure's bones ride on.
enum class FigureEnd { RightHand, LeftHand, RightFoot, LeftFoot };
// The hips and the torso of a posed figure: what its limbs hang from.
struct FigureTrunk {
  glm::mat4 pelvis, torso;
};
FigureTrunk PoseTrunk(const Figure& figure, const FigurePose& pose, const glm::mat4& root);
// One hand or foot, posing only the limb it ends: the joint AddFigure answers, to the bit.
glm::mat4 PoseEnd(const FigureTrunk& trunk, const FigurePose& pose, FigureEnd end);

// All a figure's pose is made of: the state its Animator plays and how far into it, and during
// a cross-fade the state it fades from and the fade's weight. Equal readings, equal poses.
struct PoseReading {
  std::string_view state = "Idle";  // without an Animator the figure breathes at rest
  float phase = 0;
  bool fading = false;
  std::string_view from;
  float fromPhase = 0;
  float weight = 1;
};
PoseReading ReadPose(const Animator* animator);
FigurePose PoseOf(const PoseReading& reading);
// The pose of the figure's Animator now (idle without one).
FigurePose CurrentPose(const Figure& figure);

enum class Axis { X, Y, Z };
// `m` turned `degrees` (finite) about its own x, y or z: glm::rotate's result to the bit, the
// signs of its zeros included, without normalising the axis or multiplying through its ones and
// zeros.
glm::mat4 Turn(const glm::mat4& m, float degrees, Axis axis);

// Everything live in the world, bars turned to face `eye`; not the figures sitting for a
// portrait.
std::vector<Solid> CollectScene(Vec3 eye);

}  // namespace qf::render
