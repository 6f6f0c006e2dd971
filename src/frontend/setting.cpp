/*
 * Each control of the settings screen follows one path: store the new value, read it back, show
 * it, then apply it through PlayerSettings, the sound manager or the notifications. Showing the
 * stored value and not the input keeps the screen in step with the preference store. Switches are
 * pairs of buttons of which one is visible, and ShowState picks it. Some keys record that a thing
 * is on and others that it is off, so the meaning of a stored "true" differs from switch to
 * switch.
 */
#include "frontend/setting.h"

#include <iterator>

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/platform/notifications.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "frontend/menu_calls.h"
#include "state/player_settings.h"
#include "state/pref_keys.h"

using qf::Prefs;

namespace {

// Shows the button of the switch's state: position 0 for on, 1 for off.
void ShowState(std::vector<qf::Ref<qf::ui::Button>>& pair, bool off) {
  // With `off` false, position 0 is shown and position 1 hidden; with `off` true it is the
  // reverse. Further positions are left alone.
  for (size_t i = 0; i < pair.size() && i < 2; ++i)
    if (pair[i]) pair[i]->gameObject()->SetActive((i == 1) == off);
}

// The key says whether the sound is off, so kFalse means the effects are on. Only that exact text
// counts here, while SoundVolume takes everything except kTrue as on.
bool EffectsOn() { return Prefs::GetString(PrefKeys::SoundManager) == PrefKeys::kFalse; }

// A desktop switch: stored as given, shown, and a click when the effects are on.
bool StoreSwitch(const char* key, const std::string& val, std::vector<qf::Ref<qf::ui::Button>>& pair, bool trueIsOn) {
  if (EffectsOn()) MenuCalls::PlayButtonSound();
  Prefs::SetString(key, val);
  // `trueIsOn` tells how to read the key: a stored kTrue gives on for Fullscreen (true) and off
  // for OfflineMode (false).
  bool on = (Prefs::GetString(key) == PrefKeys::kTrue) == trueIsOn;
  ShowState(pair, !on);
  return on;
}

void ShowLevel(qf::Ref<qf::ui::Slider>& slider, const char* key) {
  // kAbsentVolume is the level shown when nothing has been stored yet.
  if (slider) slider->SetValue(Prefs::GetFloat(key, PrefKeys::kAbsentVolume));
}

// Stores the slider's value and shows what the store holds.
void StoreLevel(qf::Ref<qf::ui::Slider>& slider, const char* key) {
  if (!slider) return;
  Prefs::SetFloat(key, slider->value);
  ShowLevel(slider, key);
  // ApplyVolumes is handed no level, so the new one has to be in the store before this call.
  PlayerSettings::ApplyVolumes();
}

}  // namespace

// Runs both sound switches with what is stored, so a missing key is stored as the empty text;
// the desktop's settings are only shown.
void Setting::Start() {
  SoundVolume(Prefs::GetString(PrefKeys::SoundManager));
  MusicVolume(Prefs::GetString(PrefKeys::MusicManager));
  if (sensitivitySlider) sensitivitySlider->SetValue(Prefs::GetFloat(PrefKeys::SensitivityManager));
  ShowLevel(soundVolumeSlider, PrefKeys::SoundVolume);
  ShowLevel(musicVolumeSlider, PrefKeys::MusicVolume);
  // ShowState expects "off", so fullscreen is negated, while the network and reminder getters
  // already answer in that sense.
  ShowState(fullscreenButton, !PlayerSettings::fullscreen());
  ShowWindowSize();
  ShowState(networkButton, PlayerSettings::networkOff());
  ShowState(reminderButton, PlayerSettings::reminderOff());
}

// Switching the effects on plays the click at once; switching them off is silent.
void Setting::SoundVolume(const std::string& val) {
  // Stored before the click is asked for, because the click is silent unless the effects are
  // switched on.
  Prefs::SetString(PrefKeys::SoundManager, val);
  const bool off = Prefs::GetString(PrefKeys::SoundManager) == PrefKeys::kTrue;
  ShowState(soundButton, off);
  if (!off) MenuCalls::PlayButtonSound();
}

void Setting::MusicVolume(const std::string& val) {
  // The click depends on the effects switch, not on the music switch being changed.
  if (EffectsOn()) MenuCalls::PlayButtonSound();
  Prefs::SetString(PrefKeys::MusicManager, val);
  const bool off = Prefs::GetString(PrefKeys::MusicManager) == PrefKeys::kTrue;
  ShowState(musicButton, off);
  MenuCalls::SwitchMusicOff(off);
}

