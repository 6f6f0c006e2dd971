// The menu flow and the main-menu panel: first-start defaults, name entry, the panel switches
// and their clicks, the delayed main-menu ad, the rewarded button and store pages (the back key: menu_keys_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/plugin_callbacks.h"
#include "rewards/reward_listener.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frontend/main_menu_ui_controller.h"
#include "frontend/menu_manager.h"
#include "state/constants.h"
#include "state/pref_keys.h"
#include "game/sound_manager.h"
#include "sdk/sandbox/sandbox.h"
#include "support/test_support.h"

namespace {

using qf::GameObject;
using qf::Prefs;
using States = AdConstants::States;

// Step length that Run hands to the world. Run(kFrame) asks for one such step, which is how the
// tests let the start-up code do its work before they press anything.
constexpr double kFrame = 1.0 / 60;
// Name given to the button clip in SetUp and looked for again in Clicks(), so the two must stay
// the same.
const char* kClick = "button";

// The menu scene in small: the controller object with its sound manager, the main-menu panel
// with its labels and name field, the other panels, the no-video pop-up and the cameras.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    Prefs::Open("");
    // Tests write static fields such as Constants::onBecomeActiveChecker and
    // AdConstants::mainmenucount, which outlive a test's world. The launch state is therefore
    // reset both here and in TearDown.
    qf::test::ResetLaunchState();
    qf::Input::Reset();
    qf::Application::ResetQuit();
    qf::Time::setTimeScale(1);

    GameObject* controllerObject = world.CreateObject("MenuManager");
    controllerObject->AddComponent<qf::AudioSource>();
    controllerObject->AddComponent<SoundManager>()->buttonSound.name = kClick;
    menu = controllerObject->AddComponent<MenuManager>();
    menu->MainMenuPanel = mainPanel = Panel("MainMenuPanel", true);
    menu->VehicleSelectionPanel = garage = Panel("VehicleSelectionPanel", false);
    menu->LevelSelectionPanel = levels = Panel("LevelSelectionPanel", false);
    menu->loading = loading = Panel("Loading", false);
    menu->rewardedVideoNotAvailablePanel = noVideo = Panel("NoVideo", false);
    menu->camera3D = camera3D = Panel("Camera3D", false);
    menu->camera2D = camera2D = Panel("Camera2D", false);

    // The controller sits on the very panel it switches, so hiding the main menu also makes the
    // controller's own object inactive. Its fields are filled in after AddComponent, so the first
    // frame may run only once SetUp is through.
    controller = mainPanel->AddComponent<MainMenuUIController>();
    controller->MainMenuPanel = mainPanel;
    controller->LevelSelectionPanel = levels;
    controller->congratsPopup = congrats = Panel("Congrats", false);
    controller->unlockNextLevelPanel = unlockOffer = Panel("UnlockOffer", false);
    controller->totalCoins = world.CreateObject("Coins", mainPanel)->AddComponent<qf::ui::Text>();
    controller->playerName = world.CreateObject("Name", mainPanel)->AddComponent<qf::ui::Text>();
    controller->playerName->text = kSceneName;
    controller->mainInputField = world.CreateObject("NameInput", mainPanel)->AddComponent<qf::ui::InputField>();
  }
  // gtest calls this before the fixture's members are destroyed, so the world and its components
  // still exist while the preferences close.
  void TearDown() override {
    qf::Input::Reset();
    qf::Application::ResetQuit();
    qf::Time::setTimeScale(1);
    qf::test::ResetLaunchState();
    Prefs::Close();
  }

  GameObject* Panel(const std::string& name, bool active) {
    GameObject* panel = world.CreateObject(name);
    panel->SetActive(active);
    return panel;
  }
  // The ad dispatcher's persistent object, as the boot scene leaves it (no network adapters),
  // with every request of the main-menu placement counted.
  AdController* Dispatcher() {
    AdConstants::mainmenucount = 1;
    GameObject* ui = world.CreateObject("AdController");
    ui->tag = "UI";
    return ui->AddComponent<AdController>();
  }
  void Run(double seconds) { world.Advance(seconds, kFrame); }
  // Counts the button sounds since the previous call, because taking the played sounds also
  // removes them from the list. Calling it and dropping the result clears the count. Entries that
  // carry a music name are not counted.
  static int Clicks() {
    int clicks = 0;
    for (const qf::Audio::Played& played : qf::Audio::TakeNew()) clicks += played.clip == kClick && played.music.empty();
    return clicks;
  }
  // Names come out in the fixed order of the list below, not in the order the panels were opened,
  // and expected lists must follow it. The congrats pop-up and the unlock offer are left out, so
  // tests check those two directly.
  std::vector<std::string> ActivePanels() const {
    std::vector<std::string> active;
    for (GameObject* panel : {mainPanel, garage, levels, loading, noVideo, camera3D, camera2D})
      if (panel->activeSelf()) active.push_back(panel->name);
    return active;
  }

  static constexpr const char* kSceneName = "Player";  // the name label as the scene made it
  qf::test::TempDataFolder data;  // analytics events are written there
  // Declared after the data folder, so it is destroyed first and the folder outlives the
  // components.
  qf::World world;
  MenuManager* menu = nullptr;
  MainMenuUIController* controller = nullptr;
  // Objects owned by the world. These pointers have no initialisers and hold nothing usable until
  // SetUp assigns them.
  GameObject *mainPanel, *garage, *levels, *loading, *noVideo, *camera3D, *camera2D, *congrats, *unlockOffer;
};

