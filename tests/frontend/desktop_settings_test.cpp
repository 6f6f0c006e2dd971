// The settings a desktop player expects, on the shipped menu scene: the volumes, fullscreen and
// the window's size, the network and reminder switches, and the controls screen's key bindings.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/notifications.h"
#include "engine/platform/screen.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/key_bindings.h"
#include "frontend/menu_scene_session.h"
#include "state/pref_keys.h"

namespace {

using qf::Prefs;
namespace KeyBindings = qf::ui::KeyBindings;

// Drives the real menu scene by text commands with the settings panel already open. The settings
// under test live in static classes that outlast the scene, so TearDown has to put each of them
// back.
class DesktopSettingsTest : public qf::test::MenuSceneSession {
 protected:
  void SetUp() override {
    MenuSceneSession::SetUp();
    Run("call Canvas/SettingsPanel SetActive true");
    // The panel has only just been switched on; a frame lets its components start before a test
    // clicks or reads them.
    Run("frames 1");
  }
  void TearDown() override {
    qf::WebRequest::SetOffline(false);
    qf::Audio::SetVolumes(1, 1);
    qf::Screen::SetFullscreen(false);
    qf::Screen::SetWindowSize({});
    // A test that fails between clicking a move and pressing a key leaves the capture waiting, so
    // it is cancelled before the bindings are reset.
    KeyBindings::CancelCapture();
    KeyBindings::Reset();
    std::string error;
    KeyBindings::Open("", error);
    MenuSceneSession::TearDown();
  }
  // The command's JSON answer converts to a string here; an answer of another type makes the
  // conversion throw, which fails the test.
  std::string Text(const std::string& path) { return Run("get " + path + " Text.text"); }
};

TEST_F(DesktopSettingsTest, TheVolumeSlidersAreKeptAndHeardAtOnce) {
  // The two sliders get different values so that swapped wiring would show. Each value is checked
  // twice, as the stored preference and as the volume the audio uses now.
  Run("call Canvas/SettingsPanel/Window/SoundLevel/Slider SetValue 0.25");
  Run("call Canvas/SettingsPanel/Window/MusicLevel/Slider SetValue 0.5");
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume), 0.25f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MusicVolume), 0.5f);
  EXPECT_FLOAT_EQ(qf::Audio::effectsVolume(), 0.25f);
  EXPECT_FLOAT_EQ(qf::Audio::musicVolume(), 0.5f);
}

TEST_F(DesktopSettingsTest, FullscreenAndTheWindowSizeAreKeptAndAskedOfTheWindow) {
  // The On and Off objects show the current state, and a click on the visible one switches to the
  // other. Clicking Off therefore turns fullscreen on.
  EXPECT_TRUE(Active("Canvas/SettingsPanel/Window/Fullscreen/Off"));
  Run("click Canvas/SettingsPanel/Window/Fullscreen/Off");
  EXPECT_EQ(Prefs::GetString(PrefKeys::Fullscreen), "true");
  EXPECT_TRUE(qf::Screen::fullscreen());
  EXPECT_TRUE(Active("Canvas/SettingsPanel/Window/Fullscreen/On"));
  Run("click Canvas/SettingsPanel/Window/Fullscreen/On");
  EXPECT_FALSE(qf::Screen::fullscreen());

  EXPECT_EQ(Text("Canvas/SettingsPanel/Window/WindowSize/Button/Label"), "1280x720");
  // Each click moves to the next size on offer; the preference, the label and the size asked of
  // the window must all agree on 1600x900.
  Run("click Canvas/SettingsPanel/Window/WindowSize/Button");
  EXPECT_EQ(Prefs::GetString(PrefKeys::WindowSize), "1600x900");
  EXPECT_EQ(Text("Canvas/SettingsPanel/Window/WindowSize/Button/Label"), "1600x900");
  EXPECT_EQ(qf::Screen::windowSize(), (qf::Screen::Size{1600, 900}));
}

