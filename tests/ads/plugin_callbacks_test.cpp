// The components between the ad dispatcher and the game: the reward listener on the
// dispatcher's object, the ad calling points on panels, the small dialogs, and a rewarded video
// end to end through the real boot.
#include "ads/plugin_callbacks.h"
#include "rewards/reward_listener.h"
#include "tools/ad_test_bench/ad_test_bench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/admob_ad_listener.h"
#include "app/driver.h"
#include "app/program.h"
#include "engine/core/ref_traits.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frontend/level_selection_ui_controller.h"
#include "frontend/main_menu_ui_controller.h"
#include "frontend/menu_manager.h"
#include "state/constants.h"
#include "game/gameplay_ui_controller.h"
#include "game/player_health_hud.h"
#include "state/pref_keys.h"
#include "packages/thirdperson/character_health.h"
#include "sdk/sandbox/sandbox.h"
#include "support/asset_folder.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using qf::LogLevel;
using qf::sdk::AdType;
using qf::sdk::Network;
using qf::sdk::Sandbox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using A = AdConstants;
using States = AdConstants::States;
using Codes = std::vector<int>;
using Strings = std::vector<std::string>;

// ---- The fixture ---------------------------------------------------------------------------------

// A launch in a scratch assets folder: the scenes "Boot" (where the world starts), "MainMenu",
// "Gameplay" and "AdTest", each empty unless a test writes it, and the shipped "AdController"
// resource. Boot() creates the dispatcher's object from that resource, as the boot loader does.
class PluginCallBacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    savedHeadless_ = qf::Application::headless();
    qf::Application::SetHeadless(true);
    qf::Prefs::Open("");
    qf::test::ResetLaunchState();
    A::fbInterstitial = "fb-interstitial";
    A::fbRewardedID = "fb-rewarded";
    A::fbBannerID = "fb-banner";
    for (const char* resource : {"AdController", "NoVideoAlertDialog"}) {
      std::ifstream shipped(qf::test::SourceDir() + "/assets/resources/" + resource + ".json");
      assets_.WriteResource(resource, json::parse(shipped));
    }
    assets_.SetBuildList({"Boot", "MainMenu", "Gameplay", "AdTest"});
    for (const char* scene : {"Boot", "MainMenu", "Gameplay", "AdTest"}) WriteScene(scene, json::array());
    ASSERT_TRUE(world.scenes.LoadNow("Boot"));
    qf::Log::Clear();
    qf::Analytics::TakeNew();
  }
  void TearDown() override {
    qf::test::ResetLaunchState();
    qf::Application::SetHeadless(savedHeadless_);
  }

  void WriteScene(const std::string& name, json objects) { assets_.WriteScene(name, {{"objects", objects}}); }
  void Frame() { world.Frame(1.0 / 60); }

  // The dispatcher's object, created as at the end of the boot loader's wait.
  void Boot() {
    dispatcherObject = qf::Resources::Instantiate("AdController");
    ASSERT_NE(dispatcherObject, nullptr);
    dispatcher = dispatcherObject->GetComponent<AdController>();
    listener = dispatcherObject->GetComponent<PluginCallBackManager>();
    admob = dispatcherObject->GetComponent<AdmobAdListener>();
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(listener, nullptr);
  }
  // Boot() and on until the menu scene has replaced the boot scene.
  void BootToMenu() {
    Boot();
    world.Advance(1.2);
    ASSERT_EQ(qf::ActiveSceneName(), "MainMenu");
    Take();
  }
  // An object built inactive, so that a component's fields are set before it becomes active.
  template <class T>
  T* Inactive(const std::string& name, qf::GameObject** out = nullptr) {
    qf::GameObject* object = world.CreateObject(name);
    object->SetActive(false);
    if (out) *out = object;
    return object->AddComponent<T>();
  }

  // ---- The screens a reward reaches, wired as the menu and gameplay scenes wire them --------

  static constexpr int kLevelButtons = 8;

  // The main-menu panel with its coin label, and the two pop-ups the listener shows and hides.
  MainMenuUIController* MainMenu() {
    qf::GameObject* panel = world.CreateObject("MainMenuPanel");
    auto* menu = panel->AddComponent<MainMenuUIController>();
    menu->MainMenuPanel = panel;
    menu->totalCoins = world.CreateObject("Coins", panel)->AddComponent<qf::ui::Text>();
    menu->congratsPopup = world.CreateObject("CongratsPopup");
    menu->unlockNextLevelPanel = world.CreateObject("UnlockNextLevelPanel");
    return menu;
  }
  // The level-selection panel with every level button locked.
  LevelSelectionUIController* LevelSelection(bool shown) {
    qf::GameObject* panel = nullptr;
    auto* levels = Inactive<LevelSelectionUIController>("LevelSelectionPanel", &panel);
    for (int i = 0; i < kLevelButtons; ++i)
      levels->levels.push_back(world.CreateObject("Level" + std::to_string(i + 1), panel)->AddComponent<qf::ui::Button>());
    LockLevels(*levels);
    panel->SetActive(shown);
    return levels;
  }
  static void LockLevels(LevelSelectionUIController& levels) {
    for (auto& button : levels.levels) button->interactable = false;
  }
  static int OpenLevels(const LevelSelectionUIController& levels) {
    int open = 0;
    for (auto& button : levels.levels) open += button->interactable;
    return open;
  }
  // A fighter carrying its health and its health-bar HUD, as every fighter of the gameplay scene
  // does; only the selected fighter is shown.
  CharacterHealth* Fighter(const std::string& name, qf::ui::Slider* bar, bool selected) {
    qf::GameObject* fighter = world.CreateObject(name);
    fighter->SetActive(selected);
    auto* health = fighter->AddComponent<CharacterHealth>();
    auto* hud = fighter->AddComponent<PlayerHealthHud>();
    hud->healthBar = bar;
    hud->character = health;
    return health;
  }

  struct Seen {
    Codes walked;  // "AD CASE : N"
    Strings infos;
    Strings errors;
    int Count(const std::string& text) const {
      int n = 0;
      for (auto& line : infos) n += line == text;
      return n;
    }
  };
  static Seen Take() {
    Seen seen;
    const std::string prefix = "AD CASE : ";
    for (auto& line : qf::Log::TakeNew()) {
      if (line.text.starts_with(prefix)) seen.walked.push_back(std::stoi(line.text.substr(prefix.size())));
      else if (line.level == LogLevel::Info) seen.infos.push_back(line.text);
      else if (line.level == LogLevel::Error) seen.errors.push_back(line.text);
    }
    return seen;
  }
  static int OnScreenBanners() {
    int count = 0;
    const json showing = Sandbox::Showing();
    for (auto& banner : showing["banners"])
      if (banner.value("onScreen", false)) ++count;
    return count;
  }

  qf::test::TempDataFolder dir_;
  qf::test::AssetFolder assets_;
  bool savedHeadless_ = false;
  qf::World world;
  qf::GameObject* dispatcherObject = nullptr;
  AdController* dispatcher = nullptr;
  PluginCallBackManager* listener = nullptr;
  AdmobAdListener* admob = nullptr;
};

