#pragma once
// A cursor picture in place of the system cursor, drawn by the immediate-mode GUI at the pointer
// and turned toward the way the pointer moves: the heading blends toward the movement direction
// (`smoothness` 0 turns at once, near 1 slowly) and turns at most 10 degrees a GUI pass.
//
// Positions are GUI coordinates: pixels from the top-left corner, y down.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gui/gui.h"

class RotatingCursor : public qf::Component {
 public:
  static constexpr float kMaxTurnDegrees = 10;

  std::string cursorTexture;  // by name
  float textureAngle = 0;     // the picture's own turn, degrees
  float scale = 1;
  qf::Vec2 pixelsHotSpot{0.0f};  // from the picture's top-left corner
  float smoothness = 0.8f;
  qf::Vec2 pos{0.0f};
  qf::gui::Rect rect;
  float angle = 0;  // heading, degrees
  qf::Vec2 prev_position{0.0f};

  void OnEnable() override;
  void Start() override;
  void OnGUI() override;
  void OnDisable() override;

  void updateTexture();

  // Unity's angle helpers: an interpolation and a capped step, each the shorter way round.
  static float LerpAngle(float from, float to, float t);
  static float MoveTowardsAngle(float from, float to, float maxDelta);

 private:
  static qf::Vec2 PointerInGui();
  qf::Vec2 PictureSize() const;
};