TEST_F(MainMenuTest, FirstStartStoresTheDefaultsAndShowsThem) {
  qf::Time::setTimeScale(0);  // left from a level's pause menu
  Run(kFrame);
  EXPECT_EQ(controller->totalCoins->text, "50");
  EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalCoins), 50);
  EXPECT_EQ(Prefs::GetString(PrefKeys::PlayerName), "You");
  EXPECT_EQ(controller->playerName->text, kSceneName) << "the label stays as the scene made it";
  // The stored text has the opposite sense to its key: "false" is the value with which buttons
  // click, as ButtonsClickOnlyWhileEffectsAreOn shows.
  EXPECT_EQ(Prefs::GetString(PrefKeys::SoundManager), "false");
  EXPECT_EQ(qf::Time::timeScale(), 1);
  EXPECT_EQ(MenuManager::instance.get(), menu);
  EXPECT_EQ(MainMenuUIController::instance.get(), controller);
}

TEST_F(MainMenuTest, LaterStartsShowWhatIsStoredAndChangeNothing) {
  // Zero coins and an empty name are stored values that could be mistaken for missing ones. A
  // start that tested the value instead of the key's presence would put back 50 and "You" here.
  Prefs::SetInt(PrefKeys::TotalCoins, 0);
  Prefs::SetString(PrefKeys::PlayerName, "");
  Prefs::SetString(PrefKeys::SoundManager, "true");
  // Taken after the three writes and before the first frame, so the comparison at the end also
  // catches a key that start-up adds.
  const nlohmann::json stored = Prefs::Store().Dump();
  Run(kFrame);
  EXPECT_EQ(controller->totalCoins->text, "0");
  EXPECT_EQ(controller->playerName->text, "") << "an empty stored name is still a name";
  EXPECT_EQ(Prefs::Store().Dump(), stored);
}

TEST_F(MainMenuTest, TheNameIsStoredExactlyAsTyped) {
  Run(kFrame);
  // The empty name comes last on purpose of order: if EnterName ignored it, the label and the
  // preference would still hold the name typed before it, and the check would fail.
  for (const std::string typed : {"Ayla", "  two  words ", "Ünal", ""}) {
    controller->mainInputField->text = typed;
    controller->EnterName();
    EXPECT_EQ(controller->playerName->text, typed);
    EXPECT_EQ(Prefs::GetString(PrefKeys::PlayerName), typed);
  }
}

