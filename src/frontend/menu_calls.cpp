/*
 * Passes each menu request to the live SoundManager, and does nothing while there is none.
 */
#include "frontend/menu_calls.h"

#include "engine/core/game_object.h"
#include "game/sound_manager.h"

namespace MenuCalls {

void PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

void SwitchMusicOff(bool off) {
  if (SoundManager::instance) SoundManager::instance->bgDisable(off);
}

}  // namespace MenuCalls
