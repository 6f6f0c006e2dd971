#pragma once
// What the menu screens ask of the rest of the game: ad placements from the dispatcher, found by
// its tag at the moment of each request, and the button click.
#include "ads/ad_constants.h"

namespace MenuCalls {

// Sets the ad state to `placement` and asks the dispatcher to change state; without a
// dispatcher only the state is set.
void RequestPlacement(AdConstants::States placement);

// The button click of the live sound manager (silent unless effects are switched on).
void PlayButtonSound();

// Hides (true) or shows (false) the live sound manager's background-music object.
void SwitchMusicOff(bool off);

}  // namespace MenuCalls
