// The sound manager: each effect's clip, the effect switch read at every play, the random death
// cry, the music switch at start and at run time, and the published instance.
#include "game/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "state/pref_keys.h"
#include "game/shipped_level.h"

namespace {

using nlohmann::json;
using qf::Prefs;
using List = std::vector<json>;
using Names = std::vector<std::string>;

// Each effect field with a clip of its own, so a mix-up shows.
const json kClips = {{"buttonSound", "button"},
                     {"completeSound", "complete"},
                     {"failSound", "fail"},
                     {"playerPunchSound", "player_punch"},
                     {"playerKickSound", "player_kick"},
                     {"playerRoundKickSound", "player_round_kick"},
                     {"playerKickImpactSound", "player_kick_impact"},
                     {"playerPunchImpactSound", "player_punch_impact"},
                     {"playerBlockingImpactSound", "player_blocking_impact"},
                     {"enemyPunchSound", "enemy_punch"},
                     {"enemyKickSound", "enemy_kick"},
                     {"enemyPunchImpactSound", "enemy_punch_impact"},
                     {"enemyKickImpactSound", "enemy_kick_impact"},
                     {"fenceBreakingSound", "fence_breaking"},
                     {"enemyDeathSound1", "enemy_death1"},
                     {"enemyDeathSound2", "enemy_death2"},
                     {"enemyDeathSound3", "enemy_death3"},
                     {"enemyDeathSound4", "enemy_death4"},
                     {"playerDeathSound", "player_death"},
                     {"baseBallBatSound", "baseball_bat"}};

// Every operation that plays a fixed clip, with that clip.
struct Effect {
  const char* op;
  // Null for the operations listed without an argument; Call still passes it on as the single
  // element of the argument list.
  json arg;
  const char* clip;
};
// The order counts: the shipped-scene test plays the rows from top to bottom and expects the clips
// back in that order. PlayEnemyDeathSound has no row because its clip depends on a random draw.
const Effect kEffects[] = {
    {"PlayButtonSound", nullptr, "button"},
    {"PlayLevelCompleteSound", nullptr, "complete"},
    {"PlayLevelFailSound", nullptr, "fail"},
    {"PlayerPunchSound", nullptr, "player_punch"},
    {"PlayerKickSound", nullptr, "player_kick"},
    {"PlayerRoundKickSound", nullptr, "player_round_kick"},
    {"PlayerPunchImpactSound", nullptr, "player_punch_impact"},
    {"PlayerKickImpactSound", nullptr, "player_kick_impact"},
    {"PlayerBlockingImpactSound", nullptr, "player_blocking_impact"},
    {"EnemyPunchSound", nullptr, "enemy_punch"},
    {"EnemyKickSound", nullptr, "enemy_kick"},
    {"EnemyImpactPunchSound", nullptr, "enemy_punch_impact"},
    {"EnemyImpactKickSound", nullptr, "enemy_kick_impact"},
    {"PlayFenceBreakingSound", nullptr, "fence_breaking"},
    {"PlayPlayerDeathSound", nullptr, "player_death"},
    {"PlayBaseBallSound", nullptr, "baseball_bat"},
    {"AllEventsSound", "fail", "complete"},  // whatever the name
    {"AllEventsSound", "", "complete"},
    {"EnemyAllSound", "enemy_kick", "enemy_kick"},
};

// Drains the audio record, so each call answers only what began since the previous one, and a bare
// call serves to throw earlier entries away. An effect appears as its clip alone; a music entry
// has its event appended, as in "menu_music start".
Names Played() {
  Names names;
  for (auto& played : qf::Audio::TakeNew()) names.push_back(played.music.empty() ? played.clip : played.clip + " " + played.music);
  return names;
}

// Finds the operation by its registered name, so the registration is exercised along with the
// method. An unknown name fails the test but returns only from this helper; the caller's loop
// carries on with its next row.
void Call(SoundManager& manager, const char* op, const json& arg = nullptr) {
  const qf::OpInfo* info = qf::Registry::Get().Of<SoundManager>()->Op(op);
  ASSERT_NE(info, nullptr) << op;
  info->call(manager, {arg});
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // Preferences and the audio record are reached through static calls and outlive a single test.
  // Emptying both means the switches begin absent and no sound of an earlier test is counted.
  void SetUp() override {
    qf::Log::SetEcho(false);
    Prefs::DeleteAll();
    qf::Audio::TakeNew();
  }
  void TearDown() override {
    Prefs::DeleteAll();
    qf::Log::SetEcho(true);
  }

  // A scene's sound manager, its music object kept inactive in the file, started.
  SoundManager* Scene(const std::string& music = "menu_music") {
    json fields = kClips;
    // Refers to the second object below by its id. That object's source plays on awake but the
    // object is inactive, so its music is heard only once the manager activates it.
    fields["bgMusic"] = {{"ref", "music"}};
    json objects = List{
        {{"name", "SoundManager"},
         {"components", List{{{"type", "AudioSource"}}, {{"type", "SoundManager"}, {"fields", fields}}}}},
        {{"id", "music"}, {"name", "Music"}, {"active", false},
         {"components", List{{{"type", "AudioSource"},
                              {"fields", {{"clip", music}, {"loop", true}, {"playOnAwake", true}}}}}}}};
    auto built = qf::BuildObjects(json{{"objects", objects}}, "sound-test");
    EXPECT_TRUE(built.ok()) << built.error;
    // Taken before the move below empties the list. The pointer stays good because the world
    // receives ownership of the same object, not a copy.
    managerObject = built.objects[0].get();
    world.Adopt(std::move(built.objects));
    // The manager starts in this frame and applies the music switch, so a test must store
    // PrefKeys::MusicManager before it calls Scene().
    world.Frame(1.0 / 60);
    return managerObject->GetComponent<SoundManager>();
  }

  qf::World world;
  // Not owned: the world holds the object. Each call of Scene() overwrites it with the newest
  // manager's object.
  qf::GameObject* managerObject = nullptr;
};

// The shipped scenes' own managers, their sources and clips: the menu's click, then every effect
// of the gameplay scene, all in one frame.
class ShippedSoundManagerTest : public qf::test::ShippedLevel {};

TEST_F(ShippedSoundManagerTest, EachEffectPlaysItsClipWhileEffectsAreOnAndAllOverlap) {
  Run("prefs set SoundManager \"false\"");
  Sounds();
  Run("call @SoundManager PlayButtonSound");
  EXPECT_EQ(Sounds(), Names{"button"});
  LoadLevel();
  Run("frames 1");
  // Drops whatever the scene's start played, so that the comparison below sees the table's effects
  // alone.
  Sounds();
  ASSERT_NE(SoundManager::instance.get(), nullptr);
  Names want;
  for (const auto& effect : kEffects) {
    Call(*SoundManager::instance, effect.op, effect.arg);
    want.push_back(effect.clip);
  }
  // Comparing whole lists checks order and number too: an effect skipped because another had
  // started in the same frame would leave the list short.
  EXPECT_EQ(Sounds(), want);
}

TEST_F(SoundManagerTest, NothingPlaysAndNoCryIsDrawnUnlessTheSwitchIsExactlyFalse) {
  SoundManager* manager = Scene();
  // The absent value has to come first: the loop never deletes the key, so from "true" onward the
  // preference exists.
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("true"),
                                           std::optional<std::string>("False"), std::optional<std::string>("")}) {
    if (value) Prefs::SetString(PrefKeys::SoundManager, *value);
    // With no music preference stored, Scene() has started the menu music; the first pass discards
    // that entry here.
    Played();
    qf::Random::Seed(7);
    for (const auto& effect : kEffects) Call(*manager, effect.op, effect.arg);
    Call(*manager, "PlayEnemyDeathSound");
    // Shows that no random number was used up. If the silent calls drew nothing, this is the first
    // number after seed 7 and equals the one drawn right after reseeding; a single hidden draw
    // would shift the sequence.
    int next = qf::Random::Range(0, 1000000);
    qf::Random::Seed(7);
    EXPECT_EQ(next, qf::Random::Range(0, 1000000)) << value.value_or("absent");
    EXPECT_EQ(Played(), Names{}) << value.value_or("absent");
  }
}

