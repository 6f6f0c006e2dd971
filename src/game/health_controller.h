#pragma once
// A health bar floating over a character: every 0.2 s it turns to face the play camera and fills
// to the health of the character above it over that character's own maximum (over 100 for one
// without a maximum), so a weak thug's bar drops as far for a punch as it has health to lose.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"
#include "engine/ui/graphics.h"

class CharacterHealth;

class HealthController : public qf::Component {
 public:
  static constexpr float kRefreshSeconds = 0.2f;
  static constexpr float kFullHealth = 100;  // for a character whose maximum is 0

  qf::Ref<qf::ui::Image> healthSlider;  // the bar's fill

  void Start() override;
  void Refresh();

 private:
  qf::Routine HealthChecker();
  CharacterHealth* Character() const;
};
