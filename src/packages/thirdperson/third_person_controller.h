#pragma once
// Moves a character by the on-screen joystick, relative to where the main camera looks: up on
// the stick walks away from the camera. The character turns toward its way at `turnSpeed`
// degrees a second and its Animator float "Speed" follows the stick's deflection (0..1).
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

  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void SetAnimatorSpeed(float speed);

  qf::Rigidbody* body_ = nullptr;
  qf::Animator* animator_ = nullptr;
};
