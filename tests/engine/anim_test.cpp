// The animator: controller files, transitions, triggers, exit times, events, root motion, fades
// and standing still.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/anim/animator.h"
#include "engine/anim/data_file.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "support/asset_folder.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using qf::Animator;
using qf::GameObject;
using qf::Vec3;

// Receives animation events and writes down what it heard.
class AnimEventProbe : public qf::Component {
 public:
  // Kept in order of arrival, so a test can compare the whole list or count equal lines with
  // Heard.
  std::vector<std::string> heard;
  void Hit() { heard.push_back("Hit"); }
  void Note(std::string text) { heard.push_back("Note " + text); }
  void Count(int n) { heard.push_back("Count " + std::to_string(n)); }
  // std::to_string writes six decimals, so 1.5 becomes "Weigh 1.500000"; expected lines must be
  // built the same way.
  void Weigh(float f) { heard.push_back("Weigh " + std::to_string(f)); }
  // Changes the state from inside an event, while the animator is still working through the step
  // that fired it.
  void Jump() {
    heard.push_back("Jump");
    GetComponent<Animator>()->Play("Idle");
  }
  int Heard(const std::string& line) const { return int(std::count(heard.begin(), heard.end(), line)); }
};

// An event's "op" in a controller file is looked up by these names. A method added to the probe
// needs an entry here before an event can reach it.
QF_REGISTER_TYPE(AnimEventProbe) {
  type.op("Hit", &AnimEventProbe::Hit);
  type.op("Note", &AnimEventProbe::Note);
  type.op("Count", &AnimEventProbe::Count);
  type.op("Weigh", &AnimEventProbe::Weigh);
  type.op("Jump", &AnimEventProbe::Jump);
}

// Counts lines of exactly this level that contain the fragment. The log is shared, so the result
// covers everything since the last Log::Clear.
int Logged(qf::LogLevel level, const std::string& fragment) {
  int n = 0;
  for (auto& line : qf::Log::Lines())
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

// Owns the world in which the test objects live. The two pointers are not owners: they refer to
// the object of the latest Make call.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Many tests provoke errors on purpose, so they are recorded without being echoed; TearDown
    // switches the echo on again for later tests.
    qf::Log::SetEcho(false);
    qf::Log::Clear();
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // An object with an event probe and an animator playing `controller`.
  Animator& Make(const std::string& controller) {
    // Each call adds another object and leaves earlier ones in the world. A test that calls this
    // in a loop gets a new animator and an empty probe each time, but must not keep the old
    // reference for its checks.
    GameObject* object = world.CreateObject("Fighter");
    probe = object->AddComponent<AnimEventProbe>();
    animator = object->AddComponent<Animator>();
    animator->controller = qf::AnimatorController::Parse(json::parse(controller), "test");
    return *animator;
  }
  std::string State() const { return std::string(animator->GetCurrentState().name); }
  // Time spent in the state divided by its length. It is not capped at 1: 3 s in a state of 1.5 s
  // that does not loop reads 2.
  float Normalized() const { return animator->GetCurrentState().normalizedTime; }

  qf::World world;
  Animator* animator = nullptr;
  AnimEventProbe* probe = nullptr;
};