// ---- PluginCallBackManager: the end of the boot ----------------------------------------------

TEST_F(PluginCallBacksTest, TheShippedResourceLoadsTheMenuSceneOneSecondAfterTheDispatcherIsCreated) {
  Boot();
  EXPECT_EQ(dispatcherObject->tag, "UI");
  EXPECT_EQ(AdController::instance, dispatcher);
  ASSERT_TRUE(dispatcher->bannerCanvas);
  EXPECT_FALSE(dispatcher->bannerCanvas->activeSelf());
  EXPECT_EQ(AdController::loadNextScene.size(), 1u);
  EXPECT_EQ(AdController::gaveRewardMethod.size(), 1u);
  EXPECT_EQ(AdController::noRewardedVideoMethod.size(), 1u);

  world.Advance(0.95);
  EXPECT_EQ(Take().Count("Scene Loading"), 0);
  world.Advance(0.25);
  Seen seen = Take();
  EXPECT_EQ(seen.Count("Scene Loading"), 1);
  EXPECT_THAT(seen.errors, IsEmpty());  // a listener was there
  EXPECT_EQ(qf::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(AdController::instance, dispatcher);  // the persistent object came along
  EXPECT_FALSE(dispatcherObject->destroyed());
  EXPECT_TRUE(listener->isActiveAndEnabled());

  world.Advance(3);
  EXPECT_EQ(Take().Count("Scene Loading"), 0);
  EXPECT_EQ(qf::ActiveSceneName(), "MainMenu");
}

// ---- PluginCallBackManager: rewards ------------------------------------------------------------

// Every screen a reward can reach, in one scene and started, so that a grant that reaches another
// kind's screen shows there: the main menu, a shown level selection, and the gameplay HUD over
// two fighters sharing the health bar, the first of them not the selected one.
class PluginCallBackRewardTest : public PluginCallBacksTest {
 protected:
  void SetUp() override {
    PluginCallBacksTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Boot());
    menu = MainMenu();
    levels = LevelSelection(true);
    qf::GameObject* canvas = world.CreateObject("Canvas");
    auto* hud = canvas->AddComponent<GamePlayUIController>();
    hud->healthRefill = refillOffer = world.CreateObject("HealthRefill", canvas);
    auto* bar = world.CreateObject("HealthBar", canvas)->AddComponent<qf::ui::Slider>();
    bar->maxValue = bar->value = 100;
    otherFighter = Fighter("Fighter0", bar, false);
    fighter = Fighter("Fighter1", bar, true);
    Frame();
    ASSERT_EQ(GamePlayUIController::instance, hud);
  }

  MainMenuUIController* menu = nullptr;
  LevelSelectionUIController* levels = nullptr;
  qf::GameObject* refillOffer = nullptr;
  CharacterHealth* fighter = nullptr;
  CharacterHealth* otherFighter = nullptr;
};

