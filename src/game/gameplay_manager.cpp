/*
 * Sets up a level in two stages and then serves as the way to the chosen fighter. Start activates
 * the fighter, publishes the instance and picks a cut-scene; a short timer then runs Wait, which
 * places the fighter. Lists are indexed by the selected player or level, and an entry that cannot
 * be found skips its step. The static helpers go through the instance, so they do nothing before
 * Start has set it.
 */
#include "game/gameplay_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "state/constants.h"
#include "game/gameplay_ui_controller.h"
#include "game/level_manager.h"

void GamePlayManager::Start() {
  SpawningPlayer();
  instance = this;
  // The upper bound is exclusive, so the draw is 0 or 1.
  if (qf::GameObject* cutScene = qf::ItemAt(cutSceneObjects, qf::Random::Range(0, 2))) cutScene->SetActive(true);
}

void GamePlayManager::SpawningPlayer() {
  if (qf::GameObject* fighter = qf::ItemAt(player, Constants::selectedPlayer)) fighter->SetActive(true);
  Invoke("Wait", 0.02f);
}

// Waits a moment after spawning so that the fighter's own start has run before it is placed.
void GamePlayManager::Wait() {
  qf::GameObject* fighter = qf::ItemAt(player, Constants::selectedPlayer);
  qf::GameObject* spawn = qf::ItemAt(spawanPoints, Constants::selectedLevel);
  if (fighter && spawn) {
    fighter->transform.setPosition(spawn->transform.position());
    fighter->transform.setRotation(spawn->transform.rotation());
  }
  // The HUD's own Start zeroes the counts and draws them, so the label is drawn again here after
  // other starts have had time to change them.
  if (GamePlayUIController::instance) GamePlayUIController::instance->UpdateEnemiesCounter();
}

void GamePlayManager::Update() {
  qf::GameObject* arrow = qf::ItemAt(pointingArrows, Constants::selectedPlayer);
  // The arrow is aimed only while it is shown, and only once the level has published a fence to
  // point at.
  if (!arrow || !arrow->activeInHierarchy() || !Level::instance || !Level::instance->fence) return;
  arrow->transform.LookAt(Level::instance->fence->transform.position());
}

qf::GameObject* GamePlayManager::Fighter() {
  // Looked up afresh on each call, so it follows a change of selectedPlayer.
  return instance ? qf::ItemAt(instance->player, Constants::selectedPlayer) : nullptr;
}

void GamePlayManager::TagFighter(std::string_view tag) {
  if (qf::GameObject* fighter = Fighter()) fighter->tag = std::string(tag);
}

void GamePlayManager::SetFighterKinematic(bool kinematic) {
  if (qf::GameObject* fighter = Fighter())
    if (auto* body = fighter->GetComponent<qf::Rigidbody>()) body->isKinematic = kinematic;
}

QF_REGISTER_TYPE(GamePlayManager) {
  type.field("player", &GamePlayManager::player);
  type.field("spawanPoints", &GamePlayManager::spawanPoints);
  type.field("pointingArrows", &GamePlayManager::pointingArrows);
  type.field("cutSceneCamera", &GamePlayManager::cutSceneCamera);
  type.field("mainCamera", &GamePlayManager::mainCamera);
  type.field("cutSceneObjects", &GamePlayManager::cutSceneObjects);
  type.staticField("instance", &GamePlayManager::instance);
  type.op("SpawningPlayer", &GamePlayManager::SpawningPlayer);
  type.op("Wait", &GamePlayManager::Wait);
  using M = GamePlayManager;
  type.need("player", qf::needs::Wired(&M::player));
  type.need("spawanPoints", qf::needs::Count(&M::spawanPoints, GamePlayUIController::kLevelCount, "start pose a level"));
  type.need("spawanPoints", qf::needs::Wired(&M::spawanPoints));
  // Both lists are read with the same fighter index, so a shorter arrow list would leave the last
  // fighters without one.
  type.need("pointingArrows", [](const M& m) -> qf::Unmet {
    if (m.pointingArrows.size() < m.player.size()) return "fewer entries than fighters: one arrow a fighter";
    return qf::needs::UnwiredPositions(m.pointingArrows);
  });
  type.need("cutSceneCamera", qf::needs::Wired(&M::cutSceneCamera));
  type.need("mainCamera", qf::needs::Wired(&M::mainCamera));
  type.need("cutSceneObjects", qf::needs::Positions(&M::cutSceneObjects, {"a level-start cut-scene", "a level-start cut-scene"}));
}
