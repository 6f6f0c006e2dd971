#include "packages/followcam/follow_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

using qf::Vec3;

namespace {

// The yaw, in degrees, of a forward vector (+z is 0, +x is 90); Euler angles would fold a yaw
// past 90 degrees into pitch and roll.
float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

Vec3 Heading(float yawDegrees) {
  float yaw = glm::radians(yawDegrees);
  return {std::sin(yaw), 0, std::cos(yaw)};
}

// The share of the remaining way covered this frame; a rate of 0 or less closes it at once.
float Ease(float rate) { return rate > 0 ? std::min(1.0f, rate * qf::Time::deltaTime()) : 1.0f; }

float LerpAngle(float from, float to, float t) { return from + std::remainder(to - from, 360.0f) * t; }

}  // namespace

void FollowCamera::LateUpdate() {
  if (!target) return;
  const qf::Transform& followed = target->transform;
  Vec3 at = followed.position();
  float wantedYaw = YawOf(followed.forward());
  float wantedHeight = at.y + height;
  if (!placed_) {
    yaw_ = wantedYaw;
    cameraHeight_ = wantedHeight;
  } else {
    yaw_ = LerpAngle(yaw_, wantedYaw, Ease(rotationDamping));
    cameraHeight_ = glm::mix(cameraHeight_, wantedHeight, Ease(heightDamping));
  }
  Vec3 wanted = at - Heading(yaw_) * distance;
  wanted.y = cameraHeight_;
  transform().setPosition(placed_ ? glm::mix(transform().position(), wanted, Ease(smoothing)) : wanted);
  placed_ = true;
  transform().LookAt(at);
}

QF_REGISTER_TYPE(FollowCamera) {
  type.field("target", &FollowCamera::target);
  type.field("distance", &FollowCamera::distance);
  type.field("height", &FollowCamera::height);
  type.field("smoothing", &FollowCamera::smoothing);
  type.field("heightDamping", &FollowCamera::heightDamping);
  type.field("rotationDamping", &FollowCamera::rotationDamping);
}
