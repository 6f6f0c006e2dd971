/*
 * Every change of health goes through SetHealth, so the clamping and the single death are handled
 * in one place.
 */
#include "packages/thirdperson/character_health.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"

void CharacterHealth::Damage(float amount) { SetHealth(currentHealth - amount); }

void CharacterHealth::SetHealth(float value) {
  if (dead_ || std::isnan(value)) return;  // the dead stay dead; a NaN would poison the bar
  // A negative maxHealth counts as 0 here, because std::clamp is undefined when its lower bound
  // exceeds the upper.
  currentHealth = std::clamp(value, 0.0f, std::max(maxHealth, 0.0f));
  if (currentHealth > 0) return;
  // Set before the wiring runs, so a handler that calls Damage again returns at once.
  dead_ = true;
  onDeath.Invoke();
}

QF_REGISTER_TYPE(CharacterHealth) {
  type.field("maxHealth", &CharacterHealth::maxHealth);
  type.field("currentHealth", &CharacterHealth::currentHealth);
  type.field("onDeath", &CharacterHealth::onDeath);
  type.op("Damage", &CharacterHealth::Damage);
  type.op("SetHealth", &CharacterHealth::SetHealth);
}
