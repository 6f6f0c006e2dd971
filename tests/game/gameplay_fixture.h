/*
 * Each test gets a world of its own, but preferences, launch state, the random generator and the
 * event queue are static and shared, so SetUp and TearDown put them in a known state around it.
 * Build wires the objects together through raw pointers and runs no frame. Start attaches the
 * health bar to the chosen fighter, runs the first frame and marks the zero for Elapsed. The
 * fighter is looked up through Constants::selectedPlayer on every call, so a test that wants
 * another one sets it before Start. Rebuild swaps the scene but itself resets neither preferences
 * nor constants.
 */
#pragma once
// A small gameplay scene built in code: the HUD with its controls and panels, two fighters,
// three levels with their start poses, the manager, two cut-scenes (and a third object that no
// level start may pick) and the fighter's health bar. Tests change fields before Start() to
// shape the case, then drive game time with Advance().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/analytics.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "support/test_support.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/gameplay_ui_controller.h"
#include "game/level_manager.h"
#include "game/player_health_hud.h"
#include "state/pref_keys.h"
#include "game/timeline_custom_script.h"
#include "packages/thirdperson/character_health.h"
#include "packages/thirdperson/third_person_controller.h"

namespace gameplay_test {

using qf::GameObject;

// Parsed on the first call and then shared by both fighters and the cut-scene enemy. The
// controller is const, so no test can alter it for the next. Animators begin in "Fight", and both
// states loop, so neither runs out during a long Advance.
inline std::shared_ptr<const qf::AnimatorController> FighterController() {
  static auto controller = qf::AnimatorController::Parse(
      nlohmann::json::parse(R"({"parameters": [{"name": "Defend", "kind": "bool"}],
                                "defaultState": "Fight",
                                "states": [{"name": "Fight", "length": 1, "loop": true},
                                           {"name": "Idle", "length": 1, "loop": true}]})"),
      "gameplay-test");
  return controller;
}

