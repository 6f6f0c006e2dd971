// A player on the keyboard alone goes through the shipped menus: types a name, walks through the
// garage and the level selection and back, plays into level 1, comes home through the pause panel
// and quits, asked first; in a level Escape also declines the offers over the fight. Only `key down` and `key up` reach the game (and `type`, the text the
// window's typing sends to the name field).
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/ui/menu_focus.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"
#include "game/shipped_level.h"

namespace qf::test {
namespace {

class MenuKeysTest : public ShippedLevel {
 protected:
  // Keys and the menu focus are the platform's, shared by every session: none is left over.
  void SetUp() override {
    Input::Reset();
    ui::MenuFocus::Clear();
    Application::ResetQuit();
    ShippedLevel::SetUp();
  }
  void TearDown() override {
    ShippedLevel::TearDown();
    ui::MenuFocus::Clear();
    Input::Reset();
    Application::ResetQuit();
  }
  // A key's press and release, then time for a panel to slide or a window to grow.
  void Tap(const std::string& key) {
    Run("key down " + key);
    Run("frames 1");
    Run("key up " + key);
    Run("wait 0.6");
  }
  std::string Focused() {
    ui::Selectable* widget = ui::MenuFocus::focused();
    return widget ? widget->gameObject()->Path() : "";
  }
  void WaitForScene(const std::string& scene) {
    for (int i = 0; i < 100 && Run("scene") != scene; ++i) Run("wait 0.1");
    ASSERT_EQ(Run("scene"), scene);
  }
};

TEST_F(MenuKeysTest, AKeyboardPlayerWalksTheMenusPlaysALevelAndQuitsWhenItSaysYes) {
  Run("wait 1");
  EXPECT_EQ(Focused(), "") << "no focus before a menu key";
  Tap("down");
  EXPECT_EQ(Focused(), "Canvas/MainMenuPanel/Content/PlayButton") << "the first key shows the focus";

  Tap("up");
  EXPECT_EQ(Focused(), "Canvas/MainMenuPanel/Content/NameEntry/NameInput");
  Tap("return");
  Run("type Rex");
  Tap("return");
  EXPECT_EQ(Run("prefs get PlayerName")["value"], "Rex");

  Tap("down");
  Tap("return");
  ASSERT_TRUE(Active("Canvas/VehicleSelectionPanel"));
  EXPECT_EQ(Focused(), "Canvas/VehicleSelectionPanel/PlayButton");
  Tap("return");
  ASSERT_TRUE(Active("Canvas/LevelSelectionPanel"));

  // Escape goes back a screen at a time; on the main menu it asks, and NO keeps the game.
  Tap("escape");
  EXPECT_TRUE(Active("Canvas/VehicleSelectionPanel"));
  EXPECT_FALSE(Active("Canvas/LevelSelectionPanel"));
  Tap("escape");
  EXPECT_TRUE(Active("Canvas/MainMenuPanel"));
  EXPECT_FALSE(Active("Canvas/VehicleSelectionPanel"));
  Tap("escape");
  EXPECT_TRUE(Active("Canvas/QuitPopup"));
  EXPECT_EQ(Focused(), "Canvas/QuitPopup/Window/NoButton");
  Tap("return");
  EXPECT_FALSE(Active("Canvas/QuitPopup"));
  EXPECT_FALSE(Application::quitRequested());

  EXPECT_EQ(Focused(), "Canvas/MainMenuPanel/Content/PlayButton");
  Tap("return");
  Tap("return");
  EXPECT_TRUE(Focused().starts_with("Canvas/LevelSelectionPanel/")) << Focused();
  Tap("return");
  WaitForScene("Gameplay");
  Run("wait 0.5");
  Tap("space");   // skips the cut-scene
  Tap("return");  // "FIGHT!"
  EXPECT_FALSE(Active("Canvas/ObjectivePanel"));
  EXPECT_EQ(Focused(), "") << "the fight has no menu focus";

  Tap("escape");
  ASSERT_TRUE(Active("Canvas/PausePanel"));
  Tap("tab");
  EXPECT_EQ(Focused(), "Canvas/PausePanel/Body/HomeButton");
  Tap("return");
  WaitForScene("MainMenu");

  Run("wait 1");
  Tap("escape");
  ASSERT_TRUE(Active("Canvas/QuitPopup"));
  Tap("left");
  EXPECT_EQ(Focused(), "Canvas/QuitPopup/Window/YesButton");
  EXPECT_FALSE(Application::quitRequested());
  Tap("return");
  EXPECT_TRUE(Application::quitRequested());
}

// In a level Escape declines the health-refill offer and closes the no-video notice, which
// cover the pause button.
TEST_F(MenuKeysTest, EscapeDeclinesTheOffersOverTheFight) {
  StartLevel();
  for (const char* panel : {"Canvas/HealthRefillPanel", "Canvas/NoVideoPanel"}) {
    SCOPED_TRACE(panel);
    Run(std::string("call ") + panel + " SetActive true");
    Run("wait 0.5");
    Tap("escape");
    EXPECT_FALSE(Active(panel));
    EXPECT_FALSE(Active("Canvas/PausePanel"));
  }
}

// A test ad over the offer has the keys: Escape skips the ad and leaves the offer under it up,
// and the Return that asked for an ad does not also end it.
TEST_F(MenuKeysTest, ATestAdOverTheOfferTakesTheKeys) {
  StartLevel();
  Run("call Canvas/HealthRefillPanel SetActive true");
  Run("wait 0.5");
  struct PlayerDecides {
    PlayerDecides() { sdk::Sandbox::SetPlayerDecides(true); }
    ~PlayerDecides() { sdk::Sandbox::SetPlayerDecides(false); }
  } window;
  namespace am = sdk::admob;
  Run("sdk fill keys-unit");
  auto ad = am::RewardedAd::Create("keys-unit");
  ad->LoadAd(am::AdRequest::Builder().Build());
  Run("wait 1");
  Run("sdk flush");
  Run("key down return");
  ad->Show();
  Run("frames 2");
  Run("key up return");
  Run("frames 2");
  ASSERT_TRUE(sdk::Sandbox::OnScreen()) << "the key that was down when the ad came does not end it";
  Tap("escape");
  EXPECT_FALSE(sdk::Sandbox::OnScreen()) << "Escape skips the test ad";
  EXPECT_TRUE(Active("Canvas/HealthRefillPanel")) << "and does not decline the offer under it";
}

}  // namespace
}  // namespace qf::test
