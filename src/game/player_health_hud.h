#pragma once
// The fighter's health bar as the game uses it: each refresh copies the bar's value into
// Constants::currentHealth (level completion rates the player by what the bar shows), and the
// first time in a level run that the bar falls below 41 it opens the health-refill offer and
// pauses the fight.
#include "packages/thirdperson/health_bar_hud.h"

class PlayerHealthHud : public HealthBarHud {
 public:
  static constexpr float kOfferBelow = 41;

  bool healthRefillOffer = true;  // the offer can still be made in this level run

  // Full health (clamped to the character's maximum); the offer closes and the fighter can be
  // hurt again 3 s later.
  void RefillHealth();
  void Tag();
  void FreezeGame();
  // The player answered the offer (refill or decline) before the fight froze: the game goes on,
  // so the pending freeze must not stop it behind a closed offer.
  void CancelPendingFreeze() { CancelInvoke("FreezeGame"); }

 protected:
  void OnBarRefreshed() override;

 private:
  void OpenRefillOffer();
};