// The rows form one walk, each starting from the panels the row before left open, so they can't be
// reordered or run alone. For example, "levels back" leads to the garage, "garage play" changes
// nothing there, and "to levels" then opens the level selection by hand.
TEST_F(MainMenuTest, PanelSwitchesShowTheirTargetsAndClickWhereTheFlowSaysSo) {
  struct Case {
    const char* step;
    void (*press)(MenuManager&, MainMenuUIController&);
    std::vector<std::string> active;
    int clicks;
  };
  using Names = std::vector<std::string>;
  const Case cases[] = {
      {"play", [](MenuManager& m, MainMenuUIController&) { m.MainMenuPlayButtonPressed(); }, Names{"VehicleSelectionPanel"}, 1},
      {"garage back", [](MenuManager& m, MainMenuUIController&) { m.VehicleSelectionBackButtonPressed(); }, Names{"MainMenuPanel"}, 0},
      {"direct play", [](MenuManager&, MainMenuUIController& c) { c.PlayButtonPressed(); }, Names{"LevelSelectionPanel"}, 0},
      {"levels back", [](MenuManager& m, MainMenuUIController&) { m.LevelSelectionBackButtonPressed(); }, Names{"VehicleSelectionPanel"}, 1},
      {"garage play", [](MenuManager& m, MainMenuUIController&) { m.VehicleSelectionPlayButtonPressed(); }, Names{"VehicleSelectionPanel"}, 0},
      {"to levels", [](MenuManager& m, MainMenuUIController&) { m.LevelSelectionPanel->SetActive(true); }, Names{"VehicleSelectionPanel", "LevelSelectionPanel"}, 0},
      {"a level", [](MenuManager& m, MainMenuUIController&) { m.LevelSelected(); }, Names{"VehicleSelectionPanel", "LevelSelectionPanel", "Loading"}, 1},
      {"no video", [](MenuManager& m, MainMenuUIController&) { m.NotAvailableVideo(); }, Names{"VehicleSelectionPanel", "LevelSelectionPanel", "Loading", "NoVideo"}, 0},
      {"cameras", [](MenuManager& m, MainMenuUIController&) { m.wait(); }, Names{"VehicleSelectionPanel", "LevelSelectionPanel", "Loading", "NoVideo", "Camera3D", "Camera2D"}, 0},
  };
  Run(kFrame);
  // Drops whatever the first frame played, so the first row counts its own click alone.
  Clicks();
  for (const Case& c : cases) {
    // No frame runs between presses: panels and sound must have changed by the time the call
    // returns.
    c.press(*menu, *controller);
    EXPECT_EQ(ActivePanels(), c.active) << c.step;
    EXPECT_EQ(Clicks(), c.clicks) << c.step;
  }
}

TEST_F(MainMenuTest, ButtonsClickOnlyWhileEffectsAreOn) {
  Run(kFrame);
  void (*presses[])(MenuManager&, MainMenuUIController&) = {
      [](MenuManager& m, MainMenuUIController&) { m.CancelSetting(); },
      [](MenuManager& m, MainMenuUIController&) { m.ButtonSound(); },
      [](MenuManager&, MainMenuUIController& c) { c.Setting(); },
      [](MenuManager&, MainMenuUIController& c) { c.RateUS(); },
      [](MenuManager&, MainMenuUIController& c) { c.RateUsNow(); },
      [](MenuManager&, MainMenuUIController& c) { c.RateUSNotNow(); },
      [](MenuManager&, MainMenuUIController& c) { c.MoreGames(); },
  };
  for (const char* effects : {"false", "true", ""}) {
    Prefs::SetString(PrefKeys::SoundManager, effects);
    Clicks();
    for (auto press : presses) press(*menu, *controller);
    // The total over the whole presses array, one click for each of its seven entries. Adding an
    // entry means changing the 7 as well.
    EXPECT_EQ(Clicks(), std::string(effects) == "false" ? 7 : 0) << "SoundManager \"" << effects << "\"";
  }
}

TEST_F(MainMenuTest, TheMainMenuAdWaitsForTheFirstLevelClickThenFollowsEveryPlay) {
  Dispatcher();
  Run(kFrame);
  menu->MainMenuPlayButtonPressed();
  // Well past the 0.7 s delay, so a count of zero means that no request was made, not that one is
  // still waiting.
  Run(2);
  EXPECT_EQ(AdConstants::mainmenucount_local, 0) << "no main-menu ad before the first level click";

  Constants::onBecomeActiveChecker = false;  // what the first level click does
  menu->VehicleSelectionBackButtonPressed();
  menu->MainMenuPlayButtonPressed();
  // At 60 frames a second this is 39 frames, three short of the 42 that make 0.7 s. The next 0.1 s
  // brings the total to 45, three past it, so rounding in the frame times can't tip either check.
  Run(0.65);
  EXPECT_EQ(AdConstants::mainmenucount_local, 0) << "not before 0.7 s";
  Run(0.1);
  EXPECT_EQ(AdConstants::mainmenucount_local, 1);
  EXPECT_EQ(AdConstants::currentState, States::OnMainMenu);

  // Both presses happen before another frame runs, so two delays are pending together. Going back
  // to the menu cancels neither: the one request from before plus these two makes 3.
  menu->VehicleSelectionBackButtonPressed();
  menu->MainMenuPlayButtonPressed();
  menu->VehicleSelectionBackButtonPressed();
  menu->MainMenuPlayButtonPressed();
  Run(1);
  EXPECT_EQ(AdConstants::mainmenucount_local, 3) << "each press sends its own state change";
}

