/*
 * Walks the object tree down from its own object, passing a strike event to the volumes that name
 * this object as owner.
 */
#include "packages/thirdperson/strike_event_relay.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "packages/thirdperson/strike_volume.h"

void StrikeEventRelay::StrikeOn(const std::string& kind) { Switch(*gameObject(), kind, true); }
void StrikeEventRelay::StrikeOff(const std::string& kind) { Switch(*gameObject(), kind, false); }

void StrikeEventRelay::Switch(qf::GameObject& object, const std::string& kind, bool on) {
  // Volumes below that strike for another owner are skipped, yet the walk still goes on through
  // their children.
  for (auto* volume : object.GetComponents<StrikeVolume>())
    if (volume->Owner() == gameObject()) on ? volume->StrikeOn(kind) : volume->StrikeOff(kind);
  for (auto* child : object.children()) Switch(*child, kind, on);
}

QF_REGISTER_TYPE(StrikeEventRelay) {
  type.op("StrikeOn", &StrikeEventRelay::StrikeOn);
  type.op("StrikeOff", &StrikeEventRelay::StrikeOff);
}
