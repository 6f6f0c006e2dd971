/*
 * One pass over the objects tagged "Respawn" keeps the closest that passes both the range and the
 * angle test, with height ignored in both.
 */
#include "game/nearest_enemy.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace game {

float GroundDistance(qf::Vec3 a, qf::Vec3 b) { return glm::length(qf::Vec2(a.x - b.x, a.z - b.z)); }

qf::GameObject* NearestEnemy(qf::Vec3 from, float range, qf::Vec3 facing, float maxAngle) {
  qf::Vec2 ahead(facing.x, facing.z);
  // A facing with no ground part, such as the default zero vector, turns the angle test off.
  bool aimed = glm::length(ahead) > 1e-4f && maxAngle < 180;
  float minCosine = std::cos(glm::radians(maxAngle));
  qf::GameObject* nearest = nullptr;
  float best = range;
  for (qf::GameObject* enemy : qf::GameObject::FindGameObjectsWithTag("Respawn")) {
    qf::Vec3 at = enemy->transform.position();
    float d = GroundDistance(at, from);
    // The limit starts at the range and shrinks to each accepted distance: with range 5, enemies
    // at 4, 4.5 and 3 are taken, skipped and taken.
    if (d > best) continue;
    qf::Vec2 way(at.x - from.x, at.z - from.z);
    // Cosine falls as the angle grows, so at 60 degrees a dot product below 0.5 is outside. An
    // enemy on the same spot has no direction and passes untested.
    if (aimed && d > 1e-4f && glm::dot(glm::normalize(way), glm::normalize(ahead)) < minCosine) continue;
    best = d;
    nearest = enemy;
  }
  return nearest;
}

}  // namespace game
