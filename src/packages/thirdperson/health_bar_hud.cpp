/*
 * Eases a slider toward a character's health by a fixed share of the remaining gap per frame, then
 * calls the hook for derived HUDs.
 */
#include "packages/thirdperson/health_bar_hud.h"

#include <glm/common.hpp>

#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

void HealthBarHud::Update() {
  if (qf::Time::timeScale() == 0 || !healthBar || !character) return;  // a paused game keeps its bar
  // With a fixed step of 0.02 the share is 0.04: a bar at 100 heading for 50 shows 98 after one
  // frame.
  const float step = 2 * qf::Time::fixedDeltaTime();
  healthBar->maxValue = glm::mix(healthBar->maxValue, character->maxHealth, step);
  healthBar->value = glm::mix(healthBar->value, character->currentHealth, step);
  OnBarRefreshed();
}

QF_REGISTER_TYPE(HealthBarHud) {
  type.field("healthBar", &HealthBarHud::healthBar);
  type.field("character", &HealthBarHud::character);
  type.need("healthBar", qf::needs::Wired(&HealthBarHud::healthBar));
  type.need("character", qf::needs::Wired(&HealthBarHud::character));
}