TEST(AnimatorControllerFile, RefusesFaultyDocumentsNamingThePlace) {
  struct Case {
    const char* document;
    const char* message;
  };
  // Each message is a fragment that must occur in the error text, often with the path to the
  // faulty entry. The value 1e39 is a valid double but exceeds the largest float, about 3.4e38, so
  // it has to be refused before it is narrowed.
  const Case cases[] = {
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "Idle", "length": 1, "lenght": 2}]})", "states[0] 'Idle': unknown key 'lenght'"},
      {R"({"states": [{"name": "Idle", "length": 0}]})", "'length' must lie between 0.01 and 3600, got 0"},
      {R"({"states": [{"name": "Idle", "length": 1, "speed": -1}]})", "'speed' must lie between 0 and 100, got -1"},
      // A looping state with an event, played absurdly fast or absurdly short, would never end a frame.
      {R"({"states": [{"name": "Spin", "length": 1, "loop": true, "speed": 1e30, "events": [{"time": 0.5, "op": "Hit"}]}]})",
       "states[0] 'Spin': 'speed' must lie between 0 and 100"},
      {R"({"states": [{"name": "Spin", "length": 1e-40, "loop": true, "events": [{"time": 0, "op": "Hit"}]}]})",
       "states[0] 'Spin': 'length' must lie between 0.01 and 3600"},
      {R"({"parameters": [{"name": "F", "kind": "float", "default": 1e39}], "states": [{"name": "Idle", "length": 1}]})",
       "parameters[0] 'F': 'default' must lie between -1000000 and 1000000"},
      {R"({"states": [{"name": "Idle", "length": 1, "rootMotion": [0, 0, 1e39]}]})", "'rootMotion': expected [x, y, z]"},
      {R"({"states": [{"name": "Idle", "length": 1}, {"name": "Idle", "length": 2}]})", "states[1] 'Idle': the name is used twice"},
      {R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 1.5, "op": "Hit"}]}]})",
       "states[0] 'Idle': events[0]: 'time' must lie between 0 and 1, got 1.5"},
      {R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 0.5, "op": "Hit", "arg": [1]}]}]})",
       "'arg': expected a string or a number"},
      {R"({"parameters": [{"name": "B", "kind": "boolean"}], "states": [{"name": "Idle", "length": 1}]})",
       "parameters[0] 'B': 'kind': expected float, int, bool or trigger"},
      {R"({"states": [{"name": "Idle", "length": 1}], "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})",
       "transitions[0]: no state 'Run'"},
      {R"({"states": [{"name": "Idle", "length": 1}], "transitions": [{"from": "Idle", "to": "Idle"}]})",
       "needs conditions or an exit time"},
      {R"({"parameters": [{"name": "F", "kind": "float"}], "states": [{"name": "Idle", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "F", "equals": 1}]}]})",
       "conditions[0]: a float parameter is tested with 'greater' or 'less'"},
      {R"({"parameters": [{"name": "T", "kind": "trigger"}], "states": [{"name": "Idle", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "T", "equals": true}]}]})",
       "it takes no test"},
      {R"({"parameters": [{"name": "B", "kind": "bool"}], "states": [{"name": "Idle", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "C", "equals": true}]}]})",
       "no parameter 'C'"},
      {R"({"states": [{"name": "Idle", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Idle", "exitTime": 1, "toSelf": true}]})",
       "'toSelf' applies to transitions from any state"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.document);
    try {
      qf::AnimatorController::Parse(json::parse(c.document), "bad");
      // Reached only if Parse accepted the document. An exception of another type is not caught
      // here and fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const qf::anim::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(AnimatorTest, TransitionsFollowEachConditionKind) {
  struct Case {
    const char* parameter;  // the parameter P
    const char* condition;  // the Idle -> Next condition on P
    // miss stops just short of the condition and pass just meets it. Setting 2 against "greater":
    // 2 must not switch while 3 must, which pins the comparison as strict.
    std::function<void(Animator&)> miss, pass;
  };
  const Case cases[] = {
      {R"({"name": "P", "kind": "bool"})", R"({"parameter": "P", "equals": true})",
       [](Animator& a) { a.SetBool("P", false); }, [](Animator& a) { a.SetBool("P", true); }},
      {R"({"name": "P", "kind": "bool", "default": true})", R"({"parameter": "P", "equals": false})",
       [](Animator& a) { a.SetBool("P", true); }, [](Animator& a) { a.SetBool("P", false); }},
      {R"({"name": "P", "kind": "int"})", R"({"parameter": "P", "equals": 2})",
       [](Animator& a) { a.SetInteger("P", 3); }, [](Animator& a) { a.SetInteger("P", 2); }},
      {R"({"name": "P", "kind": "int"})", R"({"parameter": "P", "greater": 2})",
       [](Animator& a) { a.SetInteger("P", 2); }, [](Animator& a) { a.SetInteger("P", 3); }},
      {R"({"name": "P", "kind": "int", "default": 5})", R"({"parameter": "P", "less": 2})",
       [](Animator& a) { a.SetInteger("P", 2); }, [](Animator& a) { a.SetInteger("P", 1); }},
      {R"({"name": "P", "kind": "float"})", R"({"parameter": "P", "greater": 0.5})",
       [](Animator& a) { a.SetFloat("P", 0.5f); }, [](Animator& a) { a.SetFloat("P", 0.6f); }},
      {R"({"name": "P", "kind": "float", "default": 1})", R"({"parameter": "P", "less": 0.5})",
       [](Animator& a) { a.SetFloat("P", 0.5f); }, [](Animator& a) { a.SetFloat("P", 0.4f); }},
      {R"({"name": "P", "kind": "trigger"})", R"({"parameter": "P"})",
       [](Animator& a) { a.SetTrigger("P"); a.ResetTrigger("P"); }, [](Animator& a) { a.SetTrigger("P"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.condition);
    // Splices one parameter and one condition into a controller that is otherwise the same for
    // each case. Next has no transition back, so miss has to be tried before pass.
    Animator& a = Make(std::string(R"({"parameters": [)") + c.parameter + R"(],
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Next", "length": 1, "loop": true}],
        "transitions": [{"from": "Idle", "to": "Next", "conditions": [)" + c.condition + "]}]}");
    c.miss(a);
    a.Advance(0.1);
    EXPECT_EQ(State(), "Idle");
    c.pass(a);
    a.Advance(0.1);
    EXPECT_EQ(State(), "Next");
  }
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesItAndWaitsUntilThen) {
  Animator& a = Make(R"({"parameters": [{"name": "T", "kind": "trigger"}],
      "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Hit", "length": 0.5}],
      "transitions": [{"from": "Idle", "to": "Hit", "conditions": [{"parameter": "T"}]},
                      {"from": "Hit", "to": "Idle", "exitTime": 1}]})");
  // A condition that holds when the step begins is taken at once, and the whole 0.1 s is then
  // spent in Hit.
  a.SetTrigger("T");
  a.Advance(0.1);
  EXPECT_EQ(State(), "Hit");
  EXPECT_FALSE(a.GetBool("T"));
  // Hit stands at 0.1 s of 0.5, so 0.6 s more passes its end and leaves 0.2 s for Idle.
  a.Advance(0.6);
  EXPECT_EQ(State(), "Idle");
  a.Advance(0.1);
  EXPECT_EQ(State(), "Idle") << "one trigger, one pass";

  // Set where no transition tests it, it stays set and is taken on the way back.
  a.Play("Hit");
  // The one transition out of Hit waits for an exit time and does not look at T.
  a.SetTrigger("T");
  a.Advance(0.6);
  EXPECT_EQ(State(), "Idle");
  // The step ended 0.1 s into Idle without testing the trigger there; the next step tests it and
  // consumes it.
  EXPECT_TRUE(a.GetBool("T"));
  a.Advance(0.1);
  EXPECT_EQ(State(), "Hit");
  EXPECT_FALSE(a.GetBool("T"));
}

