/*
 * Describes a whole scene as JSON, has the engine build it and gives the result to a world, so
 * tests drive real components through simulated time. SetUp() clears the state shared by the whole
 * process; Start() is separate and is called by the derived test class. Start() records a plain
 * pointer to each built object, and the lookups by name read that list, so they work only after
 * it. From then on Frame() and Wait() move time forward, and Played() tells which clips have
 * started since the last reading.
 */
#pragma once
// A small gameplay level for the objective, hit-rule and pick-up tests: a sound manager, the HUD,
// the scene's manager with one fighter (its pointing arrow and three held weapons below it), the
// play and cut-scene cameras, and one level with its fence, exit blocker and civilians. After
// Start() one frame has run: the fighter is active, every `instance` is published and the level's
// target (3) is set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "state/constants.h"
#include "state/pref_keys.h"

namespace qf::test {

class LevelFixture : public ::testing::Test {
 protected:
  using json = nlohmann::json;
  using Names = std::vector<std::string>;

  // Scene() passes this to the level as totalEnemies. Tests that spell out counter texts such as
  // "2", "1", "0" depend on it being 3, so the two must change together.
  static constexpr int kTarget = 3;

  // Preferences, constants and the sound log outlive a single test, so they are reset before
  // anything is built. The preference is written after DeleteAll(), which would otherwise wipe it.
  void SetUp() override {
    Log::SetEcho(false);
    Prefs::DeleteAll();
    Prefs::SetString(PrefKeys::SoundManager, PrefKeys::kFalse);
    Constants::ResetForLaunch();
    Audio::TakeNew();
  }
  // The world is a member, so it still exists while this runs and is destroyed afterwards with the
  // fixture.
  void TearDown() override {
    Prefs::DeleteAll();
    Constants::ResetForLaunch();
    Log::SetEcho(true);
  }

  void Start() {
    auto built = BuildObjects(Scene(), "level-test");
    ASSERT_TRUE(built.ok()) << built.error;
    // The pointers are collected before the move below, which gives the owning pointers to the
    // world.
    for (auto& object : built.objects) byName_.push_back(object.get());
    world.Adopt(std::move(built.objects));
    // The controller is set before the first frame, so the fighter's components find it there when
    // that frame runs.
    Object("Fighter").GetComponent<Animator>()->controller = Controller("fighter", {"Idle", "Kick1", "Victory"});
    Frame();
    // Drops the sounds of the start itself, so a test's first Played() holds only what the test
    // caused.
    Audio::TakeNew();
  }

  // Returns the first object of that name in build order, inactive ones included. Objects a test
  // makes later with world.CreateObject() are not in the list. An unknown name fails the test
  // without stopping it, and the first object is returned so that the reference still has a
  // target.
  GameObject& Object(const std::string& name) const {
    for (GameObject* object : byName_)
      if (object->name == name) return *object;
    ADD_FAILURE() << "no object " << name;
    return *byName_.front();
  }
  template <class T>
  T& Component(const std::string& name) const {
    T* component = Object(name).GetComponent<T>();
    EXPECT_NE(component, nullptr) << name;
    return *component;
  }

  // For tests that count single frames: two calls cover 2/60 s, about 0.033 s. Wait() suits tests
  // that care only about elapsed time.
  void Frame() { world.Frame(1.0 / 60); }
  void Wait(double seconds) { world.Advance(seconds); }

  // Reading empties the log, so a second call returns only clips started after the first. The
  // names are the values given in Sounds().
  static Names Played() {
    Names names;
    for (auto& played : Audio::TakeNew()) names.push_back(played.clip);
    return names;
  }

  // A controller of plain looping states, with the enemy's and fighter's parameters.
  static std::shared_ptr<const AnimatorController> Controller(const std::string& name, const Names& states) {
    json list = json::array();
    // No transitions are described, only states, so a state change seen by a test comes from code
    // that asked for it.
    for (const auto& state : states) list.push_back({{"name", state}, {"length", 1}, {"loop", true}});
    json parameters = json::array({{{"name", "Dead"}, {"kind", "bool"}},
                                   {{"name", "Attack"}, {"kind", "trigger"}},
                                   {{"name", "Attack Index"}, {"kind", "int"}},
                                   {{"name", "Speed"}, {"kind", "float"}}});
    return AnimatorController::Parse({{"parameters", parameters}, {"states", list}}, name);
  }

  World world;

