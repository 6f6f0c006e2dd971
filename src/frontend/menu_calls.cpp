#include "frontend/menu_calls.h"

#include "ads/ad_controller.h"
#include "engine/core/game_object.h"
#include "game/sound_manager.h"

namespace MenuCalls {

void RequestPlacement(AdConstants::States placement) {
  AdConstants::currentState = placement;
  if (AdController* dispatcher = AdController::OnTaggedObject()) dispatcher->ChangeState();
}

void PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

void SwitchMusicOff(bool off) {
  if (SoundManager::instance) SoundManager::instance->bgDisable(off);
}

}  // namespace MenuCalls