TEST_F(AnimatorTest, ExitTimeSwitchesWhereItIsPassedAndTheRestOfTheFrameGoesOn) {
  Animator& a = Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Punch", "length": 0.5},
                 {"name": "Walk", "length": 1, "loop": true}, {"name": "Pose", "length": 1}],
      "transitions": [{"from": "Punch", "to": "Idle", "exitTime": 1},
                      {"from": "Walk", "to": "Idle", "exitTime": 0.5, "conditions": [{"parameter": "Go", "equals": true}]},
                      {"from": "Pose", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "Go", "equals": true}]}]})");
  a.Play("Punch");
  a.Advance(0.4);
  EXPECT_EQ(State(), "Punch");
  // Punch reaches 0.6 s with its exit at 0.5 s, so 0.1 s carries over into Idle. Idle is 2 s long,
  // hence the normalized time of 0.05 below.
  a.Advance(0.2);
  EXPECT_EQ(State(), "Idle");
  EXPECT_NEAR(Normalized(), 0.1f / 2, 1e-5);

  // A looping state meets an exit time below 1 once a loop, only at that moment.
  a.Play("Walk");
  // Passes the exit time at 0.5 while Go is still false, so that chance is lost for this loop.
  a.Advance(0.7);
  a.SetBool("Go", true);
  a.Advance(0.5);
  EXPECT_EQ(State(), "Walk") << "0.7 is past this loop's 0.5; the next one comes at 1.5";
  // Walk goes from 1.2 s to 1.6 s and crosses the exit at 1.5 with Go set, which again leaves 0.1
  // s for Idle.
  a.Advance(0.4);
  EXPECT_EQ(State(), "Idle");
  EXPECT_NEAR(Normalized(), 0.1f / 2, 1e-5);

  // A state that does not loop stays past its exit time, so a later condition still leaves.
  a.SetBool("Go", false);
  a.Play("Pose");
  a.Advance(1.5);
  EXPECT_EQ(State(), "Pose");
  a.SetBool("Go", true);
  a.Advance(0.01);
  EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, EventsFireOncePerPassHoweverTheTimeIsCutIntoFrames) {
  const char* controller = R"({"states": [{"name": "Spin", "length": 1, "loop": true, "events": [
      {"time": 0, "op": "Note", "arg": "start"}, {"time": 0.5, "op": "Count", "arg": 7},
      {"time": 1, "op": "Weigh", "arg": 1.5}]}]})";
  // Each cutting adds up to 11.3 s (678 / 60 = 11.3). Some frames end exactly on an event, at 0.5
  // or 1.0, where a sloppy interval test would fire twice or not at all.
  const std::vector<std::vector<double>> cuttings = {
      {11.3}, std::vector<double>(678, 1.0 / 60), {0.25, 0.25, 0.5, 10.0, 0.3}, {0.5, 0.5, 0.5, 9.8}};
  for (auto& frames : cuttings) {
    SCOPED_TRACE(frames.size());
    Animator& a = Make(controller);
    for (double dt : frames) a.Advance(dt);
    // The event at time 0 fires on entry and again at each loop start, one more than the event at
    // time 1, since the twelfth loop is cut off at 0.3.
    EXPECT_EQ(probe->Heard("Note start"), 12);  // 0, 1, ..., 11
    EXPECT_EQ(probe->Heard("Count 7"), 11);     // 0.5, ..., 10.5
    EXPECT_EQ(probe->Heard("Weigh " + std::to_string(1.5f)), 11);  // 1, ..., 11
  }
}