struct Grant {
  const char* kind;
  int coins;              // "TotalCoins" afterwards, from 120
  bool coinLabel;         // the main menu's coin label was refreshed
  bool congratsShown;     // it was hidden before
  int levels;             // "LevelManager" afterwards, from 3
  int levelsOpen;         // level buttons open afterwards; all were locked
  bool unlockOfferShown;  // it was shown before
  float health;           // the selected fighter's afterwards, from 30 of 100
  bool refillOfferShown;  // it was shown before
  float timeScale;        // afterwards, from 0 (paused)
};
Grant Nothing(const char* kind) { return {kind, 120, false, false, 3, 0, true, 30, true, 0}; }

TEST_F(PluginCallBackRewardTest, AnEarnedRewardGrantsExactlyTheStoredKind) {
  const Grant grants[] = {
      {"FreeCoins", 170, true, true, 3, 0, true, 30, true, 0},
      {"RefillHealth", 120, false, false, 3, 0, true, 100, false, 1},
      {"UnlockNextLevel", 120, false, false, 4, 5, false, 30, true, 0},
      // Anything else grants nothing; kinds are exact, case-sensitive strings.
      Nothing("Null"),
      Nothing(""),
      Nothing("freecoins"),
      Nothing("FreeCoins "),
      Nothing("Refill Health"),
      Nothing("UnlockNextLevels"),
  };
  for (const Grant& g : grants) {
    SCOPED_TRACE(::testing::Message() << '"' << g.kind << '"');
    qf::Prefs::SetInt(PrefKeys::TotalCoins, 120);
    qf::Prefs::SetInt(PrefKeys::LevelManager, 3);
    qf::Time::setTimeScale(0);
    menu->totalCoins->text = "?";
    menu->congratsPopup->SetActive(false);
    menu->unlockNextLevelPanel->SetActive(true);
    LockLevels(*levels);
    fighter->currentHealth = otherFighter->currentHealth = 30;
    refillOffer->SetActive(true);
    Constants::whichReward = g.kind;
    Take();

    // What an adapter does when the player has earned the reward.
    A::sawRewardedAd = true;
    A::isRewardedAd = false;
    dispatcher->GaveReward();

    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), g.coins);
    EXPECT_EQ(menu->totalCoins->text, g.coinLabel ? std::to_string(g.coins) : "?");
    EXPECT_EQ(menu->congratsPopup->activeSelf(), g.congratsShown);
    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::LevelManager), g.levels);
    EXPECT_EQ(OpenLevels(*levels), g.levelsOpen);  // refreshed after the unlock was stored
    EXPECT_EQ(menu->unlockNextLevelPanel->activeSelf(), g.unlockOfferShown);
    EXPECT_EQ(fighter->currentHealth, g.health);
    EXPECT_EQ(otherFighter->currentHealth, 30);  // a fighter not in play is never refilled
    EXPECT_EQ(refillOffer->activeSelf(), g.refillOfferShown);
    EXPECT_EQ(qf::Time::timeScale(), g.timeScale);
    EXPECT_EQ(Constants::whichReward, g.kind);  // not cleared; the next request overwrites it
    Seen seen = Take();
    EXPECT_EQ(seen.Count("Gave Rewards"), 1);
    EXPECT_THAT(seen.errors, IsEmpty());
  }
}

