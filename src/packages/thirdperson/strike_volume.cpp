/*
 * Turns trigger contacts into damage, at most once per character and strike. StrikeOn opens a
 * strike with an empty list of met characters, OnTriggerEnter asks Lands whether a contact counts,
 * records it and then hurts tagged targets, and StrikeOff closes the strike. Awake fixes the owner
 * and gives it the relay through which animation events arrive.
 */
#include "packages/thirdperson/strike_volume.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/strike_event_relay.h"

namespace {

// Starts at the object itself and climbs, so the nearest health wins; a null object gives null.
CharacterHealth* HealthOf(qf::GameObject* object) {
  for (; object; object = object->parent())
    if (auto* health = object->GetComponent<CharacterHealth>()) return health;
  return nullptr;
}

}  // namespace

void StrikeVolume::Awake() {
  // Stored because Owner returns a set owner first: later calls skip the search, and the relay's
  // owner check keeps matching even if the volume is moved under another parent.
  owner = Owner();
  if (!owner->GetComponent<StrikeEventRelay>()) owner->AddComponent<StrikeEventRelay>();
}

qf::GameObject* StrikeVolume::Owner() const {
  if (owner) return owner.get();
  for (qf::GameObject* object = gameObject(); object; object = object->parent())
    if (object->GetComponent<qf::Animator>()) return object;
  return gameObject()->root();
}

// The character a collider belongs to, or its own object when it has no health.
qf::Object* StrikeVolume::Struck(qf::GameObject& hit) {
  if (CharacterHealth* health = HealthOf(&hit)) return health;
  return &hit;
}

// A fist that brushes the other side's guarding fist first must still land on the body behind it,
// so limbs' volumes are not met.
bool StrikeVolume::Lands(const qf::Collider& other) const {
  if (!strikeActive || other.isTrigger) return false;
  qf::Object* struck = Struck(*other.gameObject());
  // Compares characters rather than colliders, so a body made of several colliders under one
  // CharacterHealth is struck once.
  return std::none_of(met_.begin(), met_.end(), [&](const auto& m) { return m.get() == struck; });
}

void StrikeVolume::OnTriggerEnter(qf::Collider& other) {
  if (!Lands(other)) return;
  qf::GameObject* hit = other.gameObject();
  // Recorded before the tag check, so Lands answers false for a second contact even when the first
  // one hurt nobody.
  met_.push_back(Struck(*hit));
  if (!IsTarget(*hit)) return;
  if (CharacterHealth* health = HealthOf(hit)) health->Damage(damage);
}

bool StrikeVolume::IsTarget(const qf::GameObject& object) const {
  return std::find(targetTags.begin(), targetTags.end(), object.tag) != targetTags.end();
}

void StrikeVolume::StrikeOn(const std::string& kind) {
  if (kind.empty() || kind == damageType) {
    strikeActive = true;
    // Forgetting the met characters lets the next strike hurt them again; a repeated StrikeOn
    // within a strike does the same.
    met_.clear();
  }
}

void StrikeVolume::StrikeOff(const std::string& kind) {
  if (kind.empty() || kind == damageType) strikeActive = false;
}

QF_REGISTER_TYPE(StrikeVolume) {
  type.field("damageType", &StrikeVolume::damageType);
  type.field("damage", &StrikeVolume::damage);
  type.field("targetTags", &StrikeVolume::targetTags);
  type.field("strikeActive", &StrikeVolume::strikeActive);
  type.field("owner", &StrikeVolume::owner);
  type.op("StrikeOn", &StrikeVolume::StrikeOn);
  type.op("StrikeOff", &StrikeVolume::StrikeOff);
  type.need("", [](const StrikeVolume& v) -> qf::Unmet {
    for (auto* collider : v.gameObject()->GetComponents<qf::Collider>())
      if (collider->isTrigger) return {};
    return "needs a trigger collider on its object (the volume strikes meet)";
  });
  type.need("targetTags", [](const StrikeVolume& v) -> qf::Unmet { return v.targetTags.empty() ? "empty: it hurts no one" : ""; });
}