// Past the ranges a file may give, a step must still end: it fires the events of its last
// thousand loops only (a loop counter counting in a double stops at 2^53).
TEST_F(AnimatorTest, AStepEndsHoweverFastOrShortALoopingStateIsMade) {
  struct Case {
    const char* name;
    float length, stateSpeed, animatorSpeed;
  };
  const Case cases[] = {{"fast state", 1, 1e30f, 1}, {"short state", 1e-40f, 1, 1}, {"fast animator", 1, 1, 1e30f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built by hand, because Parse refuses these lengths and speeds. The limit under test is the
    // one inside Advance.
    auto controller = std::make_shared<qf::AnimatorController>();
    qf::AnimatorState spin;
    spin.name = "Spin";
    spin.loop = true;
    spin.length = c.length;
    spin.speed = c.stateSpeed;
    // Event times are in seconds of the state, not fractions of it, so half the length puts the
    // event mid-loop even at 1e-40.
    spin.events.push_back({0.5f * c.length, "Hit", nullptr});
    controller->states.push_back(spin);
    Animator& a = Make(R"({"states": [{"name": "Idle", "length": 1}]})");
    // Replaces the valid controller that Make needed, before the first step is taken.
    a.controller = controller;
    a.speed = c.animatorSpeed;
    for (int frame = 0; frame < 3; ++frame) a.Advance(1.0 / 60);
    EXPECT_GE(probe->Heard("Hit"), 3);
    // Three frames of at most a thousand loops, with one event in each loop.
    EXPECT_LE(probe->Heard("Hit"), 3000);
  }
}

TEST_F(AnimatorTest, StateThatEndsInALongFrameFiresItsEventsOnceBeforeLeaving) {
  Animator& a = Make(R"({"states": [
      {"name": "Idle", "length": 2, "loop": true, "events": [{"time": 0.5, "op": "Note", "arg": "idle"}]},
      {"name": "Punch", "length": 0.5, "events": [{"time": 0.2, "op": "Hit"}, {"time": 0.5, "op": "Note", "arg": "end"}]}],
      "transitions": [{"from": "Punch", "to": "Idle", "exitTime": 1}]})");
  a.Play("Punch");
  a.Advance(3.0);  // 0.5 s of punch, then 2.5 s of idle: its 0.5 and 2.5
  // The events at 0.5 fire even though they lie exactly on Punch's exit and, for the second idle
  // note, on the end of the frame: 0.5 + 2.5 = 3.0.
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"Hit", "Note end", "Note idle", "Note idle"}));
  EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, EventsReachOnlyEnabledReceiversAndAMissingOneIsReportedOnce) {
  Animator& a = Make(R"({"states": [{"name": "Spin", "length": 1, "loop": true, "events": [
      {"time": 0.2, "op": "Hit"}, {"time": 0.4, "op": "Nobody"}, {"time": 0.6, "op": "Count", "arg": "many"}]}]})");
  // Three loops meet each event three times. The missing receiver is logged once for all of them,
  // whereas the argument that does not fit is logged on each pass.
  a.Advance(3.0);
  EXPECT_EQ(probe->Heard("Hit"), 3);
  EXPECT_EQ(Logged(qf::LogLevel::Error, "event 'Nobody' has no receiver"), 1);
  EXPECT_EQ(Logged(qf::LogLevel::Error, "event 'Count' on AnimEventProbe"), 3) << "a text is no int";

  probe->setEnabled(false);
  // A fourth loop with the probe disabled: Hit is not delivered, and no new complaint about a
  // receiver appears.
  a.Advance(1.0);
  EXPECT_EQ(probe->Heard("Hit"), 3);
  EXPECT_EQ(Logged(qf::LogLevel::Error, "no receiver"), 1) << "a disabled receiver is still a receiver";
}