// Stored whether or not a screen is there to show it: with no screen at all, and with the
// screens present but none of their parts wired. A level selection that is not shown is not
// refreshed.
TEST_F(PluginCallBacksTest, TheGrantNeedsNoScreenToBeThere) {
  Boot();
  LevelSelectionUIController* hiddenLevels = LevelSelection(false);
  for (bool bareScreens : {false, true}) {
    SCOPED_TRACE(bareScreens ? "screens with nothing wired" : "no screen");
    if (bareScreens) {
      world.CreateObject("MainMenuPanel")->AddComponent<MainMenuUIController>();
      world.CreateObject("LevelSelectionPanel")->AddComponent<LevelSelectionUIController>();
      world.CreateObject("Fighter")->AddComponent<PlayerHealthHud>();
      Frame();
    }
    qf::Prefs::SetInt(PrefKeys::TotalCoins, 120);
    qf::Prefs::SetInt(PrefKeys::LevelManager, 3);
    qf::Time::setTimeScale(0);
    Take();
    for (const char* kind : {"FreeCoins", "UnlockNextLevel", "RefillHealth"}) {
      Constants::whichReward = kind;
      dispatcher->GaveReward();
    }
    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 170);
    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::LevelManager), 4);
    EXPECT_EQ(qf::Time::timeScale(), 1);
    EXPECT_EQ(OpenLevels(*hiddenLevels), 0);
    Seen seen = Take();
    EXPECT_EQ(seen.Count("Gave Rewards"), 3);
    EXPECT_THAT(seen.errors, IsEmpty());
  }
}

TEST_F(PluginCallBacksTest, EachEarnedRewardIsGrantedOnceAndOnlyWhileTheListenerIsEnabled) {
  Boot();
  Constants::whichReward = "FreeCoins";
  qf::Prefs::SetInt(PrefKeys::TotalCoins, 120);

  // Disabled and enabled again, it still listens once.
  listener->setEnabled(false);
  listener->setEnabled(true);
  EXPECT_EQ(AdController::gaveRewardMethod.size(), 1u);
  dispatcher->GaveReward();
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 170);
  dispatcher->GaveReward();
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 220);

  // A disabled listener misses the reward, and the notice that no video is available.
  listener->setEnabled(false);
  Take();
  dispatcher->GaveReward();
  dispatcher->NoRewardedAdAvailable();
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 220);
  Seen seen = Take();
  EXPECT_EQ(seen.Count("Gave Rewards"), 0);
  EXPECT_EQ(seen.Count("No Rewards"), 0);
  EXPECT_TRUE(AdController::loadNextScene.empty());

  // A destroyed one is gone from the lists.
  listener->setEnabled(true);
  qf::Destroy(listener);
  Frame();
  EXPECT_TRUE(AdController::gaveRewardMethod.empty());
  EXPECT_TRUE(AdController::noRewardedVideoMethod.empty());
  dispatcher->GaveReward();
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 220);
}

// ---- PluginCallBackManager: no rewarded video ---------------------------------------------------

struct Notice {
  const char* scene;
  bool menuNoticeShown;  // the MenuManager's rewardedVideoNotAvailablePanel
  bool hudNoticeShown;   // the GamePlayUIController's
};
void PrintTo(const Notice& n, std::ostream* os) { *os << n.scene; }

class PluginCallBackNoticeTest : public PluginCallBacksTest, public ::testing::WithParamInterface<Notice> {};

