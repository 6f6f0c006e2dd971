#include "frontend/setting.h"

#include "engine/core/needs.h"
#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "frontend/menu_calls.h"
#include "game/pref_keys.h"

using qf::Prefs;

namespace {

// Shows the button of the switch's state: position 0 for on, 1 for off.
void ShowState(std::vector<qf::Ref<qf::ui::Button>>& pair, bool off) {
  for (size_t i = 0; i < pair.size() && i < 2; ++i)
    if (pair[i]) pair[i]->gameObject()->SetActive((i == 1) == off);
}

bool EffectsOn() { return Prefs::GetString(PrefKeys::SoundManager) == PrefKeys::kFalse; }

}  // namespace

// Runs both switches with what is stored, so a missing key is stored as the empty text.
void Setting::Start() {
  SoundVolume(Prefs::GetString(PrefKeys::SoundManager));
  MusicVolume(Prefs::GetString(PrefKeys::MusicManager));
  if (sensitivitySlider) sensitivitySlider->SetValue(Prefs::GetFloat(PrefKeys::SensitivityManager));
}

// Switching the effects on plays the click at once; switching them off is silent.
void Setting::SoundVolume(const std::string& val) {
  Prefs::SetString(PrefKeys::SoundManager, val);
  const bool off = Prefs::GetString(PrefKeys::SoundManager) == PrefKeys::kTrue;
  ShowState(soundButton, off);
  if (!off) MenuCalls::PlayButtonSound();
}

void Setting::MusicVolume(const std::string& val) {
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
}

QF_REGISTER_TYPE(Setting) {
  type.field("soundButton", &Setting::soundButton);
  type.field("musicButton", &Setting::musicButton);
  type.field("sensitivitySlider", &Setting::sensitivitySlider);
  type.op("SoundVolume", &Setting::SoundVolume);
  type.op("MusicVolume", &Setting::MusicVolume);
  type.op("TouchSensitivity", &Setting::TouchSensitivity);
  type.need("soundButton", qf::needs::Positions(&Setting::soundButton, {"the button shown while on", "the button shown while off"}));
  type.need("musicButton", qf::needs::Positions(&Setting::musicButton, {"the button shown while on", "the button shown while off"}));
  type.need("sensitivitySlider", qf::needs::Wired(&Setting::sensitivitySlider));
}
