#pragma once
// An enemy's mind. Idle until its target comes within `detectRange`. The target is the first
// active object tagged `targetTag` and stays the target, whatever its tag becomes, until it is
// gone or inactive: a game may retag its player (to make it immune, say) without ending the
// fight. Within range it chases it with its NavMeshAgent until within `attackRange`,
// where it stops, faces the target and attacks whenever its attack timer runs out; it chases
// again when the target steps out of reach. While its animator applies root motion (a hit
// reaction carrying it away) it holds still and leaves the moving to the animation. When its
// CharacterHealth dies it stops for good (state Dead) and runs onDeath once.
//
// An attack decision picks "Attack Index" among `attackCount` animations, then asks
// `attackGate`: open, it sets the trigger "Attack", draws the next interval and restarts the
// timer; closed, it does none of these, so the expired timer makes it attack at the first
// decision after the gate opens.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/wiring.h"

namespace qf {
class Animator;
class NavMeshAgent;
}  // namespace qf
class CharacterHealth;

class EnemyAI final : public qf::Component {
 public:
  enum class State : int { Idle = 0, Chase = 1, Attack = 2, Dead = 3 };

  std::string targetTag = "Player";
  float detectRange = 10.0f;
  float attackRange = 1.5f;
  float attackIntervalMin = 1.0f;
  float attackIntervalMax = 3.0f;
  float attackTimer = 0.0f;  // seconds of game time until the next attack decision
  int attackCount = 2;
  State state = State::Idle;
  qf::Wiring onDeath;

  // Asked at every attack decision; the package leaves it always open.
  static inline std::function<bool()> attackGate = [] { return true; };

  void Awake() override;
  void Update() override;

 private:
  qf::GameObject* FindTarget();
  void Think(qf::GameObject* target);
  void Chase(qf::GameObject& target);
  void Attack(qf::GameObject& target);
  void DecideAttack();
  void Hold();
  void Die();
  void SetSpeed(float speed);

  qf::Ref<qf::GameObject> target_;
  qf::NavMeshAgent* agent_ = nullptr;
  qf::Animator* animator_ = nullptr;
  CharacterHealth* health_ = nullptr;
};