TEST_P(PluginCallBackNoticeTest, TheNoticeThatNoVideoIsAvailableGoesToTheScenesOwnScreen) {
  const Notice& n = GetParam();
  // Both screens with their hidden notices in every scene: only the scene's name decides which
  // one is told.
  auto screen = [](const char* name, const char* type, const char* notice) {
    return json{{"name", name},
                {"components", json::array({{{"type", type},
                                             {"fields", {{"rewardedVideoNotAvailablePanel", {{"ref", notice}}}}}}})},
                {"children", json::array({{{"id", notice}, {"name", "NoVideo"}, {"active", false}}})}};
  };
  WriteScene(n.scene, json::array({screen("MenuManager", "MenuManager", "menuNotice"),
                                   screen("Canvas", "GamePlayUIController", "hudNotice")}));
  Boot();
  ASSERT_TRUE(world.scenes.LoadNow(n.scene));
  Frame();  // the screens' starts
  auto* menu = qf::FindObjectOfType<MenuManager>();
  auto* hud = qf::FindObjectOfType<GamePlayUIController>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(menu->rewardedVideoNotAvailablePanel);
  ASSERT_TRUE(hud->rewardedVideoNotAvailablePanel);
  Take();

  // A rewarded button while no network has a video ready.
  A::currentState = States::OnRewarded;
  dispatcher->ChangeState();
  EXPECT_EQ(menu->rewardedVideoNotAvailablePanel->activeSelf(), n.menuNoticeShown);
  EXPECT_EQ(hud->rewardedVideoNotAvailablePanel->activeSelf(), n.hudNoticeShown);
  Seen seen = Take();
  EXPECT_EQ(seen.Count("No Rewards"), 1);
  EXPECT_THAT(seen.errors, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, PluginCallBackNoticeTest,
                         ::testing::Values(Notice{"MainMenu", true, false}, Notice{"Gameplay", false, true},
                                           Notice{"AdTest", false, false}, Notice{"Boot", false, false}));

// ---- PluginCallBackTest: the ad test scene's listener -------------------------------------------

TEST_F(PluginCallBacksTest, TheTestScenesListenerCountsRewardsAndOpensOneNoVideoDialogAtATime) {
  Boot();
  qf::GameObject* listenerObject = nullptr;
  auto* counter = Inactive<PluginCallBackTest>("RewardCounter", &listenerObject);
  auto* label = world.CreateObject("RewardLabel")->AddComponent<qf::ui::Text>();
  label->text = "reward: ?";
  counter->reward = label;
  listenerObject->SetActive(true);
  EXPECT_EQ(label->text, "");  // nothing sets the status text

  dispatcher->GaveReward();
  EXPECT_EQ(label->text, "reward: 40");
  A::sawRewardedAd = true;
  dispatcher->GaveReward();
  EXPECT_EQ(label->text, "reward: 60");
  EXPECT_FALSE(A::sawRewardedAd);

  // A second notice while the dialog is open opens no second dialog.
  dispatcher->NoRewardedAdAvailable();
  dispatcher->NoRewardedAdAvailable();
  std::vector<qf::GameObject*> dialogs = qf::GameObject::FindGameObjectsWithTag("NoAdsAlert");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Take().Count("No Rewards"), 4);  // the game's listener on the dispatcher's object hears them too

  // Closed with OK, the next notice opens it again.
  dialogs[0]->GetComponent<NoVideoAlertDialogManager>()->okButtonClicked();
  Frame();
  EXPECT_THAT(qf::GameObject::FindGameObjectsWithTag("NoAdsAlert"), IsEmpty());
  dispatcher->NoRewardedAdAvailable();
  EXPECT_EQ(qf::GameObject::FindGameObjectsWithTag("NoAdsAlert").size(), 1u);

  // Disabled, it hears nothing more.
  listenerObject->SetActive(false);
  dispatcher->GaveReward();
  EXPECT_EQ(label->text, "reward: 60");
}

// ---- AdsCallingManager -----------------------------------------------------------------------------

