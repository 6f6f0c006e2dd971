#pragma once
// The live enemies (tagged "Respawn" until they die) as the fighter's camera and aim find them.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace game {

// Ground distance (x-z) between two points.
float GroundDistance(qf::Vec3 a, qf::Vec3 b);

// The live enemy nearest to `from` on the ground within `range` metres, or null. With a
// `facing` direction, only those within `maxAngle` degrees of it count.
qf::GameObject* NearestEnemy(qf::Vec3 from, float range, qf::Vec3 facing = qf::Vec3(0.0f), float maxAngle = 180.0f);

}  // namespace game
