/*
 * Takes one decision a frame, in a fixed order: death, then root motion, then the target. Think
 * compares the ground distance with the two ranges and hands over to Chase or Attack, which steer
 * the agent and feed the animator. `state` carries over between frames, so the work of entering a
 * state is done once, and nothing here leads out of Dead. Awake caches the components Update works
 * with; each may be null and is tested before use.
 */
#include "packages/enemyai/enemy_ai.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "packages/thirdperson/character_health.h"

using qf::Vec3;

namespace {

// Ground distance: the enemy and its target may stand on pivots of different heights.
float GroundDistance(const Vec3& a, const Vec3& b) { return glm::length(qf::Vec2(a.x - b.x, a.z - b.z)); }

// The agent plans again only once the target has moved this far from the planned end.
constexpr float kReplanDistance = 0.25f;

}  // namespace

void EnemyAI::Awake() {
  agent_ = GetComponent<qf::NavMeshAgent>();
  animator_ = GetComponent<qf::Animator>();
  health_ = GetComponent<CharacterHealth>();
}

void EnemyAI::Update() {
  if (state == State::Dead) return;
  // Asked before root motion, so an enemy killed during a hit reaction dies at once instead of
  // holding until the animation ends.
  if (health_ && health_->isDead()) return Die();
  if (animator_ && animator_->applyRootMotion) return Hold();
  Think(FindTarget());
}

// A hit reaction's root motion moves the body; the agent must not walk it back meanwhile.
void EnemyAI::Hold() {
  // Chase clears this again. State and attack timer stay as they are, so the enemy resumes where
  // it was.
  if (agent_) agent_->isStopped = true;
  SetSpeed(0);
}

qf::GameObject* EnemyAI::FindTarget() {
  // The tag matters only in this search, which repeats each frame while no target is found.
  if (!target_ || !target_->activeInHierarchy()) target_ = qf::GameObject::FindWithTag(targetTag);
  return target_.get();
}

void EnemyAI::Think(qf::GameObject* target) {
  if (!target) {
    if (state != State::Idle) {
      state = State::Idle;
      if (agent_) agent_->ResetPath();
      SetSpeed(0);
    }
    return;
  }
  float distance = GroundDistance(transform().position(), target->transform.position());
  // The detection range counts only while idle. With the default of 10, an idle enemy ignores a
  // target at 12, but one already chasing follows it there.
  if (state == State::Idle && distance > detectRange) return;
  if (distance <= attackRange) return Attack(*target);
  Chase(*target);
}

void EnemyAI::Chase(qf::GameObject& target) {
  state = State::Chase;
  if (!agent_) return;
  agent_->isStopped = false;
  Vec3 goal = target.transform.position();
  // Attack and the loss of a target both reset the path, so the next chase plans at once.
  // Otherwise a target 0.2 from the planned end keeps the path and one 0.3 away renews it.
  if (!agent_->hasPath() || glm::length(agent_->destination() - goal) > kReplanDistance) agent_->SetDestination(goal);
  // A share of full speed: moving at 1.5 with a top speed of 3 gives 0.5. The test avoids dividing
  // by zero.
  SetSpeed(agent_->speed > 0 ? glm::length(agent_->velocity()) / agent_->speed : 0);
}

void EnemyAI::Attack(qf::GameObject& target) {
  // Done on entry only; later frames just turn and count down.
  if (state != State::Attack) {
    state = State::Attack;
    if (agent_) {
      agent_->isStopped = true;
      agent_->ResetPath();
    }
    SetSpeed(0);
  }
  Vec3 at = target.transform.position();
  // Aiming at its own height turns the enemy without tilting it toward a higher or lower target.
  transform().LookAt({at.x, transform().position().y, at.z});
  // Runs down only in this state: an enemy that leaves reach with 0.8 s left still has 0.8 s when
  // it returns. The initial 0 means the first attack is decided on arrival.
  attackTimer = std::max(0.0f, attackTimer - qf::Time::deltaTime());
  if (attackTimer <= 0) DecideAttack();
}

void EnemyAI::DecideAttack() {
  // Set before the trigger, so the index is in place when the attack starts. While the gate is
  // closed this repeats each frame with a new draw.
  if (animator_) animator_->SetInteger("Attack Index", qf::Random::Range(0, attackCount));
  if (attackGate && !attackGate()) return;  // held: the expired timer waits for the gate
  if (animator_) animator_->SetTrigger("Attack");
  attackTimer = qf::Random::Range(attackIntervalMin, attackIntervalMax);
}

void EnemyAI::Die() {
  // Set first, so Update returns early from the next frame on and onDeath runs once, with the
  // agent already stopped.
  state = State::Dead;
  if (agent_) {
    agent_->isStopped = true;
    agent_->ResetPath();
  }
  SetSpeed(0);
  onDeath.Invoke();
}

void EnemyAI::SetSpeed(float speed) {
  if (animator_) animator_->SetFloat("Speed", speed);
}

QF_REGISTER_TYPE(EnemyAI) {
  qf::RegisterEnum<EnemyAI::State>({{"Idle", EnemyAI::State::Idle},
                                    {"Chase", EnemyAI::State::Chase},
                                    {"Attack", EnemyAI::State::Attack},
                                    {"Dead", EnemyAI::State::Dead}});
  type.field("targetTag", &EnemyAI::targetTag);
  type.field("detectRange", &EnemyAI::detectRange);
  type.field("attackRange", &EnemyAI::attackRange);
  type.field("attackIntervalMin", &EnemyAI::attackIntervalMin);
  type.field("attackIntervalMax", &EnemyAI::attackIntervalMax);
  type.field("attackTimer", &EnemyAI::attackTimer);
  type.field("attackCount", &EnemyAI::attackCount);
  type.field("state", &EnemyAI::state);
  type.field("onDeath", &EnemyAI::onDeath);
  type.need("", qf::needs::Beside<qf::NavMeshAgent>("it chases with it"));
  type.need("", qf::needs::Beside<CharacterHealth>("its death comes from it"));
  type.need("", [](const EnemyAI& ai) {
    // These must match the names used in SetSpeed and DecideAttack.
    return qf::needs::AnimatorLacks(ai.GetComponent<qf::Animator>(), {}, {"Speed", "Attack", "Attack Index"});
  });
}