TEST_F(PluginCallBacksTest, AdsCallingTwoBecomeActivePointsInARowAskForBecomeActiveThenMainMenu) {
  BootToMenu();
  A::onBecomeActiveValues = "42";
  A::onMainMenuValues = "44";
  A::onbecomeactivecount = A::mainmenucount = 1;

  qf::GameObject* firstPanel = nullptr;
  qf::GameObject* secondPanel = nullptr;
  auto* first = Inactive<AdsCallingManager>("FirstPanel", &firstPanel);
  auto* second = Inactive<AdsCallingManager>("SecondPanel", &secondPanel);
  first->currentState = second->currentState = States::OnBecomeActive;

  firstPanel->SetActive(true);
  EXPECT_EQ(Take().walked, Codes{42});
  EXPECT_EQ(A::currentState, States::OnBecomeActive);
  EXPECT_FALSE(A::isfirstTime);
  EXPECT_EQ(A::onbecomeactivecount_local, 1);

  secondPanel->SetActive(true);
  EXPECT_EQ(Take().walked, Codes{44});
  EXPECT_EQ(A::currentState, States::OnMainMenu);
  EXPECT_EQ(A::onbecomeactivecount_local, 1);
  EXPECT_EQ(A::mainmenucount_local, 1);

  // The first panel shown again is a main-menu request too; the component keeps its own setting.
  firstPanel->SetActive(false);
  firstPanel->SetActive(true);
  EXPECT_EQ(Take().walked, Codes{44});
  EXPECT_EQ(A::mainmenucount_local, 2);
  EXPECT_EQ(first->currentState, States::OnBecomeActive);
}

struct CallingPoint {
  bool showBanner;
  bool showAd;
  int shouldBannerShowInMatch;
  int bannersCreated;   // new AdMob banners asked for
  int bannersOnScreen;  // afterwards; one was on screen before
  bool requests;        // the panel's placement (OnGameOver) is requested
};
void PrintTo(const CallingPoint& c, std::ostream* os) {
  *os << "showBanner " << c.showBanner << " showAd " << c.showAd << " shouldBannerShowInMatch "
      << c.shouldBannerShowInMatch;
}

class AdsCallingManagerTest : public PluginCallBacksTest, public ::testing::WithParamInterface<CallingPoint> {};

