#pragma once
// A strike volume: a trigger collider on a fist, foot or weapon. While the strike is active
// (between the animation events StrikeOn and StrikeOff) a collider entering it whose object is
// tagged with one of `targetTags` takes `damage` on the CharacterHealth of its object or the
// nearest one above it. A strike meets each character once: a body knocked out of the volume
// and back in during the same strike is not struck again.
//
// The owner's Animator fires StrikeOn/StrikeOff on the owner's object, not on the limb, so at
// Awake the volume makes sure its owner carries a StrikeEventRelay that passes them down to it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qf {
class Collider;
}

class StrikeVolume : public qf::Component {
 public:
  std::string damageType;
  float damage = 10;
  std::vector<std::string> targetTags;
  bool strikeActive = false;
  // The character this volume strikes for. Left empty, it is the nearest object above that
  // carries an Animator, else the root.
  qf::Ref<qf::GameObject> owner;

  void Awake() override;
  void OnTriggerEnter(qf::Collider& other) override;

  // An empty kind, or this volume's damage type, switches it; other kinds leave it alone.
  void StrikeOn(const std::string& kind);
  void StrikeOff(const std::string& kind);

  bool IsTarget(const qf::GameObject& object) const;
  qf::GameObject* Owner() const;
  // Whether `other` entering now is a blow of the active strike: the strike is on, `other` is a
  // body (not another limb's volume, a trigger) and the strike has not met its character (or
  // object) yet.
  bool Lands(const qf::Collider& other) const;

 private:
  static qf::Object* Struck(qf::GameObject& hit);
  std::vector<qf::Ref<qf::Object>> met_;  // the characters the active strike has met
};
