#pragma once
// Screen settings the game asks for; the window backend applies them.
namespace qf::Screen {

// Keep the display awake (no dimming, no screen saver) for the rest of the run.
void SetNeverSleep(bool neverSleep);
bool neverSleep();

}  // namespace qf::Screen
