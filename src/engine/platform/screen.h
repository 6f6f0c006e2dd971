#pragma once
// Screen settings the game asks for; the window backend applies them.
#include <optional>
#include <string_view>

namespace qf::Screen {

// Keep the display awake (no dimming, no screen saver) for the rest of the run.
void SetNeverSleep(bool neverSleep);
bool neverSleep();

// The frame rate the game asks for; 0 until asked (the platform's own pace).
void SetTargetFrameRate(int framesPerSecond);
int targetFrameRate();

// Fullscreen and the window's size as the game asks for them; the window follows at its next
// frame. Headless they are only kept.
void SetFullscreen(bool fullscreen);
bool fullscreen();
struct Size {
  int width = 0, height = 0;  // 0: not asked for
  bool operator==(const Size&) const = default;
};
void SetWindowSize(Size size);
// "WxH", each from 64 to 16384 pixels; nullopt for anything else.
std::optional<Size> ParseSize(std::string_view text);
Size windowSize();

}  // namespace qf::Screen
