// Level selection: which levels open, their stars and highlight, the unlock offer, the level
// click's one-time ad and the unlock reward refreshing the panel in place.
#include "frontend/level_selection_ui_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/plugin_callbacks.h"
#include "rewards/reward_listener.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "state/constants.h"
#include "frontend/menu_scene_session.h"
#include "state/pref_keys.h"
#include "sdk/sandbox/sandbox.h"

namespace {

using qf::GameObject;
using qf::Prefs;
using States = AdConstants::States;

constexpr int kLevels = 12;
constexpr int kSlots = 3;
// Stars are told apart by sprite name alone. The controller is given only the earned one; the
// empty one is what LevelButton puts into every slot.
const std::string kEarned = "star_on";
const std::string kEmpty = "star_off";

// A level panel as the scene lays it out: every button locked, with the seven children the
// controller reads by position (0 open look with its highlight, 2 and 4 locked look, 6 stars).
class LevelSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    Prefs::Open("");
    qf::test::ResetLaunchState();
    // The stored value is the index of the highest open level, not a count: 1 opens levels 0 and
    // 1.
    Prefs::SetInt(PrefKeys::LevelManager, PrefKeys::kFirstLevelManager);
    Prefs::SetInt(PrefKeys::TotalCoins, 75);

    panel = world.CreateObject("LevelSelectionPanel");
    // The panel stays off until Open, so the controller starts only after all its fields are
    // filled and the test has stored its preferences.
    panel->SetActive(false);
    controller = panel->AddComponent<LevelSelectionUIController>();
    controller->starSprite = kEarned;
    controller->totalCoins = world.CreateObject("Coins", panel)->AddComponent<qf::ui::Text>();
    unlock = world.CreateObject("Unlock", panel);
    controller->unlockNextLevelButton = unlock->AddComponent<qf::ui::Button>();
    // The position in this list is the level's index, while the object names count from 1:
    // levels[0] is "Level1".
    for (int i = 0; i < kLevels; ++i) controller->levels.push_back(LevelButton(i));
  }
  void TearDown() override {
    qf::test::ResetLaunchState();
    Prefs::Close();
  }

  qf::ui::Button* LevelButton(int index) {
    GameObject* button = world.CreateObject("Level" + std::to_string(index + 1), panel);
    auto* widget = button->AddComponent<qf::ui::Button>();
    widget->interactable = false;
    const char* names[] = {"Open", "Caption", "LockShade", "Number", "LockIcon", "StarTray", "Stars"};
    // The order counts, not the names: Open lands at position 0, LockShade at 2, LockIcon at 4 and
    // Stars at 6, where the controller and the helpers below look for them.
    for (const char* name : names) world.CreateObject(name, button);
    GameObject* look = Child(button, 0);
    // With the open look hidden and the lock parts left active as created, every button starts
    // locked. The controller has to open levels itself; it cannot pass by leaving things alone.
    look->SetActive(false);
    look->AddComponent<qf::ui::AnimationToggle>()->setEnabled(false);
    for (int k = 0; k < kSlots; ++k)
      world.CreateObject("Star" + std::to_string(k + 1), Child(button, 6))->AddComponent<qf::ui::Image>()->sprite = kEmpty;
    return widget;
  }

  // The position is not checked, so this works only on objects with the children that LevelButton
  // creates.
  static GameObject* Child(GameObject* object, int position) { return object->children()[position]; }
  GameObject* Button(int level) const { return controller->levels[level]->gameObject(); }
  bool Highlighted(int level) const { return Child(Button(level), 0)->GetComponent<qf::ui::AnimationToggle>()->enabled(); }
  int LitStars(int level) const {
    int lit = 0;
    // Each comparison adds 1 for a lit slot and 0 for an unlit one.
    for (GameObject* slot : Child(Button(level), 6)->children()) lit += slot->GetComponent<qf::ui::Image>()->sprite == kEarned;
    return lit;
  }
  // All the parts have to agree: the button can be clicked, the open look shows and both lock
  // parts are hidden. A button with only some of them changed is neither open nor locked.
  bool LooksOpen(int level) const {
    GameObject* b = Button(level);
    return controller->levels[level]->interactable && Child(b, 0)->activeSelf() && !Child(b, 2)->activeSelf() &&
           !Child(b, 4)->activeSelf();
  }
  bool LooksLocked(int level) const {
    GameObject* b = Button(level);
    return !controller->levels[level]->interactable && !Child(b, 0)->activeSelf() && Child(b, 2)->activeSelf() &&
           Child(b, 4)->activeSelf() && LitStars(level) == 0;
  }
  // Returns the open levels and also fails the test for any level that is not wholly locked, so
  // comparing the list checks all twelve buttons.
  std::vector<int> OpenLevels() const {
    std::vector<int> open;
    for (int i = 0; i < kLevels; ++i) {
      if (LooksOpen(i)) open.push_back(i);
      else EXPECT_TRUE(LooksLocked(i)) << "level " << i << " is half open";
    }
    return open;
  }
  std::vector<int> HighlightedLevels() const {
    std::vector<int> lit;
    for (int i = 0; i < kLevels; ++i)
      if (Highlighted(i)) lit.push_back(i);
    return lit;
  }

  void Open() {
    panel->SetActive(true);
    world.Frame(1.0 / 60);
  }
  // The ad dispatcher's persistent object, as the boot scene leaves it (no network adapters).
  AdController* Dispatcher() {
    // The tests that need ad requests handled create this object themselves; without it a level
    // click must still work, which one test checks.
    GameObject* ui = world.CreateObject("AdController");
    ui->tag = "UI";
    return ui->AddComponent<AdController>();
  }

  qf::World world;
  GameObject* panel = nullptr;
  GameObject* unlock = nullptr;
  LevelSelectionUIController* controller = nullptr;
};

