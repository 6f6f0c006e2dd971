/*
 * Copies each refreshed bar value into shared state and runs the one-time refill offer. A low bar
 * leads to OpenRefillOffer, which schedules the freeze, shows the panel and makes the fighter
 * immune. RefillHealth then drops a freeze still pending, heals, hides the panel and leaves the
 * end of immunity to a delayed Tag. The delayed calls go by name, and those names are registered
 * at the end.
 */
#include "game/player_health_hud.h"

#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"

namespace {

void ShowRefillPanel(bool shown) {
  if (GamePlayUIController::instance && GamePlayUIController::instance->healthRefill)
    GamePlayUIController::instance->healthRefill->SetActive(shown);
}

}  // namespace

void PlayerHealthHud::OnBarRefreshed() {
  Constants::currentHealth = healthBar->value;
  // Strictly below: 40.9 opens the offer, exactly 41 does not.
  if (healthBar->value < kOfferBelow && healthRefillOffer) OpenRefillOffer();
}

// The fighter is immune while the player decides.
void PlayerHealthHud::OpenRefillOffer() {
  Invoke("FreezeGame", GamePlayUIController::kFreezeDelay);
  ShowRefillPanel(true);
  GamePlayManager::TagFighter(GamePlayManager::kImmuneTag);
  // Spent here, so further refreshes below the threshold do not open it again.
  healthRefillOffer = false;
}

void PlayerHealthHud::FreezeGame() { qf::Time::setTimeScale(0); }

void PlayerHealthHud::RefillHealth() {
  CancelPendingFreeze();
  if (character) character->SetHealth(100);
  ShowRefillPanel(false);
  Invoke("Tag", GamePlayUIController::kImmunityAfterResume);
}

void PlayerHealthHud::Tag() { GamePlayManager::TagFighter(GamePlayManager::kVulnerableTag); }

QF_REGISTER_TYPE(PlayerHealthHud) {
  type.base("HealthBarHud");
  type.field("healthRefillOffer", &PlayerHealthHud::healthRefillOffer);
  type.op("RefillHealth", &PlayerHealthHud::RefillHealth);
  type.op("Tag", &PlayerHealthHud::Tag);
  type.op("FreezeGame", &PlayerHealthHud::FreezeGame);
}
