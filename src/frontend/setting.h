#pragma once
// The settings panel: the sound-effects and music switches and the touch sensitivity. Each
// switch is a pair of buttons of which only the one showing the current state is visible; every
// value goes to the preference store as soon as it changes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

class Setting : public qf::Component {
 public:
  // Position 0 is shown while the effects (the music) are on, position 1 while they are off.
  std::vector<qf::Ref<qf::ui::Button>> soundButton;
  std::vector<qf::Ref<qf::ui::Button>> musicButton;
  qf::Ref<qf::ui::Slider> sensitivitySlider;

  void Start() override;

  // "true" switches off, anything else on; the value is stored as given.
  void SoundVolume(const std::string& val);
  void MusicVolume(const std::string& val);
  void TouchSensitivity();
};
