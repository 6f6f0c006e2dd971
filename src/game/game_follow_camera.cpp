#include "game/game_follow_camera.h"

#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/level_complete_trigger.h"

void GameFollowCamera::Start() { Invoke("FindTarget", kFindTargetDelay); }

void GameFollowCamera::FindTarget() {
  if (auto* fighter = qf::FindObjectOfType<LevelCompleteTrigger>()) target = fighter->gameObject();
}

void GameFollowCamera::CloseUp() {
  distance = kCloseUpDistance;
  height = kCloseUpHeight;
}

void GameFollowCamera::DefaultView() {
  distance = kDistance;
  height = kHeight;
}

QF_REGISTER_TYPE(GameFollowCamera) {
  type.base("FollowCamera");
  type.op("FindTarget", &GameFollowCamera::FindTarget);
  type.op("CloseUp", &GameFollowCamera::CloseUp);
  type.op("DefaultView", &GameFollowCamera::DefaultView);
}
