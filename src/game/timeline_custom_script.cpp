/*
 * Ends a cut-scene by one of two routes that share their last steps. The timed route runs from
 * Start through CutSceneCompleted to Wait; the skip does the same work in one call. Both settle
 * the enemies if `cutScene1` is set, then notify the HUD controller, and finally hide the objects
 * in Finish.
 */
#include "game/timeline_custom_script.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "game/gameplay_ui_controller.h"

// First part of the running time: 14.5 s here and 2 s before Wait make 16.5 s.
void TimeLineCustomScript::Start() { Invoke("CutSceneCompleted", 14.5f); }

void TimeLineCustomScript::CutSceneCompleted() {
  if (cutScene1) SettleEnemies();
  Invoke("Wait", 2);
}

void TimeLineCustomScript::Wait() {
  if (GamePlayUIController::instance) GamePlayUIController::instance->CompletedCutScene();
  Finish();
}

// A skipped cut-scene must not end a second time when its own timer runs out later.
void TimeLineCustomScript::CutSceneCompletedBySkip() {
  // Given no name, it drops whichever call is pending: CutSceneCompleted in the first 14.5 s, Wait
  // after that.
  CancelInvoke();
  if (cutScene1) SettleEnemies();
  if (GamePlayUIController::instance) GamePlayUIController::instance->CompletedCutScene();
  Finish();
}

void TimeLineCustomScript::SettleEnemies() {
  // Unwired entries and enemies without an animator are passed over.
  for (auto& enemy : enemies)
    if (enemy)
      if (auto* animator = enemy->GetComponentInChildren<qf::Animator>(true)) animator->Play("Idle");
}

void TimeLineCustomScript::Finish() {
  // Comes after the HUD call in both routes, so the handover is made while this object is still
  // active.
  gameObject()->SetActive(false);
  if (cutScene1 && ene) ene->SetActive(false);
}

QF_REGISTER_TYPE(TimeLineCustomScript) {
  type.field("enemies", &TimeLineCustomScript::enemies);
  type.field("ene", &TimeLineCustomScript::ene);
  type.field("cutScene1", &TimeLineCustomScript::cutScene1);
  // A cut-scene of the first kind ends by sending its enemies to "Idle" and hiding `ene`.
  type.need("enemies", [](const TimeLineCustomScript& t) -> qf::Unmet {
    // The second kind never touches the list, so it may stay empty or unwired.
    if (!t.cutScene1) return {};
    for (size_t i = 0; i < t.enemies.size(); ++i) {
      // Positions count from 0, and the first problem found ends the check.
      if (!t.enemies[i]) return "position " + std::to_string(i) + " not wired";
      // The same lookup as in SettleEnemies, so the animator checked is the one told to play.
      auto* animator = t.enemies[i]->GetComponentInChildren<qf::Animator>(true);
      if (auto lacks = qf::needs::AnimatorLacks(animator, {"Idle"}); !lacks.empty())
        return "position " + std::to_string(i) + " ('" + t.enemies[i]->Path() + "'): " + lacks;
    }
    return {};
  });
  type.need("ene", [](const TimeLineCustomScript& t) -> qf::Unmet { return t.cutScene1 && !t.ene ? "not wired" : ""; });
  type.op("CutSceneCompleted", &TimeLineCustomScript::CutSceneCompleted);
  type.op("Wait", &TimeLineCustomScript::Wait);
  type.op("CutSceneCompletedBySkip", &TimeLineCustomScript::CutSceneCompletedBySkip);
}
