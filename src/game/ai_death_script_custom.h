#pragma once
// Deaths in a level. On an enemy, AIDied (wired to the enemy AI's death event) lays the enemy
// down, counts the kill and opens the exit once the level's target is reached; on a fighter,
// PlayerDied (wired to the character's death event) fails the level a moment later.
//
// Kills after the target keep counting from 0 against a target of 0, so the HUD counter then
// reads -1, -2, ... and the exit stays open.
#include "engine/core/component.h"

class AIDeathScriptCustom : public qf::Component {
 public:
  static constexpr float kCorpseSeconds = 5.5f;
  static constexpr float kFailDelay = 2.3f;

  void AIDied();
  void WaitForAnimator();
  void DestroyObject();
  void PlayerDied();
  void LevelFailed();

 private:
  void LayDown();
  static void CountKill();
  static void OpenExit();
};
