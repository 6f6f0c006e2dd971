#pragma once
// A camera: where the 3D scene is seen from. The 3D pass draws through current(), the enabled
// camera of an active object with the highest depth (the first to go live on a tie); main() is
// the first live one tagged "MainCamera", which gameplay code steers by.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  // Narrow (portrait) windows widen the vertical angle so the horizontal one stays at least
  // this; 0 keeps fieldOfView at every shape.
  float minHorizontalFieldOfView = 0.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float depth = 0.0f;

  // The vertical angle, in degrees, drawn in a view of this width over height.
  float VerticalFieldOfView(float aspect) const;

  void OnEnable() override;
  void OnDisable() override;

  static Camera* current();
  static Camera* main();
};

}  // namespace qf
