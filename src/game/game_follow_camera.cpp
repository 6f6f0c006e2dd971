#include "game/game_follow_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/time/clock.h"
#include "game/level_complete_trigger.h"

namespace {

// Closer than this the way to an enemy turns too fast to steer a camera by.
constexpr float kTooCloseToAim = 0.3f;

float GroundDistance(qf::Vec3 a, qf::Vec3 b) { return glm::length(qf::Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void GameFollowCamera::Start() {
  if (auto* camera = GetComponent<qf::Camera>()) defaultFieldOfView_ = wantedFieldOfView_ = camera->fieldOfView;
  Invoke("FindTarget", kFindTargetDelay);
}

void GameFollowCamera::LateUpdate() {
  auto* camera = GetComponent<qf::Camera>();
  if (camera && wantedFieldOfView_ > 0)
    camera->fieldOfView = glm::mix(camera->fieldOfView, wantedFieldOfView_, std::min(1.0f, smoothing * qf::Time::deltaTime()));
  FollowCamera::LateUpdate();
}

void GameFollowCamera::FindTarget() {
  if (auto* fighter = qf::FindObjectOfType<LevelCompleteTrigger>()) target = fighter->gameObject();
}

void GameFollowCamera::CloseUp() {
  distance = kCloseUpDistance;
  height = kCloseUpHeight;
  if (defaultFieldOfView_ > 0) wantedFieldOfView_ = kCloseUpFieldOfView;
}

void GameFollowCamera::DefaultView() {
  distance = kDistance;
  height = kHeight;
  wantedFieldOfView_ = defaultFieldOfView_;
}

qf::GameObject* GameFollowCamera::NearestEnemy(qf::Vec3 from, float range) {
  qf::GameObject* nearest = nullptr;
  float best = range;
  for (qf::GameObject* enemy : qf::GameObject::FindGameObjectsWithTag("Respawn")) {
    float d = GroundDistance(enemy->transform.position(), from);
    if (d <= best) {
      best = d;
      nearest = enemy;
    }
  }
  return nearest;
}

float GameFollowCamera::WantedYaw() const {
  qf::Vec3 at = target->transform.position();
  qf::GameObject* enemy = NearestEnemy(at, engageRange);
  if (!enemy || GroundDistance(enemy->transform.position(), at) < kTooCloseToAim) return FollowCamera::WantedYaw();
  qf::Vec3 toEnemy = enemy->transform.position() - at;
  return glm::degrees(std::atan2(toEnemy.x, toEnemy.z));
}

QF_REGISTER_TYPE(GameFollowCamera) {
  type.base("FollowCamera");
  type.field("engageRange", &GameFollowCamera::engageRange);
  type.op("FindTarget", &GameFollowCamera::FindTarget);
  type.op("CloseUp", &GameFollowCamera::CloseUp);
  type.op("DefaultView", &GameFollowCamera::DefaultView);
}
