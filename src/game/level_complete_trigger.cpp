/*
 * Turns the fighter's physics contacts into level events. A fence collision with the exit open
 * starts a chain of delayed calls, KickFence to Wait to Wait1, which reaches the HUD's completion
 * 2.5 s after the touch (0.7 + 1.8). Trigger contacts are separate from that chain: they show the
 * civilians or switch the follow camera's view. The manager, level, HUD and sound singletons are
 * tested before use, and a missing one skips its own step.
 */
#include "game/level_complete_trigger.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "state/constants.h"
#include "game/game_follow_camera.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"
#include "game/level_manager.h"
#include "game/sound_manager.h"

void LevelCompleteTrigger::OnCollisionEnter(const qf::Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Fence") && ExitOpen()) KickFence(*collision.gameObject);
}

void LevelCompleteTrigger::KickFence(qf::GameObject& fence) {
  if (SoundManager::instance) SoundManager::instance->PlayFenceBreakingSound();
  // The force follows the way the fighter faces, so the fence flies off ahead of it. A fence
  // without a Rigidbody stays put, but the rest of the sequence still runs.
  if (auto* body = fence.GetComponent<qf::Rigidbody>())
    body->AddForce(transform().forward() * kFenceKickForce, qf::ForceMode::Force);
  ShowFence();
  if (auto* animator = GetComponent<qf::Animator>()) animator->Play("Kick1");
  // A kinematic body ignores forces, so the collision cannot push the fighter out of its kick.
  // Nothing in this class clears the flag again.
  if (auto* body = GetComponent<qf::Rigidbody>()) body->isKinematic = true;
  Invoke("Wait", kVictoryDelay);
}

// The exit opens with the fighter's pointing arrow (the level's target reached).
bool LevelCompleteTrigger::ExitOpen() {
  if (!GamePlayManager::instance) return false;
  const auto& arrows = GamePlayManager::instance->pointingArrows;
  const int fighter = Constants::selectedPlayer;
  // A bad index or an empty slot counts as a closed exit: with three arrows, a selectedPlayer of 3
  // or -1 gives false instead of reading outside the vector.
  return fighter >= 0 && fighter < int(arrows.size()) && arrows[fighter] && arrows[fighter]->activeInHierarchy();
}

void LevelCompleteTrigger::ShowFence() {
  qf::Camera* camera = GamePlayManager::instance ? GamePlayManager::instance->cutSceneCamera.get() : nullptr;
  if (!camera || !Level::instance || !Level::instance->fence) return;
  const qf::Transform& fence = Level::instance->fence->transform;
  // The camera takes the pose of the level's fence object as it is, so moving or turning that
  // object changes the shot. The pose is set before the camera is switched on, so it does not show
  // its old view first.
  camera->transform().setPosition(fence.position());
  camera->transform().setRotation(fence.rotation());
  camera->gameObject()->SetActive(true);
}

void LevelCompleteTrigger::Wait() {
  if (auto* animator = GetComponent<qf::Animator>()) animator->Play("Victory");
  Invoke("Wait1", kCompleteDelay);
}

void LevelCompleteTrigger::Wait1() {
  if (GamePlayUIController::instance) GamePlayUIController::instance->LevelCompleted();
}

void LevelCompleteTrigger::OnTriggerEnter(qf::Collider& other) {
  qf::GameObject* volume = other.gameObject();
  if (!volume->CompareTag("CivilianEnableCollider")) return;
  if (Level::instance && Level::instance->civilians) Level::instance->civilians->SetActive(true);
  // Destroying the trigger's object is what makes this happen once; it is used up even when the
  // level has no civilians to show.
  qf::Destroy(volume);
}

// The close-up is asked for on every stay call, not just on entry. Leaving another, overlapping
// volume restores the default view, and the next stay call brings the close-up back.
void LevelCompleteTrigger::OnTriggerStay(qf::Collider& other) {
  if (other.gameObject()->layer != kCloseUpLayer) return;
  if (GameFollowCamera* camera = MainFollowCamera()) camera->CloseUp();
}

void LevelCompleteTrigger::OnTriggerExit(qf::Collider&) {
  if (GameFollowCamera* camera = MainFollowCamera()) camera->DefaultView();
}

GameFollowCamera* LevelCompleteTrigger::MainFollowCamera() {
  qf::Camera* camera = GamePlayManager::instance ? GamePlayManager::instance->mainCamera.get() : nullptr;
  return camera ? camera->GetComponent<GameFollowCamera>() : nullptr;
}

QF_REGISTER_TYPE(LevelCompleteTrigger) {
  type.op("Wait", &LevelCompleteTrigger::Wait);
  type.op("Wait1", &LevelCompleteTrigger::Wait1);
  type.need("", qf::needs::Beside<qf::Rigidbody>("the fence kick holds the fighter still"));
  type.need("", [](const LevelCompleteTrigger& t) {
    return qf::needs::AnimatorLacks(t.GetComponent<qf::Animator>(), {"Kick1", "Victory"});
  });
}
