#pragma once
// A strike aimed roughly at an enemy lands on it: the nearest live enemy within kReach metres
// and kAngle degrees either side of the fighter's facing turns the fighter toward it, and one
// farther than a fist reaches draws the fighter a short step in (the fighter is held still by
// the strike, so the step is the strike's own lunge).
#include "engine/core/game_object.h"

namespace game {

constexpr float kAimReach = 1.8f;       // metres on the ground, centre to centre
constexpr float kAimAngle = 60.0f;      // degrees either side of the facing
constexpr float kStrikeDistance = 0.9f; // where a punch or a kick meets the enemy's body

void AimAtEnemy(qf::GameObject& fighter);

}  // namespace game
