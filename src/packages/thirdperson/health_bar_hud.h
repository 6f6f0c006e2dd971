#pragma once
// The HUD bar of a character's health. Every frame while the game runs (time scale above 0) the
// bar's maximum and value ease toward the character's, then OnBarRefreshed lets a derived HUD
// react to the new value.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "packages/thirdperson/character_health.h"

class HealthBarHud : public qf::Component {
 public:
  qf::Ref<qf::ui::Slider> healthBar;
  qf::Ref<CharacterHealth> character;

  void Update() override;

 protected:
  virtual void OnBarRefreshed() {}
};