TEST_F(LevelSelectionTest, FreshInstallOpensTheFirstTwoLevelsAndHighlightsTheSecond) {
  Open();
  EXPECT_EQ(OpenLevels(), (std::vector<int>{0, 1}));
  EXPECT_EQ(HighlightedLevels(), (std::vector<int>{1}));
  EXPECT_EQ(LitStars(0) + LitStars(1), 0);
  EXPECT_EQ(controller->totalCoins->text, "75");
  for (int n = 1; n <= 12; ++n) {
    EXPECT_TRUE(Prefs::HasKey(PrefKeys::TotalStars(n))) << n;
    // The fallback of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalStars(n), -1), 0) << n;
  }
  EXPECT_FALSE(Prefs::HasKey(PrefKeys::TotalStars(0))) << "the keys filled in are those of the numbers 1 to 12";
}

TEST_F(LevelSelectionTest, StartKeepsStarsAlreadyEarned) {
  // A count is already stored before the start, which fills in zeros only where a key is missing.
  Prefs::SetInt(PrefKeys::TotalStars(1), 3);
  Open();
  EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalStars(1)), 3);
  EXPECT_EQ(LitStars(1), 3);
}

TEST_F(LevelSelectionTest, ComingBackToThePanelShowsTheCoinsSpentMeanwhile) {
  Open();
  panel->SetActive(false);
  Prefs::SetInt(PrefKeys::TotalCoins, 5);  // a fighter bought in the garage
  panel->SetActive(true);
  // Read without running a frame, so the label must be refreshed when the panel is switched on.
  EXPECT_EQ(controller->totalCoins->text, "5");
}

// A stored star count and the number of slots it should light.
struct StarCase {
  int stored;
  int lit;
};

TEST_F(LevelSelectionTest, EachOpenLevelLightsOneSlotPerStarUpToItsSlots) {
  // The position in the list is the level's index. Seven stored stars light only the three slots
  // there are.
  const StarCase cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, kSlots}};
  // Index 5 opens levels 0 to 5, which covers all five cases and leaves level 8 locked.
  Prefs::SetInt(PrefKeys::LevelManager, 5);
  for (int i = 0; i < 5; ++i) Prefs::SetInt(PrefKeys::TotalStars(i), cases[i].stored);
  Prefs::SetInt(PrefKeys::TotalStars(8), 3);  // a locked level shows none of its stars
  Open();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(LitStars(i), cases[i].lit) << cases[i].stored << " stored";
    auto& slots = Child(Button(i), 6)->children();
    for (int k = 0; k < kSlots; ++k)  // lit from the left
      EXPECT_EQ(slots[k]->GetComponent<qf::ui::Image>()->sprite == kEarned, k < cases[i].lit) << "slot " << k;
  }
  EXPECT_TRUE(LooksLocked(8));
}