TEST_F(DesktopSettingsTest, TheNetworkSwitchStopsEveryRequestAndSaysWhatIsSent) {
  EXPECT_NE(Text("Canvas/SettingsPanel/Window/NetworkNote").find("ad server"), std::string::npos);
  // The switch shows whether the network is on while the preference records offline mode, so
  // clicking On stores "true".
  Run("click Canvas/SettingsPanel/Window/Network/On");
  EXPECT_EQ(Prefs::GetString(PrefKeys::OfflineMode), "true");
  EXPECT_TRUE(Active("Canvas/SettingsPanel/Window/Network/Off"));
  EXPECT_TRUE(qf::WebRequest::IsOffline());
  // The exact error text matters below: a request that was really sent to this local port could
  // fail too, but with a different error.
  auto request = qf::WebRequest::Get("http://127.0.0.1:9/");
  Run("frames 1");
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result().error, "offline: no request is sent");
  Run("click Canvas/SettingsPanel/Window/Network/Off");
  EXPECT_FALSE(qf::WebRequest::IsOffline());
}

TEST_F(DesktopSettingsTest, SwitchingTheReminderOffCancelsTheScheduledOne) {
  // Something must be pending first, or the empty list checked after the click would prove
  // nothing.
  qf::LocalNotifications::Schedule({"Quorbek", "Time To Show Your Skills", 86400, ""});
  ASSERT_EQ(qf::LocalNotifications::Pending().size(), 1u);
  Run("click Canvas/SettingsPanel/Window/Reminder/On");
  // The preference is stored the other way round from the switch: "true" means that the reminder
  // is off.
  EXPECT_EQ(Prefs::GetString(PrefKeys::ReminderOff), "true");
  EXPECT_TRUE(qf::LocalNotifications::Pending().empty());
  EXPECT_TRUE(Active("Canvas/SettingsPanel/Window/Reminder/Off"));
}

TEST_F(DesktopSettingsTest, TheControlsScreenGivesAMoveToTheNextKeyPressedAndKeepsIt) {
  Run("click Canvas/SettingsPanel/Window/Controls/Button");
  ASSERT_TRUE(Active("Canvas/ControlsPanel"));
  Run("frames 1");
  const std::string punch = "Canvas/ControlsPanel/Window/Move4/Button/Label";
  EXPECT_EQ(Text(punch), "J");
  Run("click Canvas/ControlsPanel/Window/Move4/Button");
  // The dots show that the button is waiting for a key; the next press is taken as the new
  // binding.
  EXPECT_EQ(Text(punch), "...");
  KeyBindings::Press("f", true);
  // The release matters: F must be up again before the later press that checks it as a game key.
  KeyBindings::Press("f", false);
  EXPECT_EQ(Text(punch), "F");
  EXPECT_EQ(Text("Canvas/ControlsPanel/Window/Move5/Button/Label"), "K") << "kick keeps its key";

  // The keyboard's F now punches; the file in the data folder keeps it for the next start.
  KeyBindings::Press("f", true);
  // The game still asks for J. The binding translates the pressed F into the move's default key,
  // so code that reads input needs no knowledge of the player's choice.
  EXPECT_TRUE(qf::Input::GetKey("j"));
  KeyBindings::Press("f", false);
  std::ifstream file(qf::Application::persistentDataPath() + "/keys.json");
  std::string saved{std::istreambuf_iterator<char>(file), {}};
  // The file maps the pressed key to the default key it stands for, in that order.
  EXPECT_NE(saved.find("\"f\": \"j\""), std::string::npos) << saved;

  // Escape keeps the key; the reset puts every move back.
  Run("click Canvas/ControlsPanel/Window/Move4/Button");
  // Escape ends the capture without becoming a binding itself, so the label goes from the dots
  // back to F.
  KeyBindings::Press("escape", true);
  EXPECT_EQ(Text(punch), "F");
  Run("click Canvas/ControlsPanel/Window/ResetButton");
  EXPECT_EQ(Text(punch), "J");
}

}  // namespace