TEST_F(AnimatorTest, EventThatSwitchesTheStateEndsThePassThere) {
  Animator& a = Make(R"({"states": [{"name": "Idle", "length": 1, "loop": true},
      {"name": "Spin", "length": 1, "loop": true, "events": [{"time": 0.2, "op": "Jump"}, {"time": 0.4, "op": "Hit"}]}],
      "defaultState": "Spin"})");
  a.Advance(1.0);
  // Jump plays Idle at 0.2, so the Hit at 0.4 belongs to a state already left and is dropped. The
  // remaining 0.8 s is not spent in Idle either, which is why it still stands at 0.
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"Jump"}));
  EXPECT_EQ(State(), "Idle");
  EXPECT_FLOAT_EQ(Normalized(), 0.0f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectAlongItsFacing) {
  struct Case {
    const char* state;
    bool apply;
    float speed;
    double seconds;
    Vec3 expected;
  };
  // Root motion is a speed in the object's own axes, per second of state time. Walk at 2 for 1.5 s
  // gives 3; Fall at -2 stops after its 0.5 s and gives -1, although 2 s go by.
  const Case cases[] = {
      {"Walk", true, 1, 1.5, {3, 0, 0}},
      {"Walk", false, 1, 1.5, {0, 0, 0}},
      {"Walk", true, 2, 1.0, {4, 0, 0}},
      {"Fall", true, 1, 2.0, {-1, 0, 0}},  // a state that does not loop moves only for its length
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.seconds));
    Animator& a = Make(R"({"states": [{"name": "Walk", "length": 1, "loop": true, "rootMotion": [0, 0, 2]},
                                      {"name": "Fall", "length": 0.5, "rootMotion": [0, 0, -2]}]})");
    // Turning by 90 degrees about y carries local +z onto world +x, so a motion applied in world
    // axes by mistake would show up in z.
    a.gameObject()->transform.setEulerAngles({0, 90, 0});  // facing +x
    a.applyRootMotion = c.apply;
    a.speed = c.speed;
    a.Play(c.state);
    // Ten steps, so that loop ends and the end of Fall come in the middle of a step: Walk at 0.15
    // s a step crosses 1.0 between 0.9 and 1.05.
    for (int i = 0; i < 10; ++i) a.Advance(c.seconds / 10);
    Vec3 at = a.gameObject()->transform.position();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4);
  }
}