TEST_F(LevelSelectionTest, AnUnlockIndexBeyondTheLastButtonOpensEveryLevelWithoutAHighlight) {
  // The last button has index 11. An unlock index of 20 opens all twelve, but no button has that
  // index to carry the highlight.
  Prefs::SetInt(PrefKeys::LevelManager, 20);
  Open();
  EXPECT_EQ(OpenLevels().size(), static_cast<size_t>(kLevels));
  EXPECT_TRUE(HighlightedLevels().empty());
}

// The unlock index, and whether the offer shows before and after the panel is refreshed.
struct OfferCase {
  int unlockIndex;
  bool shownBefore;
  bool shownAfter;
};

TEST_F(LevelSelectionTest, TheUnlockOfferGoesOnlyWhenTheNextToLastLevelIsTheHighestOpen) {
  // With twelve levels only index 10 hides the offer; 11 and 9 leave it showing. In the last case
  // it starts hidden and stays so, which shows that the refresh never brings it back.
  const OfferCase cases[] = {
      {kLevels - 2, true, false},
      {kLevels - 1, true, true},  // every value but N - 2 leaves the offer as it was
      {kLevels - 3, true, true},
      {1, false, false},
  };
  for (const OfferCase& c : cases) {
    Prefs::SetInt(PrefKeys::LevelManager, c.unlockIndex);
    unlock->SetActive(c.shownBefore);
    // Called directly on a panel that was never opened; activeSelf still gives the offer's own
    // flag while its parent is off.
    controller->UnlockedLevels();
    EXPECT_EQ(unlock->activeSelf(), c.shownAfter) << "unlock index " << c.unlockIndex;
  }
}

TEST_F(LevelSelectionTest, TheUnlockRewardOpensTheNextLevelAndMovesTheHighlightAtOnce) {
  // Different star counts on the two open levels show that the refresh keeps each level's own
  // stars.
  Prefs::SetInt(PrefKeys::TotalStars(0), 3);
  Prefs::SetInt(PrefKeys::TotalStars(1), 2);
  AdController* dispatcher = Dispatcher();
  // The dispatcher only reports that a reward was earned; this listener is what turns the report
  // into an unlocked level.
  world.CreateObject("Listener")->AddComponent<PluginCallBackManager>();
  Open();
  ASSERT_EQ(HighlightedLevels(), (std::vector<int>{1}));

  // The request has to come first: it records which reward is wanted, and GaveReward carries no
  // name of its own.
  controller->WatchAdToUnlockNextLevel("UnlockNextLevel");
  EXPECT_EQ(Constants::whichReward, "UnlockNextLevel");
  EXPECT_EQ(AdConstants::currentState, States::OnRewarded);
  dispatcher->GaveReward();  // the video was watched to its end

  // The unlock index goes from 1 to 2. No frame runs and the panel is not reopened, so the checks
  // below see a refresh made by the reward itself.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager), 2);
  EXPECT_EQ(OpenLevels(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(HighlightedLevels(), (std::vector<int>{2}));
  EXPECT_EQ(LitStars(0), 3);
  EXPECT_EQ(LitStars(1), 2);
  EXPECT_EQ(LitStars(2), 0);
}

TEST_F(LevelSelectionTest, TheUnlockRequestWithoutAReadyVideoReportsThatNoneIsAvailable) {
  Dispatcher();
  // Counting the notices, not just noting one, would also catch a request that reports twice.
  int noVideo = 0;
  AdController::noRewardedVideoMethod.Add(this, [&] { ++noVideo; });
  Open();
  // The dispatcher has no ad networks here, so no video can be ready and the request must end in
  // the notice.
  controller->WatchAdToUnlockNextLevel("UnlockNextLevel");
  EXPECT_EQ(noVideo, 1);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelManager), 1) << "nothing is unlocked before a video is watched";
}

