// The components between the ad dispatcher and the game: the reward listener on the
// dispatcher's object, the ad calling points on panels, the small dialogs, and a rewarded video
// end to end through the real boot.
#include "ads/plugin_callbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_constants.h"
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
#include "engine/platform/network.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphics.h"
#include "engine/time/clock.h"
#include "game/constants.h"
#include "game/pref_keys.h"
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

// ---- Stand-ins for the screens -----------------------------------------------------------------
//
// The listener reaches the menus and the HUD by their registered names. Until those screens are
// part of the build, these stand-ins take the names, so the tests see what the listener asks of
// them; once a real screen holds a name, the tests that need its stand-in step aside.

class MenuScreen : public qf::Component {  // "MainMenuUIController"
 public:
  int resets = 0;
  qf::Ref<qf::GameObject> congratsPopup, unlockNextLevelPanel;
  void Reset() { ++resets; }
};

class MenuFlow : public qf::Component {  // "MenuManager"
 public:
  int notAvailable = 0;
  void NotAvailableVideo() { ++notAvailable; }
};

class Hud : public qf::Component {  // "GamePlayUIController"
 public:
  int refills = 0, notAvailable = 0;
  float timeScaleAtRefill = -1;
  void RefillHealth() {
    ++refills;
    timeScaleAtRefill = qf::Time::timeScale();
  }
  void NotAvailableVideo() { ++notAvailable; }
};

class LevelPanel : public qf::Component {  // "LevelSelectionUIController"
 public:
  int refreshes = 0;
  void UnlockedLevels() { ++refreshes; }
};

template <class T>
bool StandIn(const char* name, void (*describe)(qf::TypeBuilder<T>&)) {
  if (const qf::TypeInfo* type = qf::Registry::Get().Find(name)) return type->cppType == typeid(T);
  qf::TypeBuilder<T> builder(qf::RegisterType<T>(name));
  describe(builder);
  return true;
}

bool StandInsInPlace() {
  static const bool inPlace = [] {
    bool menu = StandIn<MenuScreen>("MainMenuUIController", [](qf::TypeBuilder<MenuScreen>& type) {
      type.field("congratsPopup", &MenuScreen::congratsPopup);
      type.field("unlockNextLevelPanel", &MenuScreen::unlockNextLevelPanel);
      type.op("Reset", &MenuScreen::Reset);
    });
    bool flow = StandIn<MenuFlow>("MenuManager", [](qf::TypeBuilder<MenuFlow>& type) {
      type.op("NotAvailableVideo", &MenuFlow::NotAvailableVideo);
    });
    bool hud = StandIn<Hud>("GamePlayUIController", [](qf::TypeBuilder<Hud>& type) {
      type.op("RefillHealth", &Hud::RefillHealth);
      type.op("NotAvailableVideo", &Hud::NotAvailableVideo);
    });
    bool levels = StandIn<LevelPanel>("LevelSelectionUIController", [](qf::TypeBuilder<LevelPanel>& type) {
      type.op("UnlockedLevels", &LevelPanel::UnlockedLevels);
    });
    return menu && flow && hud && levels;
  }();
  return inPlace;
}

#define REQUIRE_STAND_INS()                                                                          \
  if (!StandInsInPlace()) GTEST_SKIP() << "a real screen holds one of the stand-ins' names; its own " \
                                          "tests cover what the listener asks of it"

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
    Sandbox::Reset();
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    Constants::ResetForLaunch();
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
    AdController::ResetForLaunch();
    AdConstants::ResetForLaunch();
    Constants::ResetForLaunch();
    Sandbox::Reset();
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

struct Grant {
  const char* kind;
  int coins;        // "TotalCoins" afterwards, from 120
  int levels;       // "LevelManager" afterwards, from 3
  float timeScale;  // afterwards, from 0 (paused)
  int menuResets;
  bool congratsShown;
  int hudRefills;
  int levelRefreshes;
  bool unlockPanelShown;  // it was shown before
};