TEST_F(MainMenuTest, TheMainMenuAdStandsStillWhileTimeIsStopped) {
  Dispatcher();
  Constants::onBecomeActiveChecker = false;
  Run(kFrame);
  menu->MainMenuPlayButtonPressed();
  // Must come after the first frame, since start-up sets the time scale back to 1.
  qf::Time::setTimeScale(0);
  Run(2);
  EXPECT_EQ(AdConstants::mainmenucount_local, 0);
  qf::Time::setTimeScale(1);
  // The two stopped seconds added nothing to the delay, so the whole 0.7 s still has to pass here.
  Run(0.8);
  EXPECT_EQ(AdConstants::mainmenucount_local, 1);
}

TEST_F(MainMenuTest, TheFreeCoinsVideoGrantsCoinsAndShowsTheCongratsPopup) {
  AdController* dispatcher = Dispatcher();
  world.CreateObject("Listener")->AddComponent<PluginCallBackManager>();
  // Stores the starting 50 coins, to which the reward is added.
  Run(kFrame);
  controller->ShowRewrdedVideo("FreeCoins");
  EXPECT_EQ(Constants::whichReward, "FreeCoins");
  EXPECT_EQ(AdConstants::currentState, States::OnRewarded);
  dispatcher->GaveReward();  // the video was watched to its end
  // 50 from the first start plus 50 for the video.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalCoins), 100);
  EXPECT_EQ(controller->totalCoins->text, "100");
  EXPECT_TRUE(congrats->activeSelf());
}

// The offer is opened from the level selection, so the main menu's panel is hidden by then.
TEST_F(MainMenuTest, TheUnlockRewardClosesTheOfferWhileTheMainMenuIsHidden) {
  AdController* dispatcher = Dispatcher();
  world.CreateObject("Listener")->AddComponent<PluginCallBackManager>();
  Run(kFrame);
  // Hides the panel that carries the controller, so the reward has to reach a component whose
  // object is inactive.
  controller->PlayButtonPressed();
  unlockOffer->SetActive(true);
  Constants::whichReward = "UnlockNextLevel";
  dispatcher->GaveReward();
  EXPECT_FALSE(unlockOffer->activeSelf());
}

TEST_F(MainMenuTest, WithoutADispatcherAdRequestsAreSkippedAndPanelsStillChange) {
  // With this flag cleared a main-menu ad is due after the press, so the missing dispatcher is
  // really put to the test once the delay runs out.
  Constants::onBecomeActiveChecker = false;
  Run(kFrame);
  menu->MainMenuPlayButtonPressed();
  Run(1);
  EXPECT_EQ(ActivePanels(), std::vector<std::string>{"VehicleSelectionPanel"});
  controller->ShowRewrdedVideo("FreeCoins");
  // The choice of reward is recorded even though no video can be asked for, while the coins stay
  // at the starting 50.
  EXPECT_EQ(Constants::whichReward, "FreeCoins");
  EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalCoins), 50);
}

TEST_F(MainMenuTest, StoreButtonsOpenTheirPagesAndReportTheirEvents) {
  Run(kFrame);
  // Throws away events reported during start-up, so the list at the end holds those of the buttons
  // alone.
  qf::Analytics::TakeNew();
  controller->MoreGames();
  EXPECT_EQ(qf::Application::OpenedURLs().back(),
            "https://play.google.com/store/apps/developer?id=Quorbek%20Games&hl=en");
  controller->RateUS();
  controller->RateUsNow();
  EXPECT_EQ(qf::Application::OpenedURLs().back(), "https://play.google.com/store/apps/details?id=games.quorbek.fight");
  std::vector<std::string> events;
  for (const qf::Analytics::Event& event : qf::Analytics::TakeNew()) events.push_back(event.name);
  // Three buttons were pressed but two events are expected, in press order. The extra parentheses
  // keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(events, (std::vector<std::string>{"moregames", "RATEUS"}));
}

}  // namespace
