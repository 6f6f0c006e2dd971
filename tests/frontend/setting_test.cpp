// The settings panel: its two switches as button pairs, their clicks, the music object, and the
// sensitivity slider kept in the store.
#include "frontend/setting.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/controls.h"
#include "state/pref_keys.h"
#include "game/sound_manager.h"
#include "support/test_support.h"

namespace {

using qf::GameObject;
using qf::Prefs;

constexpr double kFrame = 1.0 / 60;
const char* kClick = "button";

// What a pair of switch buttons shows: the "on" button (position 0) or the "off" one.
enum class Shows { On, Off };

// A launch of the menu scene: the sound manager with its music object, and the settings panel,
// closed, with its two button pairs and the slider.
class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    Prefs::Open(file);
    Launch();
  }
  void TearDown() override {
    world.reset();
    Prefs::Close();
  }

  // The scene built afresh; the store keeps what it holds.
  void Launch() {
    world.reset();
    world = std::make_unique<qf::World>();
    GameObject* sounds = world->CreateObject("MenuManager");
    sounds->AddComponent<qf::AudioSource>();
    auto* manager = sounds->AddComponent<SoundManager>();
    manager->buttonSound.name = kClick;
    manager->bgMusic = music = world->CreateObject("BackgroundMusic");

    panel = world->CreateObject("SettingsPanel");
    panel->SetActive(false);
    setting = panel->AddComponent<Setting>();
    for (const char* name : {"SoundOn", "SoundOff"})
      setting->soundButton.push_back(world->CreateObject(name, panel)->AddComponent<qf::ui::Button>());
    for (const char* name : {"MusicOn", "MusicOff"})
      setting->musicButton.push_back(world->CreateObject(name, panel)->AddComponent<qf::ui::Button>());
    setting->sensitivitySlider = world->CreateObject("Sensitivity", panel)->AddComponent<qf::ui::Slider>();
    setting->sensitivitySlider->minValue = 0.1f;
    setting->sensitivitySlider->maxValue = 2;
    world->Frame(kFrame);  // the sound manager starts with the scene
  }
  // The app quits and starts again.
  void Relaunch() {
    world.reset();
    Prefs::Close();
    Prefs::Open(file);
    Launch();
  }
  void Open() {
    panel->SetActive(true);
    world->Frame(kFrame);
  }
  static void Store(const char* key, std::optional<std::string> value) {
    if (value) Prefs::SetString(key, *value);
    else Prefs::DeleteKey(key);
  }
  static int Clicks() {
    int clicks = 0;
    for (const qf::Audio::Played& played : qf::Audio::TakeNew()) clicks += played.clip == kClick && played.music.empty();
    return clicks;
  }
  static std::optional<Shows> Showing(const std::vector<qf::Ref<qf::ui::Button>>& pair) {
    const bool on = pair[0]->gameObject()->activeSelf(), off = pair[1]->gameObject()->activeSelf();
    if (on == off) return std::nullopt;  // both or neither: a broken switch
    return on ? Shows::On : Shows::Off;
  }

  qf::test::TempDir dir;
  std::string file = dir.file("prefs.db");
  std::unique_ptr<qf::World> world;
  GameObject* music = nullptr;
  GameObject* panel = nullptr;
  Setting* setting = nullptr;
};

TEST_F(SettingTest, OpeningShowsTheStoredSwitchesAndStoresWhatItRead) {
  struct Case {
    std::optional<std::string> sound, music;
    Shows soundShows, musicShows;
    bool musicPlays;
    int clicks;
  };
  const Case cases[] = {
      {"false", "true", Shows::On, Shows::Off, false, 2},  // the first run: each switch clicks once
      {"true", "false", Shows::Off, Shows::On, true, 0},
      {"true", "true", Shows::Off, Shows::Off, false, 0},
      {std::nullopt, std::nullopt, Shows::On, Shows::On, true, 0},  // effects silent, though not shown as off
      {"yes", "TRUE", Shows::On, Shows::On, true, 0},
  };
  for (const Case& c : cases) {
    Store(PrefKeys::SoundManager, c.sound);
    Store(PrefKeys::MusicManager, c.music);
    Launch();
    Clicks();
    Open();
    const std::string label = "sound " + c.sound.value_or("(absent)") + ", music " + c.music.value_or("(absent)");
    EXPECT_EQ(Showing(setting->soundButton), c.soundShows) << label;
    EXPECT_EQ(Showing(setting->musicButton), c.musicShows) << label;
    EXPECT_EQ(music->activeSelf(), c.musicPlays) << label;
    EXPECT_EQ(Clicks(), c.clicks) << label;
    EXPECT_EQ(Prefs::GetString(PrefKeys::SoundManager), c.sound.value_or("")) << label;
    EXPECT_EQ(Prefs::GetString(PrefKeys::MusicManager), c.music.value_or("")) << label;
    EXPECT_TRUE(Prefs::HasKey(PrefKeys::SoundManager) && Prefs::HasKey(PrefKeys::MusicManager)) << label;
  }
}

TEST_F(SettingTest, SwitchesFlipTheirButtonsAndClickOnlyWhenEffectsAreHeard) {
  struct Case {
    const char* effectsBefore;
    bool soundSwitch;  // else the music switch
    const char* value;
    Shows shows;
    int clicks;
  };
  const Case cases[] = {
      {"true", true, "false", Shows::On, 1},    // effects on: the click is heard at once
      {"false", true, "true", Shows::Off, 0},   // effects off: silent
      {"false", false, "false", Shows::On, 1},  // music on while effects are heard
      {"false", false, "true", Shows::Off, 1},
      {"true", false, "false", Shows::On, 0},   // music switches silently while effects are off
  };
  Open();
  for (const Case& c : cases) {
    Prefs::SetString(PrefKeys::SoundManager, c.effectsBefore);
    Clicks();
    if (c.soundSwitch) setting->SoundVolume(c.value);
    else setting->MusicVolume(c.value);
    const char* key = c.soundSwitch ? PrefKeys::SoundManager : PrefKeys::MusicManager;
    const std::string label = std::string(key) + " " + c.value + " with effects " + c.effectsBefore;
    EXPECT_EQ(Prefs::GetString(key), c.value) << label;
    EXPECT_EQ(Showing(c.soundSwitch ? setting->soundButton : setting->musicButton), c.shows) << label;
    EXPECT_EQ(Clicks(), c.clicks) << label;
    if (!c.soundSwitch) {
      EXPECT_EQ(music->activeSelf(), c.shows == Shows::On) << label;
    }
  }
}

TEST_F(SettingTest, TheSliderIsStoredAndShownAgainAfterARestart) {
  Prefs::SetFloat(PrefKeys::SensitivityManager, 1.0f);
  Open();
  EXPECT_FLOAT_EQ(setting->sensitivitySlider->value, 1.0f);
  setting->sensitivitySlider->SetValue(1.6f);
  setting->TouchSensitivity();
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SensitivityManager), 1.6f);

  Relaunch();  // the panel is built afresh, its slider at the scene's 0
  Open();
  EXPECT_FLOAT_EQ(setting->sensitivitySlider->value, 1.6f);
}

}  // namespace