TEST_F(PluginCallBacksTest, AnEarnedRewardGrantsExactlyTheStoredKind) {
  REQUIRE_STAND_INS();
  Boot();
  // The main menu with its pop-ups, the level selection and the HUD, all in the scene.
  qf::GameObject* menuObject = world.CreateObject("Canvas");
  auto* menu = menuObject->AddComponent<MenuScreen>();
  qf::GameObject* congrats = world.CreateObject("CongratsPopup", menuObject);
  qf::GameObject* unlockPanel = world.CreateObject("UnlockNextLevelPanel", menuObject);
  menu->congratsPopup = congrats;
  menu->unlockNextLevelPanel = unlockPanel;
  auto* levels = world.CreateObject("LevelSelection", menuObject)->AddComponent<LevelPanel>();
  auto* hud = world.CreateObject("HUD")->AddComponent<Hud>();

  const Grant grants[] = {
      {"FreeCoins", 170, 3, 0, 1, true, 0, 0, true},
      {"RefillHealth", 120, 3, 1, 0, false, 1, 0, true},
      {"UnlockNextLevel", 120, 4, 0, 0, false, 0, 1, false},
      // Anything else grants nothing; kinds are exact, case-sensitive strings.
      {"Null", 120, 3, 0, 0, false, 0, 0, true},
      {"", 120, 3, 0, 0, false, 0, 0, true},
      {"freecoins", 120, 3, 0, 0, false, 0, 0, true},
      {"FreeCoins ", 120, 3, 0, 0, false, 0, 0, true},
      {"Refill Health", 120, 3, 0, 0, false, 0, 0, true},
      {"UnlockNextLevels", 120, 3, 0, 0, false, 0, 0, true},
  };
  for (const Grant& g : grants) {
    SCOPED_TRACE(::testing::Message() << '"' << g.kind << '"');
    qf::Prefs::SetInt(PrefKeys::TotalCoins, 120);
    qf::Prefs::SetInt(PrefKeys::LevelManager, 3);
    qf::Time::setTimeScale(0);
    menu->resets = hud->refills = levels->refreshes = 0;
    congrats->SetActive(false);
    unlockPanel->SetActive(true);
    Constants::whichReward = g.kind;
    Take();

    // What an adapter does when the player has earned the reward.
    A::sawRewardedAd = true;
    A::isRewardedAd = false;
    dispatcher->GaveReward();

    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), g.coins);
    EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::LevelManager), g.levels);
    EXPECT_EQ(qf::Time::timeScale(), g.timeScale);
    EXPECT_EQ(menu->resets, g.menuResets);
    EXPECT_EQ(congrats->activeSelf(), g.congratsShown);
    EXPECT_EQ(hud->refills, g.hudRefills);
    if (g.hudRefills) {
      EXPECT_EQ(hud->timeScaleAtRefill, 0);  // refilled first, then the clock runs
    }
    EXPECT_EQ(levels->refreshes, g.levelRefreshes);
    EXPECT_EQ(unlockPanel->activeSelf(), g.unlockPanelShown);
    EXPECT_FALSE(A::sawRewardedAd);
    EXPECT_EQ(Constants::whichReward, g.kind);  // not cleared; the next request overwrites it
    EXPECT_EQ(Take().Count("Gave Rewards"), 1);
  }
}

TEST_F(PluginCallBacksTest, TheGrantNeedsNoScreenToBeThere) {
  REQUIRE_STAND_INS();
  Boot();
  // A level selection that is not shown is not refreshed; the unlock is stored all the same.
  qf::GameObject* hiddenLevels = world.CreateObject("LevelSelection");
  auto* levels = hiddenLevels->AddComponent<LevelPanel>();
  hiddenLevels->SetActive(false);

  qf::Prefs::SetInt(PrefKeys::TotalCoins, 120);
  qf::Prefs::SetInt(PrefKeys::LevelManager, 3);
  qf::Time::setTimeScale(0);
  for (const char* kind : {"FreeCoins", "UnlockNextLevel", "RefillHealth"}) {
    Constants::whichReward = kind;
    dispatcher->GaveReward();
  }
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins), 170);
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::LevelManager), 4);
  EXPECT_EQ(qf::Time::timeScale(), 1);
  EXPECT_EQ(levels->refreshes, 0);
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
  int menuNotices;
  int hudNotices;
};
void PrintTo(const Notice& n, std::ostream* os) { *os << n.scene; }

class PluginCallBackNoticeTest : public PluginCallBacksTest, public ::testing::WithParamInterface<Notice> {};

TEST_P(PluginCallBackNoticeTest, TheNoticeThatNoVideoIsAvailableGoesToTheScenesOwnScreen) {
  REQUIRE_STAND_INS();
  const Notice& n = GetParam();
  // Both screens in every scene: only the scene's name decides which one is told.
  WriteScene(n.scene, json::array({{{"name", "Screens"},
                                    {"components", json::array({{{"type", "MenuManager"}},
                                                                {{"type", "GamePlayUIController"}}})}}}));
  Boot();
  ASSERT_TRUE(world.scenes.LoadNow(n.scene));
  auto* flow = qf::FindObjectOfType<MenuFlow>();
  auto* hud = qf::FindObjectOfType<Hud>();
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(hud, nullptr);
  Take();

  // A rewarded button while no network has a video ready.
  A::currentState = States::OnRewarded;
  dispatcher->ChangeState();
  EXPECT_EQ(flow->notAvailable, n.menuNotices);
  EXPECT_EQ(hud->notAvailable, n.hudNotices);
  EXPECT_EQ(Take().Count("No Rewards"), 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PluginCallBackNoticeTest,
                         ::testing::Values(Notice{"MainMenu", 1, 0}, Notice{"Gameplay", 0, 1}, Notice{"AdTest", 0, 0},
                                           Notice{"Boot", 0, 0}));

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

TEST_F(PluginCallBacksTest, DialogCheckIfInternetKeepsItsObjectOnlyWithANetwork) {
  qf::GameObject* badge = nullptr;
  Inactive<CheckIfInternet>("OnlineBadge", &badge);
  badge->SetActive(true);
  EXPECT_EQ(badge->activeSelf(), qf::Network::reachable());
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
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    Constants::ResetForLaunch();
    qf::Options options;
    options.driver = true;
    options.headless = true;
    options.assets = qf::test::SourceDir() + "/assets";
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
    AdController::ResetForLaunch();
    AdConstants::ResetForLaunch();
    Constants::ResetForLaunch();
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
