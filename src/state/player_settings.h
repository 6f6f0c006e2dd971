#pragma once
// The player's desktop settings beside the shipped switches, kept in the preference store: the
// two volumes, fullscreen and the window's size, the stick sensitivity, the network and the
// reminder notification. ApplyStored puts them to work at start; the settings panel stores each
// one and applies it at once through the same functions.
#include <string>

namespace PlayerSettings {

// The window sizes the settings offer, in order; the panel steps through them.
inline constexpr const char* kWindowSizes[] = {"1280x720", "1600x900", "1920x1080", "2560x1440"};

// At start, once the preference store is open. `offlineRun` (--offline) keeps the network off
// for the run whatever is stored; `keepWindowSize` leaves the window at the size the command
// line gave.
void ApplyStored(bool offlineRun, bool keepWindowSize);

void ApplyVolumes();      // "SoundVolume", "MusicVolume"
void ApplyScreen();       // "Fullscreen", "WindowSize"
void ApplySensitivity();  // "SensitivityManager" drives the on-screen joystick and the controller's stick
void ApplyNetwork();      // "OfflineMode": no web request at all while on

bool fullscreen();
std::string windowSize();  // "WxH": the stored one, else the window's; empty headless with none stored
bool networkOff();         // by the store or for this run
bool reminderOff();

}  // namespace PlayerSettings