TEST_F(LevelSelectionTest, OnlyTheFirstLevelClickOfTheRunRequestsTheBecomeActiveAd) {
  Dispatcher();
  AdConstants::onbecomeactivecount = 1;  // every request of the placement is counted
  Open();
  controller->OnLevelStart(3);  // records the level only
  EXPECT_EQ(Constants::selectedLevel, 3);
  // The flag stays true until the first level click of the run; OnLevelStart must not use it up.
  EXPECT_TRUE(Constants::onBecomeActiveChecker);
  // Level 1 comes twice so that a repeated level is covered too: each click changes the selected
  // level, but only the first requests the ad.
  const int levels[] = {1, 0, 1};
  for (int level : levels) {
    controller->OnLevelClicked(level);
    EXPECT_EQ(Constants::selectedLevel, level);
  }
  EXPECT_EQ(AdConstants::onbecomeactivecount_local, 1);
  EXPECT_EQ(AdConstants::currentState, States::OnBecomeActive);
  EXPECT_FALSE(Constants::onBecomeActiveChecker);
}

TEST_F(LevelSelectionTest, WithoutADispatcherALevelClickStillChoosesTheLevel) {
  Open();
  controller->OnLevelClicked(1);
  EXPECT_EQ(Constants::selectedLevel, 1);
  // The flag falls even though no ad could be requested, so a dispatcher that appears later does
  // not get the first click's ad.
  EXPECT_FALSE(Constants::onBecomeActiveChecker) << "the first click of the run has happened";
}

// ---- The panel as the menu scene builds and wires it --------------------------------------------

class LevelSelectionSceneTest : public qf::test::MenuSceneSession {
 protected:
  // The scene numbers its levels from 1, while Constants.selectedLevel counts from 0.
  std::string Level(int number) const { return "Canvas/LevelSelectionPanel/Levels/Level" + std::to_string(number); }
};

TEST_F(LevelSelectionSceneTest, AFreshInstallOpensTwoLevelsAndTheSecondStartsTheLoading) {
  Run("call Canvas/LevelSelectionPanel SetActive true");
  Run("frames 1");
  EXPECT_EQ(Run("get Canvas/LevelSelectionPanel LevelSelectionUIController.levels").size(), 12u);
  for (int number = 1; number <= 12; ++number) {
    const bool open = number <= 2;
    EXPECT_EQ(Run("get " + Level(number) + " Button.interactable"), open) << number;
    EXPECT_EQ(Active(Level(number) + "/LockIcon"), !open) << number;
    // Only the highest open level is highlighted, so of the two open ones just the second has its
    // animation running.
    EXPECT_EQ(Run("get " + Level(number) + "/Open AnimationToggle.enabled"), number == 2) << number;
  }

  Run("click " + Level(3));  // locked: nothing happens
  // Still true, so the click on the locked level never reached the controller.
  EXPECT_EQ(Run("get Constants.onBecomeActiveChecker"), true);
  Run("click " + Level(2));
  // Level 2 in the scene is index 1.
  EXPECT_EQ(Run("get Constants.selectedLevel"), 1);
  EXPECT_EQ(Run("get Constants.onBecomeActiveChecker"), false);
  EXPECT_TRUE(Active("Canvas/Loading"));
}

TEST_F(LevelSelectionSceneTest, TheUnlockButtonOpensTheOfferWhoseWatchButtonAsksForTheUnlockVideo) {
  Run("call Canvas/LevelSelectionPanel SetActive true");
  Run("frames 1");
  Run("click Canvas/LevelSelectionPanel/UnlockNextLevelButton");
  ASSERT_TRUE(Active("Canvas/UnlockNextLevelPanel"));
  Run("wait 1");  // the offer's window grows in
  Run("click Canvas/UnlockNextLevelPanel/Window/WatchButton");
  // The watch button must pass this exact reward name, since it decides what is granted once the
  // video has been watched.
  EXPECT_EQ(Run("get Constants.whichReward"), "UnlockNextLevel");
  EXPECT_EQ(Run("get AdConstants.currentState"), "OnRewarded");
}

}  // namespace
