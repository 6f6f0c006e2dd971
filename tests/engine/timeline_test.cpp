// The cut-scene player: timeline files, what each track does when, the end notice, and holding
// still while switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/data_file.h"
#include "engine/anim/director.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;
using qf::GameObject;
using qf::PlayableDirector;
using qf::PlayState;
using qf::Vec3;

// Stands in for a listener of the director's end notice. Make wires its operation to the
// director's stopped event, and the tests read the count to see how often the notice went out.
class TimelineEndProbe : public qf::Component {
 public:
  int ended = 0;
  void Ended() { ++ended; }
};

// The wired call finds its operation by this name, so it must match the one Make looks up.
QF_REGISTER_TYPE(TimelineEndProbe) { type.op("Ended", &TimelineEndProbe::Ended); }

// Counts matching lines instead of only looking for one, so a test can demand that a fault is
// reported exactly once.
int Logged(qf::LogLevel level, const std::string& fragment) {
  int n = 0;
  for (auto& line : qf::Log::Lines())
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

// Before any play the actor is in Idle, which lets a test tell a director that has not started
// from one that has put it in Walk.
constexpr const char* kActorController = R"({"states": [{"name": "Idle", "length": 1, "loop": true},
    {"name": "Walk", "length": 1, "loop": true}, {"name": "Wave", "length": 2}]})";

// An actor walks in from t = 1 to t = 3 and waves at 3; a lamp is on from 1 to 2.5.
constexpr const char* kIntro = R"({"duration": 4, "tracks": [
    {"name": "Walk in", "kind": "move", "keys": [{"time": 1, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                                                 {"time": 3, "position": [4, 0, 0], "rotation": [0, 90, 0]}]},
    {"name": "Lamp", "kind": "activation", "from": 1, "to": 2.5},
    {"name": "Acting", "kind": "animation", "plays": [{"time": 0, "state": "Walk"}, {"time": 3, "state": "Wave"}]}]})";

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // The stage (director and end probe), the actor and the lamp; the director starts when the
  // stage is switched on, as a cut-scene object does.
  PlayableDirector& Make(const std::string& timeline, bool playOnAwake = true) {
    actor = world.CreateObject("Actor");
    // Away from every key of the move track, so an actor left alone cannot be mistaken for one
    // placed at its first key, the origin.
    actor->transform.setLocalPosition({9, 9, 9});
    auto* animator = actor->AddComponent<qf::Animator>();
    animator->controller = qf::AnimatorController::Parse(json::parse(kActorController), "actor");
    lamp = world.CreateObject("Lamp");
    stage = world.CreateObject("Stage");
    // Off while it is put together: switched on earlier, the director could awake without its
    // timeline, bindings or playOnAwake.
    stage->SetActive(false);
    probe = stage->AddComponent<TimelineEndProbe>();
    director = stage->AddComponent<PlayableDirector>();
    director->timeline = qf::TimelineAsset::Parse(json::parse(timeline), "intro");
    // The names must match the tracks' names in the timeline. One object may serve two tracks, as
    // the actor does for moving and acting.
    director->bindings.entries = {{"Walk in", actor}, {"Lamp", lamp}, {"Acting", actor}};
    director->playOnAwake = playOnAwake;
    const qf::TypeInfo* type = qf::Registry::Get().Of<TimelineEndProbe>();
    // Built by hand from the registry: the object, the component type on it and the operation to
    // call.
    qf::WiredCall call;
    call.target = stage;
    call.type = type;
    call.op = type->Op("Ended");
    director->stopped.calls.push_back(call);
    // Last step, once everything is set; with playOnAwake this starts the timeline.
    stage->SetActive(true);
    return *director;
  }
  // Frames of a quarter second, so that times add up exactly.
  void Run(double seconds) { world.Advance(seconds, 0.25); }
  std::string ActorState() const { return std::string(actor->GetComponent<qf::Animator>()->GetCurrentState().name); }

  qf::World world;
  // Set by Make to the objects it built last; the world owns them.
  GameObject *actor = nullptr, *lamp = nullptr, *stage = nullptr;
  PlayableDirector* director = nullptr;
  TimelineEndProbe* probe = nullptr;
};

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4);
  EXPECT_NEAR(got.y, want.y, 1e-4);
  EXPECT_NEAR(got.z, want.z, 1e-4);
}