TEST_F(AnimatorTest, StandsStillAtTimeScaleZeroDisabledOrInactiveAndGoesOnAfter) {
  enum class Freeze { TimeScale, Disabled, Inactive };
  for (Freeze freeze : {Freeze::TimeScale, Freeze::Disabled, Freeze::Inactive}) {
    SCOPED_TRACE(int(freeze));
    Animator& a = Make(R"({"states": [{"name": "Idle", "length": 1, "loop": true},
        {"name": "Walk", "length": 1, "loop": true, "rootMotion": [0, 0, 1], "events": [{"time": 0.5, "op": "Hit"}]}],
        "defaultState": "Walk"})");
    a.applyRootMotion = true;
    // Stops at about 0.25, before the event at 0.5. The frozen 2 s that follow would pass that
    // event twice if the animator still ran.
    world.Advance(0.25, 0.05);
    const float heldAt = Normalized();
    const float z = a.gameObject()->transform.position().z;
    switch (freeze) {
      case Freeze::TimeScale: qf::Time::setTimeScale(0); break;
      case Freeze::Disabled: a.setEnabled(false); break;
      case Freeze::Inactive: a.gameObject()->SetActive(false); break;
    }
    world.Advance(2.0, 0.05);
    EXPECT_FLOAT_EQ(Normalized(), heldAt);
    EXPECT_FLOAT_EQ(a.gameObject()->transform.position().z, z);
    EXPECT_EQ(probe->Heard("Hit"), 0);

    // Undoes all three ways of freezing whichever was used. The time scale is shared state, so
    // leaving it at 0 would also stop the next case.
    qf::Time::setTimeScale(1);
    a.setEnabled(true);
    a.gameObject()->SetActive(true);
    // From 0.25 to 0.75, which crosses the event at 0.5 exactly once; time lost while frozen is
    // not made up.
    world.Advance(0.5, 0.05);
    EXPECT_NEAR(Normalized(), heldAt + 0.5f, 1e-4) << "it goes on from where it stood";
    EXPECT_EQ(probe->Heard("Hit"), 1);
  }
}

