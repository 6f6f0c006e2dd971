#pragma once
// What the 3D view draws. An object is seen through one of these components:
// - MeshShape: a box, sphere or capsule of one colour (ground, buildings, fence, props).
// - Figure: an articulated character (torso, head, arms, legs) posed from the Animator on its
//   object by the state playing and how far into it the animator is.
// - FigureBone: keeps its object on a joint (a hand, a foot) of the figure above it, every
//   frame, so strike volumes and held weapons follow the punch or the kick. The figure is posed
//   once for all its bones, the limbs they ride only, no parts (Figure::endNow).
// - WorldBar: a bar floating in the arena (health over a character), filled by the Image on its
//   object and turned to face the camera.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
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

  // Where a hand or foot is now, in world space, as its Animator poses it: what its bones ask
  // for. The animator is read on each call; the pose is made again only when the reading
  // changed, the trunk only when the pose, the figure's place or its height changed, and each
  // end once after that, so the bones of a frame pose the figure once between them, and only
  // the limbs they ride.
  struct Placement {
    Vec3 position;
    Quat rotation;
  };
  const Placement& endNow(FigureEnd end) const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<Figure*>& live();

 private:
  const Animator* animator() const;

  bool flashed_ = false;
  double flashedAt_ = 0;
  // The last reading of the animator, its names copied: a reading's names are the controller's.
  struct KeptReading {
    bool kept = false;
    std::string state, from;
    float phase = 0, fromPhase = 0, weight = 1;
    bool fading = false;

    bool Is(const PoseReading& now) const;
    void Keep(const PoseReading& now);
  };
  struct Posed {
    KeptReading reading;
    FigurePose pose;
    glm::mat4 root{0.0f};
    float height = 0;
    bool trunkPosed = false;
    FigureTrunk trunk;
    uint8_t placed = 0;  // a bit for each end placed from the trunk
    Placement ends[4];
  };
  mutable Posed posed_;
  mutable Ref<const Animator> animator_;
};

class FigureBone : public Component {
 public:
  using Joint = FigureEnd;
  Joint bone = Joint::RightHand;

  void Update() override;

 private:
  const Figure* figure();
  Ref<const Figure> figure_;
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