// Each document breaks one rule. The fragment looked for mostly includes the place, such as the
// track, key or play, so an error that names the wrong entry fails too.
TEST(TimelineFile, RefusesFaultyDocumentsNamingThePlace) {
  struct Case {
    const char* document;
    const char* message;
  };
  const Case cases[] = {
      {R"({"tracks": []})", "missing 'duration'"},
      {R"({"duration": 0})", "'duration' must lie between 0.01 and 3600, got 0"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "fade"}]})", "tracks[0]: 'kind': expected move, activation or animation"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "move", "keys": [{"time": 1, "position": [1, 2]}]}]})",
       "keys[0]: 'position': expected [x, y, z]"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "move", "keys": [{"time": 3, "position": [0, 0, 0]}]}]})",
       "'time' must lie between 0 and 2, got 3"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "move", "keys": [{"time": 1, "position": [0, 0, 0]},
                                                                         {"time": 1, "position": [1, 0, 0]}]}]})",
       "keys[1]: the position keys' times must rise"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "move", "keys": [{"time": 1}]}]})", "a position, a rotation or both"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "from": 1.5, "to": 1}]})", "'to' must not come before 'from'"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "animation", "plays": [{"time": 1, "state": "Walk", "fade": 1}]}]})",
       "plays[0]: unknown key 'fade'"},
      {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "from": 0, "to": 1},
                                    {"name": "A", "kind": "activation", "from": 1, "to": 2}]})",
       "tracks[1] 'A': the name is used twice"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.document);
    try {
      // A slip in the JSON text itself throws the JSON library's own exception, which the catch
      // below does not take, so it cannot pass for a refusal by the timeline.
      qf::TimelineAsset::Parse(json::parse(c.document), "bad");
      ADD_FAILURE() << "accepted";
    } catch (const qf::anim::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(TimelineTest, TracksActOnTheirObjectsAtTheirTimes) {
  struct Moment {
    double at;
    Vec3 position;
    float yaw;
    bool lampOn;
    const char* state;
  };
  // Between its keys at 1 and 3 the move track is linear: at 2.0 it is halfway, x = 2 and yaw 45;
  // at 2.5 it is three quarters through, x = 3 and yaw 67.5. The lamp is on from 1.0 and already
  // off at 2.5.
  const Moment moments[] = {
      {0.25, {9, 9, 9}, 0, false, "Walk"},  // before its first key the move track leaves the actor be
      {1.0, {0, 0, 0}, 0, true, "Walk"},
      {2.0, {2, 0, 0}, 45, true, "Walk"},
      {2.5, {3, 0, 0}, 67.5f, false, "Walk"},  // the lamp's end is not its own
      {3.0, {4, 0, 0}, 90, false, "Wave"},
      {3.75, {4, 0, 0}, 90, false, "Wave"},
  };
  Make(kIntro);
  double now = 0;
  for (auto& m : moments) {
    SCOPED_TRACE(m.at);
    // Advances only by the gap since the last moment, so one playing is observed all the way
    // through.
    Run(m.at - now);
    now = m.at;
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_DOUBLE_EQ(director->time, m.at);
    ExpectNear(actor->transform.localPosition(), m.position);
    const float yaw = glm::radians(m.yaw);
    // Facing is compared as a direction, with yaw 0 along +z and yaw 90 along +x, so equal
    // rotations with different angles cannot disagree.
    ExpectNear(actor->transform.forward(), {std::sin(yaw), 0, std::cos(yaw)});
    EXPECT_EQ(lamp->activeSelf(), m.lampOn);
    EXPECT_EQ(ActorState(), m.state);
  }
}

TEST_F(TimelineTest, ReachingTheEndStopsRewindsAndTellsOnce) {
  Make(kIntro);
  Run(3.75);
  EXPECT_EQ(probe->ended, 0);
  // This quarter second brings the time to 4, the timeline's duration.
  Run(0.25);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_EQ(director->time, 0.0);
  EXPECT_EQ(probe->ended, 1);
  // Only the clock is rewound; the actor stays where the last key put it.
  ExpectNear(actor->transform.localPosition(), {4, 0, 0});
  Run(2.0);
  director->Stop();
  EXPECT_EQ(probe->ended, 1) << "a stopped director has nothing to tell";

  director->Play();
  Run(1.0);
  EXPECT_DOUBLE_EQ(director->time, 1.0) << "played again from the start";
  // Stopping halfway gives the notice as well, which makes two in all; the second Stop finds
  // nothing playing and adds none.
  director->Stop();
  director->Stop();
  EXPECT_EQ(probe->ended, 2);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  Run(1.0);
  EXPECT_EQ(director->time, 0.0);
}

TEST_F(TimelineTest, HoldsWhileSwitchedOffOrTimeStandsStillAndGoesOnAfter) {
  enum class Hold { Inactive, Disabled, TimeScale };
  for (Hold hold : {Hold::Inactive, Hold::Disabled, Hold::TimeScale}) {
    SCOPED_TRACE(int(hold));
    // Each pass builds a new stage, actor and lamp in the same world. Those of earlier passes stay
    // there with their own director, while the fixture's pointers follow the newest.
    Make(kIntro);
    Run(1.5);
    switch (hold) {
      case Hold::Inactive: stage->SetActive(false); break;
      case Hold::Disabled: director->setEnabled(false); break;
      case Hold::TimeScale: qf::Time::setTimeScale(0); break;
    }
    // Frames go by, but the director must not move: at 1.5 the actor is a quarter of the way from
    // x = 0 to 4, so x stays 1.
    Run(2.0);
    EXPECT_DOUBLE_EQ(director->time, 1.5);
    ExpectNear(actor->transform.localPosition(), {1, 0, 0});
    EXPECT_EQ(probe->ended, 0);

    // Undoes all three holds, whichever was set, so each pass ends in the same state and the next
    // starts with time running.
    stage->SetActive(true);
    director->setEnabled(true);
    qf::Time::setTimeScale(1);
    // From 1.5 to 2.0: the two seconds held are neither caught up nor skipped over.
    Run(0.5);
    EXPECT_DOUBLE_EQ(director->time, 2.0) << "time away is not counted";
    ExpectNear(actor->transform.localPosition(), {2, 0, 0});
  }
}

TEST_F(TimelineTest, WithoutPlayOnAwakeItWaitsForPlay) {
  Make(kIntro, false);
  Run(1.0);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_EQ(ActorState(), "Idle");
  director->Play();
  // A second Play while playing must not start it over or make it advance twice a frame, which the
  // time of 1.0 below would show.
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  Run(1.0);
  EXPECT_DOUBLE_EQ(director->time, 1.0) << "from the frame after Play, once";
  EXPECT_EQ(ActorState(), "Walk");
}

TEST_F(TimelineTest, SceneBindsTracksByReferenceAndFaultyBindingsAreReported) {
  qf::test::AssetFolder assets;
  std::filesystem::create_directories(assets.path() / "timelines");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the scene loads.
  std::ofstream(assets.path() / "timelines" / "intro.json") << kIntro;
  // Builds the same three objects each time with another timeline name or set of bindings. Stage
  // comes first, so its references point to objects further down the file, and Walker has no
  // Animator.
  auto scene = [](const char* timeline, json bindings) {
    json director = {{"type", "PlayableDirector"}, {"fields", {{"timeline", timeline}, {"bindings", bindings}}}};
    return json{{"objects", {{{"name", "Stage"}, {"components", {director}}}, {{"id", "walker"}, {"name", "Walker"}},
                             {{"id", "lamp"}, {"name", "Lamp"}}}}};
  };
  assets.SetBuildList({"Street"});
  assets.WriteScene("Street", scene("intro", {{"Walk in", {{"ref", "walker"}}}, {"Lamp", {{"ref", "lamp"}}},
                                             {"Acting", {{"ref", "walker"}}}, {"Fireworks", {{"ref", "lamp"}}}}));
  // A binding for a track the timeline lacks is logged, but the scene still loads and plays.
  ASSERT_TRUE(world.scenes.LoadNow("Street"));
  EXPECT_EQ(Logged(qf::LogLevel::Error, "timeline 'intro' has no track 'Fireworks'"), 1);
  world.Advance(2.0, 0.25);
  auto* played = GameObject::Find("Stage")->GetComponent<PlayableDirector>();
  EXPECT_EQ(played->state(), PlayState::Playing) << "plays on awake";
  ExpectNear(GameObject::Find("Walker")->transform.localPosition(), {2, 0, 0});
  // Runs to 4 s, past the play at 3, so the Acting track has now twice had a state for an object
  // without an Animator.
  world.Advance(2.0, 0.25);
  EXPECT_EQ(Logged(qf::LogLevel::Error, "track 'Acting' is bound to 'Walker', which has no Animator"), 1)
      << "reported once, though two states were due";

  // No file is called outro. The second name would lead back to the existing intro.json, so it has
  // to be refused for its form and not for a missing file.
  for (const char* bad : {"outro", "../timelines/intro"}) {
    SCOPED_TRACE(bad);
    qf::Log::Clear();
    assets.WriteScene("Street", scene(bad, json::object()));
    EXPECT_FALSE(world.scenes.LoadNow("Street"));
    EXPECT_EQ(Logged(qf::LogLevel::Error, "timeline"), 1);
  }
  qf::Log::Clear();
  // No object has this id. Unlike a binding for an unknown track, a reference that cannot be
  // resolved fails the whole load.
  assets.WriteScene("Street", scene("intro", {{"Lamp", {{"ref", "nobody"}}}}));
  EXPECT_FALSE(world.scenes.LoadNow("Street"));
  EXPECT_EQ(Logged(qf::LogLevel::Error, "bindings"), 1);
}

}  // namespace
