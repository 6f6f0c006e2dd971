#pragma once
// The game's side of a strike landing. Placed on a strike volume's object before the
// StrikeVolume, so it sees each entering collider first: by the struck object's tag and the
// volume's damage type it plays the hit sounds, holds a struck fighter still for a moment, turns
// the fighter toward an enemy it struck, and carries an enemy away on a round kick.
//
// The fighter's tag is its immunity switch: a strike on an "Untagged" (blocking or busy) fighter
// sounds as a block. Enemies are tagged "Respawn" while alive.
//
// A round kick remembers the enemy it threw, turns it to the fighter, plays its "Thrown" reaction
// and sets the throw flag; while the flag is set the enemy's animator applies root motion at
// every physics step, so the reaction carries it away, until the throw ends 2.5 s later.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class HitRules : public qf::Component {
 public:
  static constexpr float kPunchHold = 1.0f, kKickHold = 2.0f, kThrowSeconds = 2.5f;
  static constexpr float kKnockBack = 0.25f;  // metres a landed punch, kick or swing pushes the enemy
  static constexpr const char* kThrownState = "Thrown";  // the thrown enemy's reaction

  qf::Ref<qf::GameObject> thrownEnemy;
  bool throwing = false;

  void OnTriggerEnter(qf::Collider& other) override;
  void FixedUpdate() override;

  // Applies the rules for a hit on `hit` by a strike of `damageType`.
  void Apply(qf::GameObject& hit, const std::string& damageType);

  void ReleaseFighter();
  void EndThrow();

 private:
  void OnFighterStruck(const std::string& damageType);
  void OnBlockedStrike(const std::string& damageType);
  void OnEnemyStruck(qf::GameObject& enemy, const std::string& damageType);
  void Throw(qf::GameObject& enemy);
  void KnockBack(qf::GameObject& enemy);
  void SetThrownRootMotion(bool on);
};