TEST_F(SoundManagerTest, TheSwitchIsReadAtEveryPlay) {
  SoundManager* manager = Scene();
  Played();
  Prefs::SetString(PrefKeys::SoundManager, "false");
  manager->PlayButtonSound();
  Prefs::SetString(PrefKeys::SoundManager, "true");
  manager->PlayButtonSound();
  Prefs::SetString(PrefKeys::SoundManager, "false");
  manager->PlayLevelCompleteSound();
  // The click made while the switch held "true" is missing, though the same manager played before
  // and after it.
  EXPECT_EQ(Played(), (Names{"button", "complete"}));
}

TEST_F(SoundManagerTest, TheDeathCryFollowsTheDrawAsFourOneTwoThree) {
  Prefs::SetString(PrefKeys::SoundManager, "false");
  SoundManager* manager = Scene();
  Played();
  const char* byDraw[] = {"enemy_death4", "enemy_death1", "enemy_death2", "enemy_death3"};
  qf::Random::Seed(11);
  Names want;
  // Builds the expectation from the same seed the manager will use. The range gives 0 to 3, so a
  // draw of 0 means enemy_death4 and a draw of 1 means enemy_death1.
  for (int i = 0; i < 40; ++i) want.push_back(byDraw[qf::Random::Range(0, 4)]);
  // Rewinds the sequence; any other draw between here and the cries would put the two lists out of
  // step.
  qf::Random::Seed(11);
  for (int i = 0; i < 40; ++i) manager->PlayEnemyDeathSound();
  Names got = Played();
  EXPECT_EQ(got, want);
  // Guards the test itself: if the 40 draws missed one value, a wrong clip for that value would go
  // unnoticed.
  for (const char* clip : byDraw) EXPECT_NE(std::find(got.begin(), got.end(), clip), got.end()) << clip;
}

