/*
 * A contact that the strike volume accepts goes to Apply, which picks the outcome by the struck
 * object's tag: a blocked strike, a struck fighter or a struck enemy. Effects that last are undone
 * by delayed calls: ReleaseFighter frees a held fighter, and EndThrow finishes a round kick's
 * throw. The throw lives in thrownEnemy and throwing, which Throw sets and FixedUpdate reads at
 * each physics step until EndThrow clears the flag.
 */
#include "game/hit_rules.h"

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/render/scene_shapes.h"
#include "game/gameplay_manager.h"
#include "game/sound_manager.h"
#include "packages/thirdperson/strike_volume.h"

namespace {

bool IsEnemyStrike(const std::string& damageType) { return damageType == "EnemyPunch" || damageType == "EnemyKick"; }

SoundManager* Sounds() { return SoundManager::instance.get(); }

void FlashFigure(qf::GameObject* object) {
  if (auto* figure = object ? object->GetComponent<qf::render::Figure>() : nullptr) figure->Flash();
}

void FighterLooksAt(const qf::GameObject& object) {
  if (qf::GameObject* fighter = GamePlayManager::Fighter()) fighter->transform.LookAt(object.transform.position());
}

}  // namespace

// Only a strike lands, once on each body: a limb brushing past outside its strike's window, or
// meeting again a body its strike has already met, is no hit.
void HitRules::OnTriggerEnter(qf::Collider& other) {
  auto* volume = GetComponent<StrikeVolume>();
  if (volume && volume->Lands(other)) Apply(*other.gameObject(), volume->damageType);
}

// The damage type says who struck and how, the tag says who was hit. An object with none of the
// three tags gets no reaction.
void HitRules::Apply(qf::GameObject& hit, const std::string& damageType) {
  if (hit.CompareTag(GamePlayManager::kImmuneTag)) OnBlockedStrike(damageType);
  else if (hit.CompareTag(GamePlayManager::kVulnerableTag)) OnFighterStruck(damageType);
  else if (hit.CompareTag("Respawn")) OnEnemyStruck(hit, damageType);
}

void HitRules::OnBlockedStrike(const std::string& damageType) {
  // The tag alone does not show that an enemy struck, so a "Punch" or "Kick" meeting an object
  // with this tag stays silent.
  if (!IsEnemyStrike(damageType) || !Sounds()) return;
  Sounds()->EnemyPunchSound();
  Sounds()->PlayerBlockingImpactSound();
}

void HitRules::OnFighterStruck(const std::string& damageType) {
  if (!IsEnemyStrike(damageType)) return;
  const bool punch = damageType == "EnemyPunch";
  if (Sounds()) {
    Sounds()->EnemyPunchSound();
    punch ? Sounds()->PlayerPunchImpactSound() : Sounds()->PlayerKickImpactSound();
  }
  FlashFigure(GamePlayManager::Fighter());
  GamePlayManager::SetFighterKinematic(true);
  Invoke("ReleaseFighter", punch ? kPunchHold : kKickHold);
}

void HitRules::OnEnemyStruck(qf::GameObject& enemy, const std::string& damageType) {
  // A round kick leaves here without the flash or the short push, since the reaction's root motion
  // does the moving.
  if (damageType == "RoundKick") return Throw(enemy);
  // An enemy's own "EnemyPunch" or "EnemyKick" stops here, so one enemy's strike on another
  // neither sounds nor pushes.
  if (damageType != "Punch" && damageType != "Kick" && damageType != "PickUpHit") return;
  if (Sounds()) {
    if (damageType == "Punch") Sounds()->PlayerPunchSound();
    else if (damageType == "Kick") Sounds()->PlayerKickSound();
    else Sounds()->PlayBaseBallSound();
  }
  FighterLooksAt(enemy);
  FlashFigure(&enemy);
  KnockBack(enemy);
}

// The struck enemy gives a short step back, away from the fighter.
void HitRules::KnockBack(qf::GameObject& enemy) {
  qf::GameObject* fighter = GamePlayManager::Fighter();
  if (!fighter) return;
  qf::Vec3 away = enemy.transform.position() - fighter->transform.position();
  // The push stays level. With the fighter at the origin and the enemy at (3, 1, 4), the direction
  // becomes (0.6, 0, 0.8) and the enemy moves by (0.15, 0, 0.2).
  away.y = 0;
  // Two figures on the same ground spot give no direction, and normalizing a zero vector would put
  // NaN into the enemy's position.
  if (glm::length(away) < 1e-3f) return;
  enemy.transform.setPosition(enemy.transform.position() + glm::normalize(away) * kKnockBack);
}

// The enemy turns to the fighter and falls back in its "Thrown" reaction, whose root motion
// carries it away from the fighter.
void HitRules::Throw(qf::GameObject& enemy) {
  thrownEnemy = &enemy;
  if (qf::GameObject* fighter = GamePlayManager::Fighter()) {
    const qf::Vec3 from = fighter->transform.position();
    // Aiming at the fighter's x and z but at the enemy's own height turns the enemy without
    // tilting it.
    enemy.transform.LookAt({from.x, enemy.transform.position().y, from.z});
  }
  if (auto* animator = enemy.GetComponent<qf::Animator>()) animator->Play(kThrownState);
  if (Sounds()) {
    Sounds()->PlayerRoundKickSound();
    Sounds()->EnemyImpactKickSound();
  }
  throwing = true;
  Invoke("EndThrow", kThrowSeconds);
}

void HitRules::FixedUpdate() {
  // Setting it again at every step means that a change made elsewhere during the throw lasts only
  // until the next step.
  if (throwing) SetThrownRootMotion(true);
}

void HitRules::EndThrow() {
  // The enemy has moved since the kick, so the fighter turns to where it ended up. The reference
  // to it is kept afterwards; the flag alone tells whether a throw is running.
  if (thrownEnemy) FighterLooksAt(*thrownEnemy);
  SetThrownRootMotion(false);
  throwing = false;
}

void HitRules::SetThrownRootMotion(bool on) {
  if (!thrownEnemy) return;
  if (auto* animator = thrownEnemy->GetComponent<qf::Animator>()) animator->applyRootMotion = on;
}

void HitRules::ReleaseFighter() { GamePlayManager::SetFighterKinematic(false); }

QF_REGISTER_TYPE(HitRules) {
  type.field("thrownEnemy", &HitRules::thrownEnemy);
  type.field("throwing", &HitRules::throwing);
  type.op("ReleaseFighter", &HitRules::ReleaseFighter);
  type.need("", qf::needs::Beside<StrikeVolume>("the strikes it judges"));
  type.op("EndThrow", &HitRules::EndThrow);
}