 private:
  // Nodes refer to each other by id, and a reference may point forward: the manager names "main"
  // and "cut" before those nodes appear in the list.
  static json Scene() {
    // The scene has no floor, so with gravity on the fighter and the fence would fall away while a
    // test waits.
    const json body = {{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}};
    // The last of the four rewards, 5, is the one the fence test expects to be paid.
    json hud = Node("HUD", {Part("GamePlayUIController", {{"targetEnemiesCount", Ref("counter")},
                                                          {"failedPanel", Ref("failed")},
                                                          {"completedPanel", Ref("completed")},
                                                          {"rewardedCoins", {30, 20, 10, 5}},
                                                          {"pickUpAnimationButton", Ref("swing")}})});
    hud["children"] = List({Node("Counter", {Part("Text")}, "counter"), Node("Failed", {}, "failed", false),
                       Node("Completed", {}, "completed", false), Node("Swing", {Part("Button")}, "swing", false)});
    json fighter = Node("Fighter",
                        {body, Part("CapsuleCollider"), Part("Animator"), Part("CharacterHealth"),
                         Part("LevelCompleteTrigger"), Part("AIDeathScriptCustom"),
                         Part("PickUpManager", {{"pickUp", List({Ref("bat"), Ref("guitar"), Ref("hammer")})}})},
                        "fighter", false);
    fighter["tag"] = "Player";
    fighter["children"] = List({Node("Arrow", {}, "arrow", false), Node("Bat", {}, "bat", false),
                                Node("GuitarHeld", {}, "guitar", false), Node("HammerHeld", {}, "hammer", false)});
    json level = Node("Level",
                      {Part("Level", {{"totalEnemies", kTarget}, {"fence", Ref("fence")},
                                      {"fenceCollider", Ref("blocker")}, {"civilians", Ref("civilians")}})},
                      "level", false);
    json fence = Node("Fence", {body, Part("BoxCollider")}, "fence");
    fence["tag"] = "Fence";
    // The half turn points the fence's forward along -z. A camera that kept an unturned +z forward
    // would therefore fail the comparison in the fence test.
    fence["transform"] = {{"position", {0, 1, 20}}, {"rotation", {0, 180, 0}}};
    // The blocker starts shown and the civilians hidden, the opposite of what opening the exit and
    // entering the civilians trigger should leave.
    level["children"] = List({fence, Node("Blocker", {}, "blocker"), Node("Civilians", {}, "civilians", false)});
    json objects = List({
        Node("Sounds", {Part("AudioSource"), Part("SoundManager", Sounds())}),
        hud,
        Node("Manager", {Part("GamePlayManager", {{"player", List({Ref("fighter")})},
                                                   {"pointingArrows", List({Ref("arrow")})},
                                                   {"cutSceneCamera", Ref("cut")},
                                                   {"mainCamera", Ref("main")}})}),
        fighter,
        Node("MainCamera", {Part("Camera"), Part("GameFollowCamera")}, "main"),
        Node("CutSceneCamera", {Part("Camera")}, "cut", false),
        Node("Levels", {Part("LevelManager", {{"levels", List({Ref("level")})}})}),
        level,
    });
    return {{"objects", objects}};
  }

  static json Ref(const char* id) { return {{"ref", id}}; }
  static json Part(const char* type, json fields = json::object()) { return {{"type", type}, {"fields", fields}}; }
  // Going through a vector always gives a JSON array. With braces alone, the JSON library turns a
  // list made only of pairs that begin with a string into an object.
  static json List(std::vector<json> items) { return json(std::move(items)); }
  // The id is left out when null, so only nodes that something refers to carry one. Children are
  // added by the caller afterwards.
  static json Node(const char* name, std::vector<json> components, const char* id = nullptr, bool active = true) {
    json node = {{"name", name}, {"active", active}, {"components", List(std::move(components))}};
    if (id) node["id"] = id;
    return node;
  }
  // The keys are the sound manager's fields. All four enemy death sounds share one clip, so a test
  // can expect "enemy_death1" whichever of them is played.
  static json Sounds() {
    return {{"fenceBreakingSound", "fence_breaking"}, {"enemyDeathSound1", "enemy_death1"},
            {"enemyDeathSound2", "enemy_death1"},     {"enemyDeathSound3", "enemy_death1"},
            {"enemyDeathSound4", "enemy_death1"},     {"playerDeathSound", "player_death"},
            {"completeSound", "complete"},            {"playerPunchSound", "player_punch"},
            {"playerKickSound", "player_kick"},       {"playerRoundKickSound", "player_round_kick"},
            {"playerKickImpactSound", "player_kick_impact"},
            {"playerPunchImpactSound", "player_punch_impact"},
            {"playerBlockingImpactSound", "player_blocking_impact"},
            {"enemyPunchSound", "enemy_punch"},       {"enemyKickImpactSound", "enemy_kick_impact"},
            {"baseBallBatSound", "baseball_bat"}};
  }

  // Non-owning and in build order; the world holds the objects themselves.
  std::vector<GameObject*> byName_;
};

}  // namespace qf::test