TEST_F(AnimatorTest, PlayTakesEffectAtOnceEvenWhileTimeStandsStill) {
  Animator& a = Make(R"({"states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Victory", "length": 3}]})");
  qf::Time::setTimeScale(0);
  a.Play("Victory");
  world.Advance(1.0, 0.05);
  EXPECT_EQ(State(), "Victory");
  EXPECT_FLOAT_EQ(Normalized(), 0.0f);
  qf::Time::setTimeScale(1);
  // 1.5 s of Victory's 3 s gives the 0.5 expected below. A second Play that restarted the state
  // would read 0.
  world.Advance(1.5, 0.05);
  a.Play("Victory");
  EXPECT_NEAR(Normalized(), 0.5f, 1e-4) << "playing the state it is in does not restart it";
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePreviousStateAndHoldsOtherTransitionsOff) {
  Animator& a = Make(R"({"parameters": [{"name": "Speed", "kind": "float"}],
      "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Walk", "length": 1, "loop": true}],
      "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.4, "conditions": [{"parameter": "Speed", "greater": 0.1}]},
                      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.1}]}]})");
  a.Advance(0.3);
  a.SetFloat("Speed", 1);
  // The switch happens at the start of this step, so 0.1 s of the 0.4 s fade has run: weight 0.25.
  // Idle plays on from 0.3 to 0.4 meanwhile.
  a.Advance(0.1);
  ASSERT_TRUE(a.IsInTransition());
  EXPECT_EQ(State(), "Walk");
  EXPECT_EQ(a.GetPreviousState().name, "Idle");
  EXPECT_NEAR(a.GetPreviousState().normalizedTime, 0.4f, 1e-5) << "the state faded from plays on";
  EXPECT_NEAR(a.blendWeight(), 0.25f, 1e-5);

  // Satisfies Walk -> Idle at once, but the fade is still running. At 0.3 s of 0.4 the weight is
  // 0.75 and the state stays Walk.
  a.SetFloat("Speed", 0);
  a.Advance(0.2);
  EXPECT_EQ(State(), "Walk") << "no transition during a fade";
  EXPECT_NEAR(a.blendWeight(), 0.75f, 1e-5);
  // The fade ends inside this step, and the transition it held back follows in the same step. That
  // one has no duration, so the weight is 1 immediately.
  a.Advance(0.2);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(State(), "Idle");
  EXPECT_FLOAT_EQ(a.blendWeight(), 1.0f);

  // Starts the fade to Walk afresh, so that the Play below has one to cut short.
  a.SetFloat("Speed", 1);
  a.Advance(0.1);
  a.Play("Idle");
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsItsTargetOnlyWhenAllowed) {
  for (bool toSelf : {false, true}) {
    SCOPED_TRACE(toSelf);
    Animator& a = Make(std::string(R"({"parameters": [{"name": "Dead", "kind": "bool"}],
        "states": [{"name": "Walk", "length": 1, "loop": true}, {"name": "Dead", "length": 2}],
        "transitions": [{"from": "*", "to": "Dead", "toSelf": )") + (toSelf ? "true" : "false") +
        R"(, "conditions": [{"parameter": "Dead", "equals": true}]}]})");
    a.Advance(0.5);
    a.SetBool("Dead", true);
    // Dead stays true for all four steps, unlike a trigger, so the transition is open each time.
    // Without toSelf the state is entered once and reaches 1.0 of 2 s; with it each step restarts
    // the state and only the last 0.25 s counts.
    for (int i = 0; i < 4; ++i) a.Advance(0.25);
    EXPECT_EQ(State(), "Dead");
    EXPECT_NEAR(Normalized(), toSelf ? 0.25f / 2 : 1.0f / 2, 1e-5);
  }
}

TEST_F(AnimatorTest, MisusedParametersAndStatesAreReportedAndChangeNothing) {
  struct Case {
    std::function<void(Animator&)> misuse;
    const char* warning;
  };
  const Case cases[] = {
      {[](Animator& a) { a.SetInteger("B", 1); }, "no int parameter 'B'"},
      {[](Animator& a) { a.SetBool("Missing", true); }, "no bool parameter 'Missing'"},
      {[](Animator& a) { a.SetBool("T", true); }, "no bool parameter 'T'"},
      {[](Animator& a) { a.SetTrigger("B"); }, "no trigger parameter 'B'"},
      {[](Animator& a) { a.Play("Nowhere"); }, "no state 'Nowhere'"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.warning);
    qf::Log::Clear();
    // Both B and T lead to Hit, so a misuse that still set the parameter would show as a change of
    // state.
    Animator& a = Make(R"({"parameters": [{"name": "B", "kind": "bool"}, {"name": "T", "kind": "trigger"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Hit", "length": 1}],
        "transitions": [{"from": "Idle", "to": "Hit", "conditions": [{"parameter": "B", "equals": true}]},
                        {"from": "Idle", "to": "Hit", "conditions": [{"parameter": "T"}]}]})");
    c.misuse(a);
    a.Advance(0.1);
    // The log is cleared for each case, so the count of 1 also excludes a repeated warning. The
    // text must name the object as well as the parameter or state.
    EXPECT_EQ(Logged(qf::LogLevel::Warning, "Animator on 'Fighter': " + std::string(c.warning)), 1);
    EXPECT_EQ(State(), "Idle");
  }
}

TEST_F(AnimatorTest, ShippedFighterControllerFightsAndDies) {
  const std::string previous = qf::Assets::Root();
  qf::Assets::SetRoot(qf::test::TestAssets());
  std::string error;
  auto fighter = qf::AnimatorController::Load("fighter", &error);
  // Put back before the assertion below, which returns from the test on failure and would
  // otherwise leave the shared root changed for later tests.
  qf::Assets::SetRoot(previous);
  ASSERT_TRUE(fighter) << error;

  // Make needs some controller to parse; the shipped one takes its place before the first step.
  Animator& a = Make(R"({"states": [{"name": "Placeholder", "length": 1}]})");
  a.controller = fighter;
  a.Advance(0.1);
  EXPECT_EQ(State(), "Idle");
  a.SetInteger("Attack Index", 1);
  a.SetTrigger("Attack");
  a.Advance(0.1);
  EXPECT_EQ(State(), "Attack2");
  a.Advance(1.5);
  EXPECT_EQ(State(), "Idle") << "an attack returns to idle by itself";

  a.SetFloat("Speed", 1);
  for (int i = 0; i < 30; ++i) a.Advance(1.0 / 30);
  EXPECT_EQ(State(), "Run");
  // The flag stays set for the 90 steps, 3 s in all. Entered once, the 1.5 s state ends at 3.0 /
  // 1.5 = 2; one frame is worth about 0.022 of that, so the tolerance of 0.01 would reveal a lost
  // or repeated frame.
  a.SetBool("Dead", true);
  for (int i = 0; i < 90; ++i) a.Advance(1.0 / 30);
  EXPECT_EQ(State(), "Dead");
  EXPECT_NEAR(Normalized(), 3.0f / 1.5f, 0.01f) << "entered once, and stays";
}

