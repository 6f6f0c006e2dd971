#include "engine/render/camera.h"

#include <algorithm>
#include <vector>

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

void Camera::OnEnable() { LiveCameras().push_back(this); }

void Camera::OnDisable() { std::erase(LiveCameras(), this); }

Camera* Camera::current() {
  Camera* best = nullptr;
  for (Camera* camera : LiveCameras())
    if (!best || camera->depth > best->depth) best = camera;
  return best;
}

Camera* Camera::main() {
  for (Camera* camera : LiveCameras())
    if (camera->gameObject()->CompareTag("MainCamera")) return camera;
  return nullptr;
}

QF_REGISTER_TYPE(Camera) {
  type.field("fieldOfView", &Camera::fieldOfView);
  type.field("nearClip", &Camera::nearClip);
  type.field("farClip", &Camera::farClip);
  type.field("depth", &Camera::depth);
}

}  // namespace qf
