#include "game/pick_ups.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "game/gameplay_ui_controller.h"

namespace {

void ShowSwingButton(bool shown) {
  if (GamePlayUIController::instance) GamePlayUIController::instance->PickUpAnimButton(shown);
}

}  // namespace

void PickUpGenerator::Start() {
  const int chosen = qf::Random::Range(0, kCandidates);
  if (chosen < int(allPickUps.size()) && allPickUps[chosen]) allPickUps[chosen]->SetActive(true);
}

void PickUpManager::Start() { StartCoroutine(PlayerRotation()); }

qf::Routine PickUpManager::PlayerRotation() {
  for (;;) {
    co_await qf::WaitForSeconds{kUprightSeconds};
    transform().setRotation(Upright(transform().rotation()));
  }
}

// The rotation as heading, then pitch, then roll (yaw about y, pitch about x, roll about z, the
// order of the engine's Euler angles for a character); the heading and roll are read off the
// rotated axes, so a heading past 90 degrees does not fold into pitch and roll.
qf::Quat PickUpManager::Upright(const qf::Quat& rotation) {
  const glm::mat3 axes = glm::mat3_cast(rotation);
  const float yaw = std::atan2(axes[2][0], axes[2][2]);
  const float roll = std::atan2(axes[0][1], axes[1][1]);
  return glm::angleAxis(yaw, qf::Vec3(0, 1, 0)) * glm::angleAxis(roll, qf::Vec3(0, 0, 1));
}

void PickUpManager::OnTriggerEnter(qf::Collider& other) {
  qf::GameObject& volume = *other.gameObject();
  if (volume.CompareTag("BaseBallBat")) TakeWeapon(volume, kBaseBallBat);
  if (volume.CompareTag("Guitar")) TakeWeapon(volume, kGuitar);
  if (volume.CompareTag("Hammer")) TakeWeapon(volume, kHammer);
}

void PickUpManager::TakeWeapon(qf::GameObject& pickUpCollider, Weapon weapon) {
  qf::Destroy(pickUpCollider.parent() ? pickUpCollider.parent() : &pickUpCollider);
  ShowSwingButton(true);
  ShowHeld(weapon, true);
}

void PickUpManager::DisablePickUp() {
  ShowHeld(kBaseBallBat, false);
  ShowSwingButton(false);
}

void PickUpManager::ShowHeld(Weapon weapon, bool shown) {
  if (weapon < int(pickUp.size()) && pickUp[weapon]) pickUp[weapon]->SetActive(shown);
}

QF_REGISTER_TYPE(PickUpGenerator) {
  type.field("allPickUps", &PickUpGenerator::allPickUps);
  type.need("allPickUps", qf::needs::Wired(&PickUpGenerator::allPickUps));
}

QF_REGISTER_TYPE(PickUpManager) {
  type.field("pickUp", &PickUpManager::pickUp);
  type.need("pickUp", qf::needs::Positions(&PickUpManager::pickUp, {"the held bat", "the held guitar", "the held hammer"}));
  type.op("DisablePickUp", &PickUpManager::DisablePickUp);
}
