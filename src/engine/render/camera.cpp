/*
 * Keeps a list of enabled cameras, from which the current and main ones are picked, and widens the
 * vertical field of view on narrow screens.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace qf {

namespace {

// Cameras enabled in active objects, in the order they went live.
std::vector<Camera*>& LiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

float Camera::VerticalFieldOfView(float aspect) const {
  if (minHorizontalFieldOfView <= 0 || aspect <= 0) return fieldOfView;
  // With a minimum of 90 degrees and aspect 0.5, tan(45) / 0.5 = 2, giving about 126.9 degrees; at
  // aspect 2 it is about 53.1, so a `fieldOfView` of 60 stands.
  float fitWidth = glm::degrees(2 * std::atan(std::tan(glm::radians(minHorizontalFieldOfView) / 2) / aspect));
  return std::max(fieldOfView, fitWidth);
}

void Camera::OnEnable() { LiveCameras().push_back(this); }

void Camera::OnDisable() { std::erase(LiveCameras(), this); }

Camera* Camera::current() {
  Camera* best = nullptr;
  // The strict comparison leaves equal depths to the camera that went live first.
  for (Camera* camera : LiveCameras())
    if (!best || camera->depth > best->depth) best = camera;
  return best;
}

Camera* Camera::main() {
  // Depth plays no part here: the earliest live camera with the tag wins.
  for (Camera* camera : LiveCameras())
    if (camera->gameObject()->CompareTag("MainCamera")) return camera;
  return nullptr;
}

QF_REGISTER_TYPE(Camera) {
  type.field("fieldOfView", &Camera::fieldOfView);
  type.field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView);
  type.field("nearClip", &Camera::nearClip);
  type.field("farClip", &Camera::farClip);
  type.field("depth", &Camera::depth);
}

}  // namespace qf