TEST_P(AdsCallingManagerTest, APanelSetsTheBannerAndRequestsItsPlacement) {
  const CallingPoint& c = GetParam();
  BootToMenu();
  A::shouldBannerShowInMatch = 1;
  dispatcher->ShowBannerAd(1);
  world.Advance(1);
  ASSERT_EQ(OnScreenBanners(), 1);
  A::shouldBannerShowInMatch = c.shouldBannerShowInMatch;
  A::onGameoverValues = "40";
  A::gameovercount = 1;
  A::currentState = States::Default;
  Take();
  const int created = Sandbox::Get(Network::AdMob, AdType::Banner).created;

  qf::GameObject* panel = nullptr;
  auto* point = Inactive<AdsCallingManager>("GameOverPanel", &panel);
  point->showBanner = c.showBanner;
  point->showAd = c.showAd;
  point->currentState = States::OnGameOver;
  panel->SetActive(true);

  EXPECT_EQ(Sandbox::Get(Network::AdMob, AdType::Banner).created - created, c.bannersCreated);
  EXPECT_EQ(OnScreenBanners(), c.bannersOnScreen);
  EXPECT_EQ(Take().walked, c.requests ? Codes{40} : Codes{});
  EXPECT_EQ(A::currentState, c.requests ? States::OnGameOver : States::Default);
  EXPECT_EQ(A::gameovercount_local, c.requests ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, AdsCallingManagerTest,
                         ::testing::Values(
                             // Neither: only the AdMob banner is hidden.
                             CallingPoint{false, false, 1, 0, 0, false}, CallingPoint{false, false, 0, 0, 0, false},
                             CallingPoint{false, true, 1, 0, 0, true},
                             // A new banner replaces the old one (on screen once it has loaded).
                             CallingPoint{true, false, 1, 1, 0, false}, CallingPoint{true, true, 1, 1, 0, true},
                             // The match switch refuses the banner, and the old one stays.
                             CallingPoint{true, false, 0, 0, 1, false}));

TEST_F(PluginCallBacksTest, AdsCallingWithoutADispatcherOnlyRecordsThePlacement) {
  for (States state : {States::OnBecomeActive, States::OnPause}) {
    A::currentState = States::Default;
    qf::GameObject* panel = nullptr;
    auto* point = Inactive<AdsCallingManager>("Panel", &panel);
    point->showBanner = true;
    point->currentState = state;
    panel->SetActive(true);
    EXPECT_EQ(A::currentState, state);
    EXPECT_TRUE(A::isfirstTime);  // only a request that reaches a dispatcher uses it up
    point->showBanner = false;
    panel->SetActive(false);
    panel->SetActive(true);
  }
  EXPECT_EQ(A::pausemenucount_local + A::onbecomeactivecount_local, 0);
  EXPECT_THAT(qf::Log::Lines(), IsEmpty());
}

// ---- The small dialogs -------------------------------------------------------------------------

TEST_F(PluginCallBacksTest, DialogNoVideoAlertOkClosesTheWholeDialog) {
  qf::GameObject* dialog = world.CreateObject("NoVideoDialog");
  qf::GameObject* panel = world.CreateObject("Panel", dialog);
  qf::GameObject* ok = world.CreateObject("OkButton", panel);
  qf::GameObject* other = world.CreateObject("Other");
  auto* manager = ok->AddComponent<NoVideoAlertDialogManager>();
  const qf::OpInfo* op = qf::Registry::Get().Of<NoVideoAlertDialogManager>()->Op("okButtonClicked");
  ASSERT_NE(op, nullptr);

  op->call(*manager, {});  // as the button's wiring does
  Frame();
  EXPECT_EQ(qf::GameObject::Find("NoVideoDialog"), nullptr);
  EXPECT_EQ(qf::GameObject::Find("Panel"), nullptr);
  EXPECT_EQ(qf::GameObject::Find("OkButton"), nullptr);
  EXPECT_EQ(qf::GameObject::Find("Other"), other);
}

TEST_F(PluginCallBacksTest, DialogIosRateMenuPausesTheGameUntilOk) {
  qf::GameObject* dialog = world.CreateObject("RateMenu");
  auto* manager = dialog->AddComponent<IOSRateMenuSupportManager>();
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Frame();
  EXPECT_EQ(qf::Time::timeScale(), 0);
  manager->okButtonCLicked();
  EXPECT_EQ(qf::Time::timeScale(), 1);
  Frame();
  EXPECT_EQ(qf::GameObject::Find("RateMenu"), nullptr);
}

// Runs `check` in a child process with a network of its own: only loopback, or with `withLink`
// also a pair of linked virtual interfaces, up and running. Answers the child's verdict (0 or 1),
// or kNoNamespace when this machine allows no user and network namespace.
constexpr int kNoNamespace = 77;
int InOwnNetwork(bool withLink, const std::function<bool()>& check) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(kNoNamespace);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    if (std::system("ip link set lo up") != 0) _exit(kNoNamespace);
    // The kernel marks a link running a moment after it is up.
    if (withLink && std::system("ip link add qf0 type veth peer name qf1 && ip link set qf0 up && ip link set qf1 up && "
                                "for i in $(seq 100); do ip link show qf0 | grep -q 'state UP' && exit 0; sleep 0.05; "
                                "done; exit 1") != 0)
      _exit(kNoNamespace);
    _exit(check() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(PluginCallBacksTest, DialogCheckIfInternetKeepsItsObjectOnlyWithANetwork) {
  qf::GameObject* badge = nullptr;
  Inactive<CheckIfInternet>("OnlineBadge", &badge);
  struct Case {
    const char* name;
    bool link;
    int kept;
  };
  for (const Case& c : {Case{"only loopback", false, 0}, Case{"a link up", true, 1}}) {
    SCOPED_TRACE(c.name);
    const int kept = InOwnNetwork(c.link, [badge] {
      badge->SetActive(true);
      return badge->activeSelf();
    });
    if (kept == kNoNamespace) GTEST_SKIP() << "this machine allows no network namespace (unshare, ip)";
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(PluginCallBacksTest, DialogSceneLoadingScriptMovesOnToTheMenuThreeSecondsAfterItIsEnabled) {
  auto* loader = world.CreateObject("SceneLoader")->AddComponent<SceneLoadingScript>();
  world.Advance(2.9);
  EXPECT_EQ(qf::ActiveSceneName(), "Boot");
  loader->setEnabled(false);  // a pending load still runs
  // On game time: a paused game waits.
  qf::Time::setTimeScale(0);
  world.Advance(1);
  EXPECT_EQ(qf::ActiveSceneName(), "Boot");
  qf::Time::setTimeScale(1);
  world.Advance(0.3);
  EXPECT_EQ(qf::ActiveSceneName(), "MainMenu");
}

// ---- End to end through the real boot ---------------------------------------------------------

struct Earned {
  const char* kind;
  const char* user;  // what the viewer does with the Unity Ads video: "finish" or "skip"
  int rewards;       // gaveRewardMethod raised
  int coins;         // "TotalCoins" afterwards, from 120
  int levels;        // "LevelManager" afterwards, from 1
  float timeScale;   // afterwards; the game was paused (0) while the video played
};
void PrintTo(const Earned& e, std::ostream* os) { *os << e.kind << " " << e.user; }

// The real program on the shipped assets, driven as scripts drive it.
class PluginCallBackEndToEndTest : public ::testing::TestWithParam<Earned> {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    qf::test::ResetLaunchState();
    qf::Options options;
    options.driver = true;
    options.headless = true;
    options.assets = qf::test::TestAssets();
    options.dataDir = (data_.path() / "data").string();
    options.freshData = true;
    program_ = std::make_unique<qf::Program>(options);
    ASSERT_TRUE(program_->Start());
    driver_ = std::make_unique<qf::Driver>(*program_);
  }
  void TearDown() override {
    driver_.reset();
    program_.reset();
    qf::Assets::SetRoot(previousRoot_);
    qf::test::ResetLaunchState();
  }
  json Value(const std::string& line) {
    json answer = driver_->Execute(line);
    EXPECT_EQ(answer["ok"], true) << line << " -> " << answer.dump();
    return answer.value("value", json());
  }

  std::string previousRoot_ = qf::Assets::Root();
  qf::test::TempDir data_;
  std::unique_ptr<qf::Program> program_;
  std::unique_ptr<qf::Driver> driver_;
};

TEST_P(PluginCallBackEndToEndTest, AUnityVideoWatchedToTheEndGrantsTheStoredKindOnce) {
  const Earned& e = GetParam();
  Value("wait 4");
  ASSERT_EQ(Value("scene"), "MainMenu");
  int raised = 0;
  int owner = 0;
  AdController::gaveRewardMethod.Add(&owner, [&] { ++raised; });
  Value("prefs set TotalCoins 120");
  Value("prefs set LevelManager 1");
  Value(std::string("set Constants.whichReward ") + e.kind);
  qf::Time::setTimeScale(0);

  Value("set AdConstants.currentState OnRewarded");
  Value("call @AdController ChangeState");
  json shown = Value("sdk showing")["fullScreen"];
  EXPECT_EQ(shown.value("network", ""), "unityads");
  EXPECT_EQ(shown.value("unit", ""), "rewardedVideo");
  EXPECT_EQ(Value("get AdConstants.isRewardedAd"), true);

  Value(std::string("sdk ") + e.user);
  Value("frames 3");
  EXPECT_EQ(raised, e.rewards);
  EXPECT_EQ(qf::Time::timeScale(), e.timeScale);
  qf::Time::setTimeScale(1);
  Value("wait 3");
  EXPECT_EQ(raised, e.rewards);
  EXPECT_EQ(Value("prefs get TotalCoins")["value"], e.coins);
  EXPECT_EQ(Value("prefs get LevelManager")["value"], e.levels);
  EXPECT_EQ(Value("get AdConstants.sawRewardedAd"), false);
  // A skipped video leaves the request pending.
  EXPECT_EQ(Value("get AdConstants.isRewardedAd"), e.rewards == 0);
  AdController::gaveRewardMethod.Remove(&owner);
}

INSTANTIATE_TEST_SUITE_P(Rewards, PluginCallBackEndToEndTest,
                         ::testing::Values(Earned{"FreeCoins", "finish", 1, 170, 1, 0},
                                           Earned{"UnlockNextLevel", "finish", 1, 120, 2, 0},
                                           Earned{"RefillHealth", "finish", 1, 120, 1, 1},
                                           Earned{"FreeCoins", "skip", 0, 120, 1, 0},
                                           Earned{"RefillHealth", "skip", 0, 120, 1, 0}));

}  // namespace