class GameplayFixture : public ::testing::Test {
 protected:
  // The step behind the tests' time margins: they check 2 frames before a deadline and again 3
  // frames later, which is 1 frame past it.
  static constexpr double kFrame = 1.0 / 60;
  static constexpr int kFighters = 2, kLevels = 3, kButtons = 6;

  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Prefs::Open("");
    qf::test::ResetLaunchState();
    // A fixed seed makes random choices repeat from run to run.
    qf::Random::Seed(1);
    // Drops events left by an earlier test, so a later TakeNew returns just this test's own.
    qf::Analytics::TakeNew();
    Build();
  }
  void TearDown() override {
    // Runs while the world member is still alive, since gtest destroys the fixture after TearDown.
    qf::test::ResetLaunchState();
    qf::Prefs::Close();
  }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* object = world.CreateObject(name, parent);
    // The object is switched off before Widget adds its component, so a widget made inactive never
    // sits on an active object.
    object->SetActive(active);
    return object;
  }
  template <class T>
  T* Widget(const std::string& name, GameObject* parent, bool active = true) {
    return Make(name, parent, active)->AddComponent<T>();
  }

  void Build() {
    // The HUD first: its start resets the counters before the level publishes its target.
    GameObject* canvas = Make("Canvas");
    hud = canvas->AddComponent<GamePlayUIController>();
    hud->objectiveTexts = {"Beat three", "Beat four", "Beat five"};
    hud->objectiveText = Widget<qf::ui::Text>("Objective", canvas);
    hud->targetEnemiesCount = Widget<qf::ui::Text>("EnemiesCount", canvas);
    hud->userName = Widget<qf::ui::Text>("UserName", canvas);
    hud->skipButton = Make("Skip", canvas);
    hud->mobileControlls = Make("MobileControls", canvas, false);
    hud->hudControlls = Make("HudControls", canvas, false);
    hud->objectivePanel = Make("ObjectivePanel", canvas, false);
    for (auto* joystick : {&hud->joystickOuter, &hud->joystickInner}) {
      *joystick = Widget<qf::ui::Image>("Joystick", canvas);
      (*joystick)->setEnabled(false);
    }
    // The index is the button number that Touchable takes, 0 to 5.
    for (int i = 0; i < kButtons; ++i) hud->allButtons.push_back(Widget<qf::ui::Image>("Button" + std::to_string(i), canvas));
    // Button 4 starts out untouchable, unlike the other five, so a test can tell a button that was
    // already off from one that a move locked.
    hud->allButtons[4]->raycastTarget = false;
    hud->fillImageCombo1 = Widget<qf::ui::Image>("Fill1", canvas, false);
    hud->fillImageCombo2 = Widget<qf::ui::Image>("Fill2", canvas, false);
    hud->pickUpAnimationButton = Widget<qf::ui::Button>("PickUp", canvas, false);
    for (auto* panel : {&hud->completedPanel, &hud->failedPanel, &hud->pausePanel, &hud->healthRefill,
                        &hud->insufficientCoins, &hud->rewardedVideoNotAvailablePanel, &hud->loading})
      *panel = Make("Panel", canvas, false);
    hud->rewardedCoins = {300, 200, 100, 40};
    hud->rewardedCoinsText = Widget<qf::ui::Text>("Coins", canvas);
    // Three images for three results: index 0 stands for three stars and index 2 for one.
    for (int i = 0; i < 3; ++i) hud->stars.push_back(Widget<qf::ui::Image>("Stars" + std::to_string(i), canvas, false));

    GameObject* levelsRoot = Make("Levels");
    levelManager = levelsRoot->AddComponent<LevelManager>();
    for (int i = 0; i < kLevels; ++i) {
      GameObject* levelObject = Make("Level" + std::to_string(i), levelsRoot, false);
      auto* level = levelObject->AddComponent<Level>();
      // Levels 0, 1 and 2 need 3, 4 and 5 enemies, matching the HUD's objective texts by index.
      level->totalEnemies = 3 + i;
      level->fence = Make("Fence", levelObject);
      // The fences stand at x = 5, 15 and 25, so a position tells which level's fence was used.
      level->fence->transform.setLocalPosition({10.0f * i + 5, 0, 20});
      levelManager->levels.push_back(levelObject);
    }

    manager = Make("GamePlayManager")->AddComponent<GamePlayManager>();
    for (int i = 0; i < kFighters; ++i) {
      // Both fighters and their arrows are made inactive, so one that is active later was switched
      // on by the code under test.
      GameObject* fighter = Make("Fighter" + std::to_string(i), nullptr, false);
      fighter->tag = "Player";
      fighter->AddComponent<qf::Rigidbody>();
      fighter->AddComponent<ThirdPersonController>();
      fighter->AddComponent<CharacterHealth>();
      fighter->AddComponent<qf::Animator>()->controller = FighterController();
      manager->player.push_back(fighter);
      manager->pointingArrows.push_back(Make("Arrow" + std::to_string(i), nullptr, false));
    }
    for (int i = 0; i < kLevels; ++i) {
      GameObject* spawn = Make("Spawn" + std::to_string(i));
      // Spawns differ in place and heading: index 1 is at (2, 0, 2) turned 60 degrees, so a wrong
      // index shows in either.
      spawn->transform.setLocalPosition({1.0f + i, 0, 2.0f * i});
      spawn->transform.setLocalEulerAngles({0, 30.0f * (i + 1), 0});
      manager->spawanPoints.push_back(spawn);
    }
    for (int i = 0; i < 3; ++i) {
      GameObject* cutScene = Make("CutScene" + std::to_string(i), nullptr, false);
      cutScenes.push_back(cutScene->AddComponent<TimeLineCustomScript>());
      manager->cutSceneObjects.push_back(cutScene);
    }
    cutSceneEnemy = Make("CutSceneEnemy");
    cutSceneEnemy->AddComponent<qf::Animator>()->controller = FighterController();
    ene = Make("Ene");

    GameObject* bar = Make("HealthBar", canvas);
    healthBar = bar->AddComponent<qf::ui::Slider>();
    healthHud = bar->AddComponent<PlayerHealthHud>();
    healthHud->healthBar = healthBar;
  }

  // A fresh scene in the same world, for cases that need a start of their own.
  void Rebuild() {
    world.DestroyScene();
    // Build appends to this vector, so the old pointers, dangling once the scene is destroyed,
    // have to go first. The other pointers are simply assigned again, and any copy a test kept
    // from before is invalid.
    cutScenes.clear();
    Build();
  }

  // Both level-start candidates alike, so the case holds whichever one is drawn.
  void SetCutScenes(bool firstKind, bool withEnemies) {
    // Stops at 2 because the third object is not a candidate.
    for (int i = 0; i < 2; ++i) {
      cutScenes[i]->cutScene1 = firstKind;
      cutScenes[i]->ene = ene;
      // Cleared first so that repeated calls do not pile up enemies.
      cutScenes[i]->enemies.clear();
      if (withEnemies) cutScenes[i]->enemies.push_back(cutSceneEnemy);
    }
  }

  // Runs the first frame: every start, the level start included. The health bar follows the
  // chosen fighter, full.
  void Start() {
    healthBar->maxValue = 100;
    healthBar->value = 100;
    // Has to be set before the frame below, whose refresh reads it. Changing selectedPlayer
    // afterwards would leave the bar on the old fighter while Fighter() returns the new one.
    healthHud->character = Fighter()->GetComponent<CharacterHealth>();
    world.Frame(kFrame);
    // Taken after the frame, so the first frame's own time is not part of Elapsed.
    startTime = qf::Time::timeAsDouble();
  }

  void Advance(double seconds) { world.Advance(seconds, kFrame); }
  // Game time since the first frame.
  double Elapsed() const { return qf::Time::timeAsDouble() - startTime; }

  // selectedPlayer indexes the list unchecked and must be 0 or 1 here.
  GameObject* Fighter() const { return manager->player[Constants::selectedPlayer].get(); }
  qf::Rigidbody* Body() const { return Fighter()->GetComponent<qf::Rigidbody>(); }
  CharacterHealth* Health() const { return Fighter()->GetComponent<CharacterHealth>(); }
  bool Touchable(int button) const { return hud->allButtons[button]->raycastTarget; }
  // Gives the first active cut-scene in index order, or null when none is running.
  TimeLineCustomScript* RunningCutScene() const {
    for (auto* cutScene : cutScenes)
      if (cutScene->gameObject()->activeSelf()) return cutScene;
    return nullptr;
  }
  static std::string State(GameObject* object) {
    return std::string(object->GetComponent<qf::Animator>()->GetCurrentState().name);
  }

  // A dispatcher on an object tagged "UI", as the boot leaves it (no adapters).
  AdController* AddDispatcher() {
    // Part of the current scene, so a test that calls Rebuild has to add the dispatcher after it.
    GameObject* ui = Make("AdController");
    ui->tag = "UI";
    return ui->AddComponent<AdController>();
  }

  // The bar and the character at `health`, so the next refresh shows exactly that.
  void SetHealth(float health) {
    // Both are written because the HUD's refresh works from the two together; changing one alone
    // would leave them disagreeing.
    Health()->currentHealth = health;
    healthBar->value = health;
  }

  // Owns every object and component the pointers below refer to; none of them is deleted by the
  // fixture.
  qf::World world;
  GamePlayUIController* hud = nullptr;
  LevelManager* levelManager = nullptr;
  GamePlayManager* manager = nullptr;
  std::vector<TimeLineCustomScript*> cutScenes;
  GameObject* cutSceneEnemy = nullptr;
  GameObject* ene = nullptr;
  qf::ui::Slider* healthBar = nullptr;
  PlayerHealthHud* healthHud = nullptr;
  double startTime = 0;
};

}  // namespace gameplay_test
