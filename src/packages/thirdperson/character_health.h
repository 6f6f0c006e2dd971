#pragma once
// The health of a character (fighter or enemy). Health stays within 0..maxHealth; reaching 0
// kills the character once: onDeath runs a single time and later damage or healing is ignored.
#include "engine/core/component.h"
#include "engine/core/wiring.h"

class CharacterHealth final : public qf::Component {
 public:
  float maxHealth = 100;
  float currentHealth = 100;
  qf::Wiring onDeath;

  void Damage(float amount);
  void SetHealth(float value);
  bool isDead() const { return dead_; }

 private:
  bool dead_ = false;
};
