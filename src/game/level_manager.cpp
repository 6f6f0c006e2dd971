/*
 * Two start handlers pass the chosen level to the rest of the game through shared state: one
 * switches on the object at Constants::selectedLevel, the other writes Constants::targetEnemies
 * and Level::instance.
 */
#include "game/level_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "state/constants.h"

// The level object starts after the HUD, which has reset the target by then.
void LevelManager::Start() {
  if (qf::GameObject* level = qf::ItemAt(levels, Constants::selectedLevel)) level->SetActive(true);
}

void Level::Start() {
  // The target is assigned, not added to, so no count carries over from an earlier level.
  Constants::targetEnemies = totalEnemies;
  instance = this;
}

QF_REGISTER_TYPE(LevelManager) {
  type.field("levels", &LevelManager::levels);
  type.need("levels", qf::needs::Wired(&LevelManager::levels));
}

QF_REGISTER_TYPE(Level) {
  type.field("totalEnemies", &Level::totalEnemies);
  type.field("fence", &Level::fence);
  type.field("fenceCollider", &Level::fenceCollider);
  type.field("civilians", &Level::civilians);
  type.staticField("instance", &Level::instance);
  type.need("fence", qf::needs::Wired(&Level::fence));
  type.need("fenceCollider", qf::needs::Wired(&Level::fenceCollider));
  type.need("civilians", qf::needs::Wired(&Level::civilians));
}
