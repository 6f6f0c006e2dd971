#include "packages/thirdperson/third_person_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/time/clock.h"

using qf::Vec2;
using qf::Vec3;

namespace {

// The yaw, in degrees, that faces along a ground direction (+z is yaw 0, +x is yaw 90). Read
// from the forward vector, as Euler angles fold a yaw past 90 degrees into pitch and roll.
float YawOf(const Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

float CameraYaw() {
  qf::Camera* camera = qf::Camera::main();
  if (!camera) camera = qf::Camera::current();
  return camera ? YawOf(camera->transform().forward()) : 0.0f;
}

float TurnToward(float fromDegrees, float toDegrees, float maxStep) {
  float delta = std::remainder(toDegrees - fromDegrees, 360.0f);
  return fromDegrees + std::clamp(delta, -maxStep, maxStep);
}

// The way on the ground (unit length, or zero) that the stick asks for, seen from a camera
// turned `cameraYawDegrees` about the vertical.
Vec3 MoveDirection(Vec2 stick, float cameraYawDegrees) {
  if (glm::length(stick) < 1e-4f) return Vec3(0.0f);
  float yaw = glm::radians(cameraYawDegrees);
  Vec3 forward(std::sin(yaw), 0, std::cos(yaw));
  Vec3 right(std::cos(yaw), 0, -std::sin(yaw));
  return glm::normalize(forward * stick.y + right * stick.x);
}

Vec3 Heading(float yawDegrees) {
  float yaw = glm::radians(yawDegrees);
  return {std::sin(yaw), 0, std::cos(yaw)};
}

}  // namespace

void ThirdPersonController::Awake() {
  body_ = GetComponent<qf::Rigidbody>();
  animator_ = GetComponent<qf::Animator>();
}

void ThirdPersonController::OnDisable() {
  if (body_ && !body_->isKinematic) body_->setVelocity({0, body_->velocity().y, 0});
  SetAnimatorSpeed(0);
}

void ThirdPersonController::FixedUpdate() {
  // A kinematic body is held by the game (a strike, a block): the stick does not move it.
  if (!body_ || body_->isKinematic) {
    turning_ = false;
    return SetAnimatorSpeed(0);
  }
  Vec2 stick = qf::Input::axis();
  float deflection = std::min(glm::length(stick), 1.0f);
  if (deflection > 0) {
    wantedYaw_ = YawOf(MoveDirection(stick, CameraYaw()));
    turning_ = true;
    heldFor_ += qf::Time::fixedDeltaTime();
  } else {
    heldFor_ = 0;
  }
  if (turning_) {
    float yaw = YawOf(transform().forward());
    float turned = TurnToward(yaw, wantedYaw_, turnSpeed * qf::Time::fixedDeltaTime());
    transform().setRotation(glm::angleAxis(glm::radians(turned), Vec3(0, 1, 0)));
    turning_ = deflection > 0 || std::abs(std::remainder(wantedYaw_ - turned, 360.0f)) > 0.5f;
  }
  // The first moment of a deflection only turns, so a tap faces the fighter the way it asks.
  float walking = heldFor_ > pivotTime ? deflection : 0.0f;
  Vec3 velocity = Heading(wantedYaw_) * (moveSpeed * walking);
  body_->setVelocity({velocity.x, body_->velocity().y, velocity.z});
  SetAnimatorSpeed(walking);
}

void ThirdPersonController::SetAnimatorSpeed(float speed) {
  if (animator_) animator_->SetFloat("Speed", speed);
}

QF_REGISTER_TYPE(ThirdPersonController) {
  type.field("moveSpeed", &ThirdPersonController::moveSpeed);
  type.field("turnSpeed", &ThirdPersonController::turnSpeed);
  type.field("pivotTime", &ThirdPersonController::pivotTime);
  type.need("", qf::needs::Beside<qf::Rigidbody>("it moves the body"));
}
