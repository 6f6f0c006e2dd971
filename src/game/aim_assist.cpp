/*
 * Works only on the ground plane: finds an enemy ahead, turns the fighter to face it, then closes
 * any gap beyond kStrikeDistance in the same call.
 */
#include "game/aim_assist.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/nearest_enemy.h"

namespace game {

void AimAtEnemy(qf::GameObject& fighter) {
  qf::Transform& body = fighter.transform;
  qf::GameObject* enemy = NearestEnemy(body.position(), kAimReach, body.forward(), kAimAngle);
  if (!enemy) return;
  qf::Vec3 way = enemy->transform.position() - body.position();
  way.y = 0;
  float distance = glm::length(way);
  // Two bodies on one spot give no direction to divide out.
  if (distance < 1e-3f) return;
  qf::Vec3 direction = way / distance;
  body.setRotation(glm::angleAxis(std::atan2(direction.x, direction.z), qf::Vec3(0, 1, 0)));
  // An enemy 1.5 m away moves the fighter 0.6 m.
  if (distance > kStrikeDistance) body.setPosition(body.position() + direction * (distance - kStrikeDistance));
}

}  // namespace game