// The stored values work the opposite way round from the effect switch: there "false" lets sounds
// through and anything else silences them, here "true" silences and anything else plays.
TEST_F(SoundManagerTest, MusicIsOffOnlyWhileTheMusicSwitchIsExactlyTrue) {
  struct Case {
    std::optional<std::string> value;
    bool playing;
  };
  const Case cases[] = {{"true", false}, {"false", true}, {std::nullopt, true}, {"TRUE", true}};
  for (const auto& c : cases) {
    if (c.value) Prefs::SetString(PrefKeys::MusicManager, *c.value);
    else Prefs::DeleteKey(PrefKeys::MusicManager);
    SoundManager* manager = Scene();
    EXPECT_EQ(manager->bgMusic->activeSelf(), c.playing) << c.value.value_or("absent");
    EXPECT_EQ(Played(), c.playing ? Names{"menu_music start"} : Names{}) << c.value.value_or("absent");
    qf::Destroy(managerObject);
    // Still reads the manager after its object was passed to Destroy, which relies on the removal
    // waiting for the next frame. The music object is destroyed separately, as it is not a child
    // of the manager's.
    qf::Destroy(manager->bgMusic.get());
    world.Frame(1.0 / 60);
    // Discards anything the removal recorded, such as the music stopping, before the next case
    // compares.
    Played();
  }
}

TEST_F(SoundManagerTest, SwitchingTheMusicAtRunTimeStartsAndStopsItAtOnce) {
  // Starts the scene silent, so the first entry recorded is the start caused by the call below.
  // The argument means "disable": false starts the music, true stops it.
  Prefs::SetString(PrefKeys::MusicManager, "true");
  SoundManager* manager = Scene("gameplay_music");
  Call(*manager, "bgDisable", false);
  EXPECT_EQ(Played(), Names{"gameplay_music start"});
  Call(*manager, "bgDisable", true);
  EXPECT_EQ(Played(), Names{"gameplay_music stop"});
}

// Starts before the manager (earlier in the scene) and plays a click at once.
class EarlyCaller : public qf::Component {
 public:
  bool found = false;
  void Start() override {
    // Stored instead of asserted, so the test can tell a missing instance from a click that made
    // no sound.
    found = SoundManager::instance != nullptr;
    if (found) SoundManager::instance->PlayButtonSound();
  }
};
// The empty registration is enough for the scene data to name the component by its type.
QF_REGISTER_TYPE(EarlyCaller) {}

TEST_F(SoundManagerTest, InstanceIsThisScenesManagerBeforeAnythingStartsAndNullAfterIt) {
  Prefs::SetString(PrefKeys::SoundManager, "false");
  // The objects start in list order, so the caller comes first. This manager has clips but no
  // bgMusic.
  auto built = qf::BuildObjects(
      json{{"objects", List{{{"name", "Early"}, {"components", List{{{"type", "EarlyCaller"}}}}},
                            {{"name", "Sound"}, {"components", List{{{"type", "AudioSource"}},
                                                                    {{"type", "SoundManager"}, {"fields", kClips}}}}}}}},
      "sound-test");
  ASSERT_TRUE(built.ok()) << built.error;
  qf::GameObject* early = built.objects[0].get();
  qf::GameObject* sound = built.objects[1].get();
  world.Adopt(std::move(built.objects));
  world.Frame(1.0 / 60);
  EXPECT_TRUE(early->GetComponent<EarlyCaller>()->found);
  EXPECT_EQ(SoundManager::instance.get(), sound->GetComponent<SoundManager>());
  // The click is heard although the manager had not started yet, so playing an effect must not
  // depend on anything its Start prepares.
  EXPECT_EQ(Played(), Names{"button"});
  qf::Destroy(sound);
  world.Frame(1.0 / 60);
  // The instance clears itself with the manager's removal, so callers can test it against null.
  EXPECT_EQ(SoundManager::instance.get(), nullptr);
}

}  // namespace
