#pragma once
// What the menu screens ask of the sound manager: the button click and the music switch.

namespace MenuCalls {

// The button click of the live sound manager (silent unless effects are switched on).
void PlayButtonSound();

// Hides (true) or shows (false) the live sound manager's background-music object.
void SwitchMusicOff(bool off);

}  // namespace MenuCalls
