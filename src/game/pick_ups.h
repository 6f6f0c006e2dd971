#pragma once
// Weapon pick-ups. PickUpGenerator shows one of the level's first three pick-ups at random when
// the level starts. PickUpManager, on every fighter, puts a weapon into the fighter's hand when
// it walks into a pick-up (the pick-up's trigger collider, tagged with the weapon, is a child of
// the pick-up) and shows the HUD's weapon-swing button; it also keeps the fighter upright, since
// the hit rules turn it to look at the enemies it strikes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"

class PickUpGenerator : public qf::Component {
 public:
  static constexpr int kCandidates = 3;

  std::vector<qf::Ref<qf::GameObject>> allPickUps;  // all inactive in the scene

  void Start() override;
};

class PickUpManager : public qf::Component {
 public:
  enum Weapon { kBaseBallBat = 0, kGuitar = 1, kHammer = 2 };
  static constexpr float kUprightSeconds = 0.1f;

  std::vector<qf::Ref<qf::GameObject>> pickUp;  // held weapons, all inactive: bat, guitar, hammer

  void Start() override;
  void OnTriggerEnter(qf::Collider& other) override;
  // The end of the bat's use: the bat and the swing button go away.
  void DisablePickUp();

  // The same heading and roll with no pitch, whatever the heading.
  static qf::Quat Upright(const qf::Quat& rotation);

 private:
  qf::Routine PlayerRotation();
  void TakeWeapon(qf::GameObject& pickUpCollider, Weapon weapon);
  void ShowHeld(Weapon weapon, bool shown);
};
