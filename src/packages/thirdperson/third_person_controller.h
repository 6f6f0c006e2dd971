#pragma once
// Moves a character by the on-screen joystick, relative to where the main camera looks: up on
// the stick walks away from the camera. The character turns toward its way at `turnSpeed`
// degrees a second and its Animator float "Speed" follows the stick's deflection (0..1). For the
// first `pivotTime` seconds of a deflection it only turns, and a turn asked for goes on to its
// end after the stick is let go: a tap turns the character on the spot.
// Disabling the component stops the character where it stands.
#include "engine/core/component.h"

namespace qf {
class Animator;
class Rigidbody;
}  // namespace qf

class ThirdPersonController : public qf::Component {
 public:
  float moveSpeed = 4.0f;    // metres a second at full deflection
  float turnSpeed = 720.0f;  // degrees a second
  float pivotTime = 0.0f;    // seconds a deflection turns before it walks; 0 walks at once

  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void SetAnimatorSpeed(float speed);

  qf::Rigidbody* body_ = nullptr;
  qf::Animator* animator_ = nullptr;
  float wantedYaw_ = 0;   // the way last asked for
  float heldFor_ = 0;     // how long the stick has been deflected
  bool turning_ = false;  // still turning toward wantedYaw_
};
