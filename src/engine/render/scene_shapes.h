#pragma once
// What the 3D view draws. An object is seen through one of these components:
// - MeshShape: a box, sphere or capsule of one colour (ground, buildings, fence, props).
// - Figure: an articulated character (torso, head, arms, legs) posed from the Animator on its
//   object by the state playing and how far into it the animator is.
// - FigureBone: keeps its object on a joint (a hand, a foot) of the figure above it, every
//   frame, so strike volumes and held weapons follow the punch or the kick. The figure is posed
//   once for all its bones, joints only, no parts (Figure::jointsNow).
// - WorldBar: a bar floating in the arena (health over a character), filled by the Image on its
//   object and turned to face the camera.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/scene_geometry.h"

namespace qf::render {

class MeshShape : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule };
  Kind shape = Kind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};  // the box's edges; a sphere's or capsule's extent on each axis
  Vec4 color{0.7f, 0.7f, 0.7f, 1.0f};

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<MeshShape*>& live();
};

class Figure final : public Component {
 public:
  Vec4 bodyColor{0.2f, 0.35f, 0.8f, 1.0f};
  Vec4 legColor{0.15f, 0.15f, 0.2f, 1.0f};
  Vec4 skinColor{0.85f, 0.66f, 0.5f, 1.0f};
  float height = 1.0f;  // a scale on the 1.8 m figure

  // Lights the figure up white for a moment of game time, fading out: a blow landing on it.
  static constexpr float kFlashSeconds = 0.18f;
  void Flash();
  struct Colors {
    Vec4 bodyColor, legColor, skinColor;
  };
  Colors colorsNow() const;  // as drawn this frame, the flash included

  // Its joints as its Animator poses it now, in world space. Built again only when the pose,
  // the figure's place or its height changed since the last call, so its bones, which all ask
  // in the same frame, pose it once between them.
  const FigureJoints& jointsNow() const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<Figure*>& live();

 private:
  bool flashed_ = false;
  double flashedAt_ = 0;
  struct Posed {
    FigurePose pose;
    glm::mat4 root;
    float height;
    FigureJoints joints;
  };
  mutable std::optional<Posed> posed_;
};

class FigureBone : public Component {
 public:
  enum class Joint { RightHand, LeftHand, RightFoot, LeftFoot };
  Joint bone = Joint::RightHand;

  void Update() override;
};

class WorldBar : public Component {
 public:
  Vec2 size{0.8f, 0.09f};
  Vec4 fillColor{0.2f, 0.85f, 0.3f, 1.0f};
  Vec4 backColor{0.1f, 0.1f, 0.1f, 0.9f};

  void OnEnable() override;
  void OnDisable() override;
  float fill() const;  // the Image's fill amount on this object, 1 without one
  static const std::vector<WorldBar*>& live();
};

}  // namespace qf::render
