/*
 * Handles the death of an enemy or of the fighter and keeps the level's kill count in Constants.
 * AIDied stops the body, counts the kill, schedules its removal and, when the count meets the
 * target, opens the exit. PlayerDied plays its sound and after a delay reports the failure to the
 * gameplay UI. Opening the exit and failing the level both set the count and the target back to 0.
 */
#include "game/ai_death_script_custom.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"
#include "game/level_manager.h"
#include "game/sound_manager.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/thirdperson/strike_event_relay.h"

namespace {

// Enemies hold their attacks while the fighter's moves keep the gate closed. Installed when the
// game is loaded, so every enemy of every scene (and test) asks the game's gate.
const bool kAttackGateInstalled = [] {
  // The bool exists for its initialiser, which installs the gate during static initialisation. The
  // inner lambda reads stopAttack at each call, so later changes take effect.
  EnemyAI::attackGate = [] { return Constants::stopAttack; };
  return true;
}();

template <class T>
void Disable(qf::GameObject& object) {
  if (auto* component = object.GetComponent<T>()) component->setEnabled(false);
}

// The body's own colliders, whatever their shape (the strike volumes on the limbs stay).
void DisableColliders(qf::GameObject& object) {
  for (auto* collider : object.GetComponents<qf::Collider>()) collider->setEnabled(false);
}

}  // namespace

void AIDeathScriptCustom::AIDied() {
  LayDown();
  if (SoundManager::instance) SoundManager::instance->PlayEnemyDeathSound();
  // The fighter's strikes no longer meet an enemy here.
  gameObject()->tag = "Untagged";
  CountKill();
  // Invoke is given the name registered below, so a rename has to change both.
  Invoke("DestroyObject", kCorpseSeconds);
  // Compared after CountKill: with a target of 3 the third kill makes 3 == 3. OpenExit then zeroes
  // both, so a fourth kill gives 1 against 0 and does not open it again.
  if (Constants::counter == Constants::targetEnemies) OpenExit();
}

void AIDeathScriptCustom::LayDown() {
  qf::GameObject& enemy = *gameObject();
  DisableColliders(enemy);
  Disable<qf::NavMeshAgent>(enemy);
  Disable<EnemyAI>(enemy);
  Disable<StrikeEventRelay>(enemy);
  if (auto* animator = enemy.GetComponent<qf::Animator>()) {
    // With the agent off, root motion lets the death animation move the body.
    animator->applyRootMotion = true;
    animator->SetBool("Dead", true);
  }
}

void AIDeathScriptCustom::CountKill() {
  ++Constants::counter;
  if (GamePlayUIController::instance) GamePlayUIController::instance->UpdateEnemiesCounter();
}

void AIDeathScriptCustom::OpenExit() {
  if (GamePlayManager::instance) {
    const auto& arrows = GamePlayManager::instance->pointingArrows;
    const int fighter = Constants::selectedPlayer;
    if (fighter >= 0 && fighter < int(arrows.size()) && arrows[fighter]) arrows[fighter]->SetActive(true);
  }
  if (Level::instance && Level::instance->fenceCollider) Level::instance->fenceCollider->SetActive(false);
  // CountKill has already had the HUD updated with the full count before this reset.
  Constants::counter = 0;
  Constants::targetEnemies = 0;
}

void AIDeathScriptCustom::WaitForAnimator() {
  DisableColliders(*gameObject());
  Disable<qf::Animator>(*gameObject());
}

void AIDeathScriptCustom::DestroyObject() { qf::Destroy(gameObject()); }

void AIDeathScriptCustom::PlayerDied() {
  if (SoundManager::instance) SoundManager::instance->PlayPlayerDeathSound();
  Invoke("LevelFailed", kFailDelay);
}

void AIDeathScriptCustom::LevelFailed() {
  if (GamePlayUIController::instance) GamePlayUIController::instance->LevelFailed();
  Constants::counter = 0;
  Constants::targetEnemies = 0;
}

QF_REGISTER_TYPE(AIDeathScriptCustom) {
  type.op("AIDied", &AIDeathScriptCustom::AIDied);
  type.op("WaitForAnimator", &AIDeathScriptCustom::WaitForAnimator);
  type.op("DestroyObject", &AIDeathScriptCustom::DestroyObject);
  type.op("PlayerDied", &AIDeathScriptCustom::PlayerDied);
  type.op("LevelFailed", &AIDeathScriptCustom::LevelFailed);
  type.need("", qf::needs::Beside<qf::Collider>("the body collider a death disables"));
  // On an enemy, a death lays the body down through its animator.
  type.need("", [](const AIDeathScriptCustom& d) -> qf::Unmet {
    // A fighter goes through PlayerDied, which does not touch the animator, so it needs no Dead
    // parameter.
    if (!d.GetComponent<EnemyAI>()) return {};
    return qf::needs::AnimatorLacks(d.GetComponent<qf::Animator>(), {}, {"Dead"});
  });
}
