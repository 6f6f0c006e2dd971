/*
 * Pushes the stored settings into the engine's audio, screen, input and web request layers; each
 * step rereads the store, so a changed setting must be stored before it is applied.
 */
#include "state/player_settings.h"

#include "engine/audio/audio.h"
#include "engine/net/web_request.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/prefs/prefs.h"
#include "state/pref_keys.h"

using qf::Prefs;

namespace PlayerSettings {
namespace {

// Outlives ApplyStored, so a later ApplyNetwork cannot go online by the stored switch alone.
bool offlineForRun = false;

bool SwitchOn(const char* key) { return Prefs::GetString(key) == PrefKeys::kTrue; }

}  // namespace

void ApplyStored(bool offlineRun, bool keepWindowSize) {
  offlineForRun = offlineRun;
  ApplyVolumes();
  // ApplyScreen would also put a stored size over the one from the command line.
  if (keepWindowSize) qf::Screen::SetFullscreen(fullscreen());
  else ApplyScreen();
  ApplySensitivity();
  ApplyNetwork();
}

void ApplyVolumes() {
  qf::Audio::SetVolumes(Prefs::GetFloat(PrefKeys::SoundVolume, PrefKeys::kAbsentVolume),
                        Prefs::GetFloat(PrefKeys::MusicVolume, PrefKeys::kAbsentVolume));
}

void ApplyScreen() {
  qf::Screen::SetFullscreen(fullscreen());
  // Text that ParseSize cannot turn into a size leaves the window's size alone.
  if (auto size = qf::Screen::ParseSize(windowSize())) qf::Screen::SetWindowSize(*size);
}

void ApplySensitivity() {
  qf::Input::SetStickSensitivity(Prefs::GetFloat(PrefKeys::SensitivityManager, PrefKeys::kFirstSensitivity));
}

void ApplyNetwork() { qf::WebRequest::SetOffline(networkOff()); }

bool fullscreen() { return SwitchOn(PrefKeys::Fullscreen); }
std::string windowSize() {
  std::string stored = Prefs::GetString(PrefKeys::WindowSize);
  if (!stored.empty()) return stored;
  auto now = qf::Screen::windowSize();  // the window's own, from the command line
  return now.width > 0 ? std::to_string(now.width) + "x" + std::to_string(now.height) : "";
}
// Either source is enough to keep the network off.
bool networkOff() { return offlineForRun || SwitchOn(PrefKeys::OfflineMode); }
bool reminderOff() { return SwitchOn(PrefKeys::ReminderOff); }

}  // namespace PlayerSettings
