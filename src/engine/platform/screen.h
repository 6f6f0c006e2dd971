#pragma once
// Screen settings the game asks for; the window backend applies them.
namespace qf::Screen {

// Keep the display awake (no dimming, no screen saver) for the rest of the run.
void SetNeverSleep(bool neverSleep);
bool neverSleep();

// The frame rate the game asks for; 0 until asked (the platform's own pace).
void SetTargetFrameRate(int framesPerSecond);
int targetFrameRate();

}  // namespace qf::Screen