// The slider then shows what the store holds.
void Setting::TouchSensitivity() {
  if (!sensitivitySlider) return;
  Prefs::SetFloat(PrefKeys::SensitivityManager, sensitivitySlider->value);
  sensitivitySlider->SetValue(Prefs::GetFloat(PrefKeys::SensitivityManager));
  PlayerSettings::ApplySensitivity();
}

void Setting::EffectsLevel() { StoreLevel(soundVolumeSlider, PrefKeys::SoundVolume); }
void Setting::MusicLevel() { StoreLevel(musicVolumeSlider, PrefKeys::MusicVolume); }

void Setting::FullscreenSwitch(const std::string& val) {
  StoreSwitch(PrefKeys::Fullscreen, val, fullscreenButton, true);
  PlayerSettings::ApplyScreen();
}

void Setting::NextWindowSize() {
  if (EffectsOn()) MenuCalls::PlayButtonSound();
  const auto& sizes = PlayerSettings::kWindowSizes;
  const size_t count = std::size(sizes);
  std::string now = PlayerSettings::windowSize();
  // No stored size stands for the first one, as in ShowWindowSize, so the first press moves on to
  // the second size.
  if (now.empty()) now = sizes[0];
  // A stored size that is not in the list matches nothing and leads back to the first.
  size_t next = 0;
  for (size_t i = 0; i < count; ++i)
    if (now == sizes[i]) next = (i + 1) % count;
  // The modulo above wraps the choice: with 4 sizes, index 3 leads to (3 + 1) % 4 = 0.
  Prefs::SetString(PrefKeys::WindowSize, sizes[next]);
  ShowWindowSize();
  PlayerSettings::ApplyScreen();
}

void Setting::ShowWindowSize() {
  if (!windowSizeText) return;
  std::string size = PlayerSettings::windowSize();
  windowSizeText->text = size.empty() ? PlayerSettings::kWindowSizes[0] : size;
}

void Setting::NetworkSwitch(const std::string& val) {
  // Passes false because the key stores offline mode: kTrue there means the network is off.
  StoreSwitch(PrefKeys::OfflineMode, val, networkButton, false);
  PlayerSettings::ApplyNetwork();
  // A run started with --offline stays offline; the button shows it.
  ShowState(networkButton, PlayerSettings::networkOff());
}

void Setting::ReminderSwitch(const std::string& val) {
  // Switching off also cancels the notifications already scheduled; switching on only stores and
  // shows the state, and schedules nothing here.
  if (!StoreSwitch(PrefKeys::ReminderOff, val, reminderButton, false)) qf::LocalNotifications::CancelAll();
}

QF_REGISTER_TYPE(Setting) {
  type.field("soundButton", &Setting::soundButton);
  type.field("musicButton", &Setting::musicButton);
  type.field("sensitivitySlider", &Setting::sensitivitySlider);
  type.op("SoundVolume", &Setting::SoundVolume);
  type.op("MusicVolume", &Setting::MusicVolume);
  type.op("TouchSensitivity", &Setting::TouchSensitivity);
  type.field("soundVolumeSlider", &Setting::soundVolumeSlider);
  type.field("musicVolumeSlider", &Setting::musicVolumeSlider);
  type.field("fullscreenButton", &Setting::fullscreenButton);
  type.field("windowSizeText", &Setting::windowSizeText);
  type.field("networkButton", &Setting::networkButton);
  type.field("reminderButton", &Setting::reminderButton);
  type.op("EffectsLevel", &Setting::EffectsLevel);
  type.op("MusicLevel", &Setting::MusicLevel);
  type.op("FullscreenSwitch", &Setting::FullscreenSwitch);
  type.op("NextWindowSize", &Setting::NextWindowSize);
  type.op("NetworkSwitch", &Setting::NetworkSwitch);
  type.op("ReminderSwitch", &Setting::ReminderSwitch);
  // The order of the two descriptions is the order ShowState relies on: position 0 for on, 1 for
  // off.
  type.need("soundButton", qf::needs::Positions(&Setting::soundButton, {"the button shown while on", "the button shown while off"}));
  type.need("musicButton", qf::needs::Positions(&Setting::musicButton, {"the button shown while on", "the button shown while off"}));
  // The desktop controls have no entry here; the code above passes over those that are not set.
  type.need("sensitivitySlider", qf::needs::Wired(&Setting::sensitivitySlider));
}
