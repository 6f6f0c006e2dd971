#pragma once
// The settings panel: the sound-effects and music switches with their volumes, the stick
// sensitivity, fullscreen and the window's size, the network and the reminder switches. Each
// switch is a pair of buttons of which only the one showing the current state is visible; every
// value goes to the preference store as soon as it changes and takes effect at once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

class Setting : public qf::Component {
 public:
  // Position 0 is shown while the effects (the music, ...) are on, position 1 while they are off.
  std::vector<qf::Ref<qf::ui::Button>> soundButton;
  std::vector<qf::Ref<qf::ui::Button>> musicButton;
  qf::Ref<qf::ui::Slider> sensitivitySlider;
  qf::Ref<qf::ui::Slider> soundVolumeSlider;
  qf::Ref<qf::ui::Slider> musicVolumeSlider;
  std::vector<qf::Ref<qf::ui::Button>> fullscreenButton;
  qf::Ref<qf::ui::Text> windowSizeText;
  std::vector<qf::Ref<qf::ui::Button>> networkButton;
  std::vector<qf::Ref<qf::ui::Button>> reminderButton;

  void Start() override;

  // "true" switches off, anything else on; the value is stored as given.
  void SoundVolume(const std::string& val);
  void MusicVolume(const std::string& val);
  // Stores the slider's value; the stick follows it (on screen and on a controller).
  void TouchSensitivity();
  // Store the volume sliders' values and apply them to the sounds playing.
  void EffectsLevel();
  void MusicLevel();
  // "true" fills the screen, anything else is a window.
  void FullscreenSwitch(const std::string& val);
  // The next of the offered window sizes, after the last the first.
  void NextWindowSize();
  // "true" switches off: no web request at all; anything else on.
  void NetworkSwitch(const std::string& val);
  // "true" switches the reminder notification off and cancels the one scheduled.
  void ReminderSwitch(const std::string& val);

 private:
  void ShowWindowSize();
};
