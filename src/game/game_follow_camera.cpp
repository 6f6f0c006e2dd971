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
#include "game/nearest_enemy.h"

namespace {

// Closer than this the way to an enemy turns too fast to steer a camera by.
constexpr float kTooCloseToAim = 0.3f;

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

float GameFollowCamera::WantedYaw() const {
  qf::Vec3 at = target->transform.position();
  qf::GameObject* enemy = game::NearestEnemy(at, engageRange);
  if (!enemy || game::GroundDistance(enemy->transform.position(), at) < kTooCloseToAim) return FollowCamera::WantedYaw();
  qf::Vec3 toEnemy = enemy->transform.position() - at;
  float yawToEnemy = glm::degrees(std::atan2(toEnemy.x, toEnemy.z));
  // A close enemy is seen past the fighter's shoulder, on the side the camera already stands, so
  // the fighter's body does not hide it; a farther one shows over the fighter's head anyway.
  qf::Vec3 look = transform().forward();
  float side = std::remainder(glm::degrees(std::atan2(look.x, look.z)) - yawToEnemy, 360.0f) < 0 ? -1.0f : 1.0f;
  float closeness = std::clamp((engageRange - glm::length(qf::Vec2(toEnemy.x, toEnemy.z))) /
                                   (engageRange - kShoulderDistance), 0.0f, 1.0f);
  return yawToEnemy + side * kShoulderAngle * closeness;
}

QF_REGISTER_TYPE(GameFollowCamera) {
  type.base("FollowCamera");
  type.field("engageRange", &GameFollowCamera::engageRange);
  type.op("FindTarget", &GameFollowCamera::FindTarget);
  type.op("CloseUp", &GameFollowCamera::CloseUp);
  type.op("DefaultView", &GameFollowCamera::DefaultView);
}
