#include "game/disable_object.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

void DisableObject::OnEnable() {
  // Leaves one pending hide: shown at 0 s and 1 s, the object goes at 2.3 s.
  CancelInvoke("Wait");
  Invoke("Wait", kShownSeconds);
}

void DisableObject::Wait() { gameObject()->SetActive(false); }

QF_REGISTER_TYPE(DisableObject) { type.op("Wait", &DisableObject::Wait); }