// Any file in animators/: refused with one message naming it, never a crash or a wait.
TEST(AnimatorControllerFile, ReadsNoFileItCannotUse) {
  qf::test::AssetFolder assets;
  std::filesystem::create_directories(assets.path() / "animators");
  // Valid JSON with 100000 nested arrays, enough to exhaust the stack of a reader that recurses
  // without a depth limit.
  const std::string deepArg = std::string(100000, '[') + std::string(100000, ']');
  const struct {
    const char* name;
    std::string text;  // empty: a named pipe no one writes
    const char* message;
  } cases[] = {
      {"beyond_double", R"({"states": [{"name": "Idle", "length": 1e400}]})", "1e400"},
      {"deep_arg", R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 0, "op": "Hit", "arg": )" + deepArg +
                       "}]}]}",
       "nested deeper than 128"},
      {"pipe", "", "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = assets.path() / "animators" / (std::string(c.name) + ".json");
    // Opening a pipe for reading normally blocks until a writer appears, so a Load that simply
    // opened it would hang the test. Mode 0600 lets the owner read it, so permissions are not what
    // stops it.
    if (c.text.empty()) ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else std::ofstream(file) << c.text;
    std::string error;
    // Unlike Parse, which throws, Load returns null and puts the reason in error.
    EXPECT_EQ(qf::AnimatorController::Load(c.name, &error), nullptr);
    EXPECT_NE(error.find(std::string("animators/") + c.name + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(AnimatorTest, SceneNamesItsControllerWhichIsReadAndSharedWhenTheSceneLoads) {
  qf::test::AssetFolder assets;
  std::filesystem::create_directories(assets.path() / "animators");
  // Overwrites the same file each time. "Stand" and "Guard" are equally long, so the file size
  // does not change and could not by itself reveal the new content.
  auto writeController = [&](const char* stateName) {
    std::ofstream(assets.path() / "animators" / "guard.json")
        << R"({"states": [{"name": ")" << stateName << R"(", "length": 1, "loop": true}]})";
  };
  // Two objects with identical animators, which lets one scene show both the sharing of a
  // controller and the reporting of a bad one.
  auto scene = [](const char* controller) {
    json animator = {{"type", "Animator"}, {"fields", {{"controller", controller}, {"applyRootMotion", true}}}};
    return json{{"objects", {{{"name", "A"}, {"components", {animator}}}, {{"name", "B"}, {"components", {animator}}}}}};
  };
  writeController("Stand");
  assets.SetBuildList({"Yard"});
  assets.WriteScene("Yard", scene("guard"));
  ASSERT_TRUE(world.scenes.LoadNow("Yard"));
  auto* first = GameObject::Find("A")->GetComponent<Animator>();
  auto* second = GameObject::Find("B")->GetComponent<Animator>();
  EXPECT_EQ(first->GetCurrentState().name, "Stand");
  EXPECT_TRUE(first->applyRootMotion);
  // Compares the pointers and not the contents: two separate copies of the same file would fail
  // here.
  EXPECT_EQ(first->controller, second->controller) << "one copy for both";

  writeController("Guard");
  ASSERT_TRUE(world.scenes.LoadNow("Yard"));
  // Looked up anew, because first and second point into the scene that this load replaced.
  EXPECT_EQ(GameObject::Find("A")->GetComponent<Animator>()->GetCurrentState().name, "Guard") << "a changed file is read again";

  // A name without a file, a path that leaves the folder and comes back to the existing
  // guard.json, and an absolute path. The second would load if the name were simply joined to the
  // folder.
  for (const char* bad : {"missing", "../animators/guard", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    qf::Log::Clear();
    assets.WriteScene("Yard", scene(bad));
    EXPECT_FALSE(world.scenes.LoadNow("Yard"));
    // Both objects name the bad controller, yet the failed load reports it once.
    EXPECT_EQ(Logged(qf::LogLevel::Error, "controller"), 1);
  }
}

}  // namespace
