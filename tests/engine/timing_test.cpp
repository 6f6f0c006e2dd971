// Game time: delayed and repeating calls, routines, the time scale and fixed steps.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace {

using qf::GameObject;
using qf::Routine;
using Lines = std::vector<std::string>;
using FrameList = std::vector<int64_t>;

// "frame:what", for every call and routine step of the probes below.
std::vector<std::string> trace;

// Puts the current frame in front; before the world's first frame that is 0, which marks what ran
// at once.
void Note(const std::string& what) { trace.push_back(std::to_string(qf::Time::frameCount()) + ":" + what); }

// Returns the frames in which exactly this text was noted, in order. Case counts, so "Tick" of the
// timer and "tick" of a routine stay apart, and two notes in one frame give that frame twice,
// which exposes a call made twice.
FrameList FramesOf(const std::string& what) {
  FrameList out;
  for (auto& line : trace) {
    size_t colon = line.find(':');
    if (line.substr(colon + 1) == what) out.push_back(std::stoll(line.substr(0, colon)));
  }
  return out;
}

// The target of the delayed calls. Tick and Other leave notes that FramesOf turns into frame
// numbers, and the fixed step callback keeps its own count.
class ProbeTimer : public qf::Component {
 public:
  int cancelAfter = 0;  // the repeating Tick cancels itself after that many calls
  int ticks = 0;
  int fixedSteps = 0;
  // The delta read inside each fixed step, which must be the fixed step and not the frame's
  // length.
  std::vector<float> fixedDeltas;
  std::vector<double> tickTimes;

  void Tick() {
    ++ticks;
    tickTimes.push_back(qf::Time::timeAsDouble());
    Note("Tick");
    // Cancels from inside the call it cancels, once the count is reached; with cancelAfter at 0 it
    // never does.
    if (cancelAfter && ticks == cancelAfter) CancelInvoke("Tick");
  }
  void Other() { Note("Other"); }
  // Has a parameter, so a delayed call, which has no argument to give, must refuse it.
  void Wind(int) {}
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDeltas.push_back(qf::Time::deltaTime());
  }
};

// Routines for the tests to start. Each notes its passage around the waits, and Update and
// LateUpdate leave notes so that the place of a resume within the frame can be seen.
class ProbeRoutine : public qf::Component {
 public:
  bool stepsFromStart = false;  // starts Steps(2) from its own Start
  bool flag = false;

  void Start() override {
    if (stepsFromStart) StartCoroutine(Steps(2));
  }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("Late"); }

  Routine Sleep(float seconds) {
    Note("sleep");
    co_await qf::WaitForSeconds{seconds};
    Note("woke");
  }
  // Notes "step" n times, one frame apart, and "done" a frame after the last: Steps(2) started
  // before frame 1 notes in frames 0, 1 and 2.
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) {
      Note("step");
      co_await qf::NextFrame{};
    }
    Note("done");
  }
  Routine Until() {
    // Captures the component and not the flag's value, so a change made after the start is seen.
    co_await qf::WaitUntil{[this] { return flag; }};
    Note("until");
  }
  // Never returns, so only the fate of its owner can end it. It notes once when started and once
  // for each frame it lives through.
  Routine Forever() {
    for (;;) {
      Note("tick");
      co_await qf::NextFrame{};
    }
  }
  // Without the wait the object is switched off inside StartCoroutine itself; with it, during a
  // resume by the world. The code after SetActive still runs up to the next wait, and "resumed"
  // must never be noted.
  Routine DeactivateSelf(bool waitFirst) {
    if (waitFirst) co_await qf::NextFrame{};
    gameObject()->SetActive(false);
    Note("after-deactivate");
    co_await qf::NextFrame{};
    Note("resumed");
  }
  Routine DestroySelf() {
    co_await qf::NextFrame{};
    // The object is not gone at once, so the note below still runs; "resumed" after the next wait
    // must not.
    qf::Destroy(gameObject());
    Note("after-destroy");
    co_await qf::NextFrame{};
    Note("resumed");
  }
};

// Its operations are the ones it inherits from its registered base.
class ProbeTimerChild : public ProbeTimer {};

QF_REGISTER_TYPE(ProbeTimer) {
  type.op("Tick", &ProbeTimer::Tick);
  type.op("Other", &ProbeTimer::Other);
  type.op("Wind", &ProbeTimer::Wind);
}
// Registers no operation of its own, so a name given to the child has to be looked up in its base.
QF_REGISTER_TYPE(ProbeTimerChild) { type.base("ProbeTimer"); }
QF_REGISTER_TYPE(ProbeRoutine) {}

// One host carries both probes, so a test can watch delayed calls and routines on the same clock.
class TimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    // The trace is shared by all the tests in the file, so notes left by an earlier one would
    // count here.
    trace.clear();
    host = world.CreateObject("Host");
    timer = host->AddComponent<ProbeTimer>();
    routines = host->AddComponent<ProbeRoutine>();
  }
  void TearDown() override { qf::Log::SetEcho(true); }
  void Frames(int n, double delta = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.Frame(delta);
  }

  qf::World world;
  GameObject* host = nullptr;
  ProbeTimer* timer = nullptr;
  ProbeRoutine* routines = nullptr;
};

// --- Delayed calls --------------------------------------------------------------------------

struct DueCase {
  float timeScale;
  double frameDelta;
  float delay;
  int64_t expectedFrame;  // the first frame whose game time reaches the delay
};

void PrintTo(const DueCase& c, std::ostream* os) {
  *os << "scale " << c.timeScale << ", frame " << c.frameDelta << " s, delay " << c.delay;
}

// Each case is one delay under one time scale and frame length.
class InvokeDue : public TimingTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(InvokeDue, FiresInTheFirstFrameWhoseGameTimeReachesTheDelay) {
  const DueCase& c = GetParam();
  world.clock.setTimeScale(c.timeScale);
  timer->Invoke("Tick", c.delay);
  EXPECT_TRUE(timer->IsInvoking("Tick"));
  // Ten frames more than needed, so a call made a second time would show up in the list.
  Frames(int(c.expectedFrame) + 10, c.frameDelta);
  EXPECT_EQ(FramesOf("Tick"), (FrameList{c.expectedFrame}));
  EXPECT_FALSE(timer->IsInvoking("Tick"));
}

// The first frame is the delay over the scaled frame time, rounded up: 0.5 s at half speed takes
// 60 frames, and 0.25 s at 50 frames a second takes 12.5, so 13. A delay of 0 still waits for
// frame 1. With frames of 0.1 s, 0.3f must be read as 0.3 to fire in frame 3: widened as it is, it
// lies slightly above and would need a fourth.
INSTANTIATE_TEST_SUITE_P(Time, InvokeDue,
                         ::testing::Values(DueCase{1, 1.0 / 60, 0.5f, 30}, DueCase{1, 1.0 / 60, 0.1f, 6},
                                           DueCase{1, 1.0 / 60, 2.0f, 120}, DueCase{1, 1.0 / 60, 0.0f, 1},
                                           DueCase{0.5f, 1.0 / 60, 0.5f, 60}, DueCase{2, 1.0 / 60, 1.0f, 30},
                                           DueCase{1, 1.0 / 50, 0.25f, 13}, DueCase{1, 0.1, 0.3f, 3},
                                           DueCase{0.1f, 0.1, 0.3f, 30}, DueCase{0.7f, 1.0 / 60, 0.7f, 60}));

struct RepeatCase {
  float timeScale;
  float first, rate;
  int frames;  // at 60 frames a second
  FrameList expected;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << "scale " << c.timeScale << ", first " << c.first << ", rate " << c.rate;
}

// Each case compares the whole list of frames, so a drift in the cadence shows as much as a
// missing call.
class InvokeRepeatingCadence : public TimingTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(InvokeRepeatingCadence, FollowsTheScheduleNotTheFrames) {
  const RepeatCase& c = GetParam();
  world.clock.setTimeScale(c.timeScale);
  timer->InvokeRepeating("Tick", c.first, c.rate);
  Frames(c.frames);
  EXPECT_EQ(FramesOf("Tick"), c.expected);
  EXPECT_TRUE(timer->IsInvoking("Tick"));
}

// Each call is due a whole number of rates after the first due time, whenever the first was really
// made. With first 0 and rate 0.1 the first call comes in frame 1, yet the next is due at 0.1 s,
// which is frame 6 and not 7. At half speed, first 1 and rate 0.5 become 120 and then every 60
// frames.
INSTANTIATE_TEST_SUITE_P(Time, InvokeRepeatingCadence,
                         ::testing::Values(RepeatCase{1, 0.5f, 0.25f, 120, {30, 45, 60, 75, 90, 105, 120}},
                                           RepeatCase{1, 0.0f, 0.1f, 36, {1, 6, 12, 18, 24, 30, 36}},
                                           RepeatCase{0.5f, 1.0f, 0.5f, 240, {120, 180, 240}},
                                           // Faster than the frames: once a frame, never a burst.
                                           RepeatCase{1, 0.0f, 0.001f, 4, {1, 2, 3, 4}}));

TEST_F(TimingTest, CancelInvokeStopsOneOperationAndARestartKeepsItsOwnCadence) {
  timer->InvokeRepeating("Tick", 0.1f, 0.1f);
  timer->Invoke("Other", 0.5f);
  timer->Invoke("Other", 0.75f);
  // A quarter second: Tick is due at 0.1 and 0.2 s, frames 6 and 12, and Other not yet.
  Frames(15);
  EXPECT_EQ(FramesOf("Tick"), (FrameList{6, 12}));
  timer->CancelInvoke("Tick");
  EXPECT_FALSE(timer->IsInvoking("Tick"));
  EXPECT_TRUE(timer->IsInvoking("Other"));
  EXPECT_TRUE(timer->IsInvoking());
  Frames(45);  // to 1 s
  EXPECT_EQ(FramesOf("Tick"), (FrameList{6, 12}));
  EXPECT_EQ(FramesOf("Other"), (FrameList{30, 45}));
  EXPECT_FALSE(timer->IsInvoking());

  // Starts at 1 s, so the calls fall due at 1.1 and 1.2 s, frames 66 and 72. Those are also
  // multiples of the first cadence, so a cancelled call that lingered would note these frames
  // twice.
  timer->InvokeRepeating("Tick", 0.1f, 0.1f);
  Frames(15);
  EXPECT_EQ(FramesOf("Tick"), (FrameList{6, 12, 66, 72}));

  timer->Invoke("Other", 0.1f);
  timer->Invoke("Other", 0.2f);
  // Without a name it drops everything the component has pending: the repeating Tick and both
  // calls of Other.
  timer->CancelInvoke();
  EXPECT_FALSE(timer->IsInvoking());
  Frames(60);
  EXPECT_EQ(FramesOf("Tick"), (FrameList{6, 12, 66, 72}));
  EXPECT_EQ(FramesOf("Other"), (FrameList{30, 45}));
  // Asks the world's own queue, so a cancelled call kept there unseen would be caught.
  EXPECT_EQ(world.invokes.pending(), 0u);
}

// The call is being made while it is cancelled, so it must not be put back in the queue when Tick
// returns.
TEST_F(TimingTest, RepeatingCallCanCancelItselfFromItsOwnCall) {
  timer->cancelAfter = 3;
  timer->InvokeRepeating("Tick", 0.0f, 0.05f);
  Frames(120);
  EXPECT_EQ(timer->ticks, 3);
  EXPECT_FALSE(timer->IsInvoking("Tick"));
}

TEST_F(TimingTest, UnknownOrArgumentTakingOperationIsRefusedWithALoggedError) {
  timer->Invoke("NoSuchOp", 0.1f);
  timer->Invoke("Wind", 0.1f);
  timer->InvokeRepeating("Tick", 0.1f, 0.0f);  // a rate of 0 would repeat forever
  // None of the three refused requests may leave anything pending.
  EXPECT_FALSE(timer->IsInvoking());
  EXPECT_TRUE(qf::Log::Contains("NoSuchOp"));
  EXPECT_TRUE(qf::Log::Contains("'Wind' takes an argument"));
  EXPECT_TRUE(qf::Log::Contains("repeat rate"));
}

TEST_F(TimingTest, InheritedOperationIsCalledAndCancelledByName) {
  auto* child = world.CreateObject("Child")->AddComponent<ProbeTimerChild>();
  child->Invoke("Tick", 0.1f);
  child->InvokeRepeating("Other", 0.1f, 0.1f);
  // Six frames make 0.1 s, so the single call and the first repeat both fall due in the last of
  // them.
  Frames(6);
  EXPECT_EQ(child->ticks, 1);
  EXPECT_TRUE(child->IsInvoking("Other"));
  child->CancelInvoke("Other");
  EXPECT_FALSE(child->IsInvoking());
  Frames(12);
  EXPECT_EQ(FramesOf("Other"), FrameList{6});
}

// What happens to pending calls when their component or object changes state.
struct FateCase {
  const char* name;
  // A plain function pointer, which the table's lambdas can become because they capture nothing.
  void (*act)(GameObject* parent, GameObject* host, qf::Component* component);
  bool survives;
};

void PrintTo(const FateCase& c, std::ostream* os) { *os << c.name; }

// Uses a parent and child of its own beside the host, so that changes to a parent can be tried
// too.
class PendingCallFate : public TimingTest, public ::testing::WithParamInterface<FateCase> {};

TEST_P(PendingCallFate, CallsLiveAsLongAsTheirComponent) {
  const FateCase& c = GetParam();
  GameObject* parent = world.CreateObject("Parent");
  GameObject* child = world.CreateObject("Child", parent);
  auto* probe = child->AddComponent<ProbeTimer>();
  probe->Invoke("Tick", 0.5f);
  probe->InvokeRepeating("Other", 0.25f, 0.25f);
  // One frame first, so the calls are already waiting when the state changes.
  Frames(1);
  c.act(parent, child, probe);
  Frames(60);
  if (c.survives) {
    // Nothing is switched back on in this test, so these calls are made on a component that is
    // disabled or inactive, and on their usual schedule: Other at every quarter second, frames 15,
    // 30, 45 and 60.
    EXPECT_EQ(FramesOf("Tick"), (FrameList{30}));
    EXPECT_EQ(FramesOf("Other"), (FrameList{15, 30, 45, 60}));
  } else {
    EXPECT_TRUE(FramesOf("Tick").empty());
    EXPECT_TRUE(FramesOf("Other").empty());
    // The calls must be gone from the queue, not merely skipped when they fall due.
    EXPECT_EQ(world.invokes.pending(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Time, PendingCallFate,
    ::testing::Values(
        FateCase{"ComponentDisabled", [](GameObject*, GameObject*, qf::Component* c) { c->setEnabled(false); }, true},
        FateCase{"ObjectDeactivated", [](GameObject*, GameObject* o, qf::Component*) { o->SetActive(false); }, true},
        FateCase{"ParentDeactivated", [](GameObject* p, GameObject*, qf::Component*) { p->SetActive(false); }, true},
        FateCase{"ComponentDestroyed", [](GameObject*, GameObject*, qf::Component* c) { qf::Destroy(c); }, false},
        FateCase{"ObjectDestroyed", [](GameObject*, GameObject* o, qf::Component*) { qf::Destroy(o); }, false},
        FateCase{"ParentDestroyed", [](GameObject* p, GameObject*, qf::Component*) { qf::Destroy(p); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Routines -------------------------------------------------------------------------------

TEST_F(TimingTest, RoutineRunsAtOnceThenOneStepAFrameBetweenUpdateAndLateUpdate) {
  routines->StartCoroutine(routines->Steps(2));
  // The first part runs inside StartCoroutine, before any frame.
  EXPECT_EQ(trace, Lines{"0:step"});
  Frames(3);
  // Each resume comes after that frame's Update and before its LateUpdate. The second step is in
  // frame 1, and the resume in frame 2 leaves the loop and notes "done".
  EXPECT_EQ(trace, (Lines{"0:step", "1:Update", "1:step", "1:Late", "2:Update", "2:done", "2:Late", "3:Update",
                          "3:Late"}));
  EXPECT_EQ(world.routines.running(), 0u);
}

TEST_F(TimingTest, RoutineStartedInsideAFrameIsNotResumedInThatFrame) {
  GameObject* other = world.CreateObject("Other");
  auto* probe = other->AddComponent<ProbeRoutine>();
  probe->stepsFromStart = true;  // starts during frame 1's start pass, before that frame's routines
  Frames(4);
  // The first step is noted in frame 1 by Start; resuming it in that same frame would give frame 1
  // twice.
  EXPECT_EQ(FramesOf("step"), (FrameList{1, 2}));
  EXPECT_EQ(FramesOf("done"), (FrameList{3}));
}

struct SleepCase {
  float timeScale;
  float seconds;
  int64_t expectedFrame;  // at 60 frames a second
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << "scale " << c.timeScale << ", wait " << c.seconds; }

// Mirrors the cases for Invoke with the wait of a routine, since both must follow scaled game
// time.
class WaitForSecondsDue : public TimingTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(WaitForSecondsDue, WakesInTheFirstFrameWhoseGameTimeReachesTheWait) {
  const SleepCase& c = GetParam();
  world.clock.setTimeScale(c.timeScale);
  routines->StartCoroutine(routines->Sleep(c.seconds));
  Frames(int(c.expectedFrame) + 10);
  EXPECT_EQ(FramesOf("woke"), (FrameList{c.expectedFrame}));
}

// At half speed 0.5 s takes 60 frames, at double speed 15. A wait of 0 does not go straight on but
// resumes in frame 1.
INSTANTIATE_TEST_SUITE_P(Time, WaitForSecondsDue,
                         ::testing::Values(SleepCase{1, 0.5f, 30}, SleepCase{1, 0.1f, 6}, SleepCase{1, 1.5f, 90},
                                           SleepCase{0.5f, 0.5f, 60}, SleepCase{2, 0.5f, 15},
                                           SleepCase{1, 0.0f, 1}));

TEST_F(TimingTest, WaitUntilResumesInTheFrameAfterThePredicateHolds) {
  routines->StartCoroutine(routines->Until());
  Frames(10);
  EXPECT_TRUE(FramesOf("until").empty());
  // Set between frames 10 and 11, so the check made in frame 11 is the first that can see it.
  routines->flag = true;
  Frames(2);
  EXPECT_EQ(FramesOf("until"), (FrameList{11}));

  // A predicate that holds already still waits for the next frame.
  trace.clear();
  routines->StartCoroutine(routines->Until());
  EXPECT_TRUE(FramesOf("until").empty());
  Frames(1);
  // Twelve frames have gone by before this start, so the next one is 13.
  EXPECT_EQ(FramesOf("until"), (FrameList{13}));
}

// What happens to a running routine when its component or object changes state.
struct RoutineFateCase {
  const char* name;
  void (*act)(GameObject* parent, GameObject* host, qf::Component* component);
  bool keepsRunning;
  int64_t lastTick = 3;  // a deactivation stops at once, a destroy at the end of the frame
};

void PrintTo(const RoutineFateCase& c, std::ostream* os) { *os << c.name; }

// As for the pending calls, a parent and child are built so that each level can be switched off or
// destroyed.
class RoutineFate : public TimingTest, public ::testing::WithParamInterface<RoutineFateCase> {};

TEST_P(RoutineFate, RoutinesStopWithTheirObjectAndStayStopped) {
  const RoutineFateCase& c = GetParam();
  GameObject* parent = world.CreateObject("Parent");
  GameObject* child = world.CreateObject("Child", parent);
  auto* probe = child->AddComponent<ProbeRoutine>();
  probe->StartCoroutine(probe->Forever());
  // A second routine beside Forever, so a stop has to end all of the component's routines and a
  // timed wait is covered too.
  probe->StartCoroutine(probe->Sleep(0.5f));
  // These read as empty once their object is destroyed, so the lines below reactivate only what
  // still exists.
  qf::Ref<GameObject> parentRef = parent, childRef = child;
  Frames(3);
  c.act(parent, child, probe);
  Frames(3);
  // Whatever was deactivated comes back; a stopped routine does not.
  if (parentRef) parentRef->SetActive(true);
  if (childRef) childRef->SetActive(true);
  Frames(57);
  if (c.keepsRunning) {
    // One tick at the start and one in each of the 3 + 3 + 57 frames makes 64.
    EXPECT_EQ(FramesOf("tick").size(), 64u);
    EXPECT_EQ(FramesOf("woke"), (FrameList{30}));
    // Only Forever is left; Sleep finished in frame 30.
    EXPECT_EQ(world.routines.running(), 1u);
  } else {
    FrameList ticks;
    // From the start in frame 0 on. The change comes after frame 3: a deactivation lets no further
    // tick through, while a destroyed object still gets the one of frame 4.
    for (int64_t f = 0; f <= c.lastTick; ++f) ticks.push_back(f);
    EXPECT_EQ(FramesOf("tick"), ticks);
    EXPECT_TRUE(FramesOf("woke").empty());
    EXPECT_EQ(world.routines.running(), 0u);
  }
}

// Deactivating an object ends its routines, although it leaves delayed calls alone; disabling just
// the component ends neither.
INSTANTIATE_TEST_SUITE_P(
    Time, RoutineFate,
    ::testing::Values(
        RoutineFateCase{"ComponentDisabled", [](GameObject*, GameObject*, qf::Component* c) { c->setEnabled(false); }, true},
        RoutineFateCase{"ObjectDeactivated", [](GameObject*, GameObject* o, qf::Component*) { o->SetActive(false); }, false},
        RoutineFateCase{"ParentDeactivated", [](GameObject* p, GameObject*, qf::Component*) { p->SetActive(false); }, false},
        RoutineFateCase{"ComponentDestroyed", [](GameObject*, GameObject*, qf::Component* c) { qf::Destroy(c); }, false, 4},
        RoutineFateCase{"ObjectDestroyed", [](GameObject*, GameObject* o, qf::Component*) { qf::Destroy(o); }, false, 4},
        RoutineFateCase{"ParentDestroyed", [](GameObject* p, GameObject*, qf::Component*) { qf::Destroy(p); }, false, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimingTest, RoutineThatDeactivatesItsOwnObjectRunsToItsNextWaitAndStops) {
  for (bool waitFirst : {false, true}) {
    SCOPED_TRACE(waitFirst ? "from a resume" : "from its first run");
    trace.clear();
    host->SetActive(true);
    // A sibling on the same object, running when the other one switches the object off. It must
    // stop without ever having asked to.
    routines->StartCoroutine(routines->Forever());
    routines->StartCoroutine(routines->DeactivateSelf(waitFirst));
    Frames(3);
    EXPECT_FALSE(host->activeSelf());
    EXPECT_EQ(FramesOf("after-deactivate").size(), 1u);
    EXPECT_TRUE(FramesOf("resumed").empty());
    EXPECT_EQ(world.routines.running(), 0u) << "its sibling routine stopped too";
    // Switching the object back on must not revive what was stopped.
    host->SetActive(true);
    Frames(3);
    EXPECT_TRUE(FramesOf("resumed").empty());
  }
}

TEST_F(TimingTest, RoutineThatDestroysItsOwnObjectIsNeverResumed) {
  routines->StartCoroutine(routines->DestroySelf());
  qf::Ref<GameObject> hostRef = host;
  Frames(4);
  EXPECT_FALSE(hostRef);
  // The destroy comes in the first resume, frame 1, and the code after it runs on to the next
  // wait.
  EXPECT_EQ(FramesOf("after-destroy"), (FrameList{1}));
  EXPECT_TRUE(FramesOf("resumed").empty());
  EXPECT_EQ(world.routines.running(), 0u);
}

// --- Time scale and fixed steps -------------------------------------------------------------

TEST_F(TimingTest, TimeScaleZeroFreezesGameTimeWhileUnscaledTimeRuns) {
  timer->Invoke("Tick", 0.5f);
  routines->StartCoroutine(routines->Sleep(0.5f));
  routines->StartCoroutine(routines->Forever());
  // Set after the call and the routines are started, so what is already waiting has to freeze too.
  world.clock.setTimeScale(0);
  Frames(120);
  EXPECT_EQ(world.clock.time(), 0.0);
  EXPECT_NEAR(world.clock.unscaledTime(), 2.0, 1e-9);
  EXPECT_EQ(qf::Time::deltaTime(), 0.0f);
  EXPECT_NEAR(qf::Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
  EXPECT_EQ(timer->fixedSteps, 0);
  EXPECT_EQ(timer->ticks, 0);
  EXPECT_TRUE(FramesOf("woke").empty());
  // One tick at the start and one for each of the 120 frames, although no game time passes.
  EXPECT_EQ(FramesOf("tick").size(), 121u) << "a routine waiting for frames goes on (a paused menu's animation)";

  world.clock.setTimeScale(1);
  Frames(30);
  // Half a second of game time begins only after the 120 frozen frames, so both fall due in frame
  // 120 + 30.
  EXPECT_EQ(FramesOf("Tick"), (FrameList{150}));
  EXPECT_EQ(FramesOf("woke"), (FrameList{150}));
  // Half a second in steps of 0.02 s; the frozen time leaves no steps to catch up.
  EXPECT_EQ(timer->fixedSteps, 25);
}

struct StepCase {
  float timeScale;
  double frameDelta;
  int frames;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << "scale " << c.timeScale << ", frame " << c.frameDelta << " s, " << c.frames << " frames";
}

class FixedSteps : public TimingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, CountIsScaledTimeOverTheFixedStepAtEveryFrame) {
  const StepCase& c = GetParam();
  world.clock.setTimeScale(c.timeScale);
  for (int n = 1; n <= c.frames; ++n) {
    world.Frame(c.frameDelta);
    // The small addend keeps a quotient that rounding has left just below a whole number from
    // being floored one too low: frame 6 at 1/60 s is 0.1 s, exactly five steps.
    int expected = int(std::floor(n * c.frameDelta * c.timeScale / 0.02 + 1e-9));
    // Checked after every frame, so a step made a frame early or late fails even if the total
    // comes out right.
    ASSERT_EQ(timer->fixedSteps, expected) << "after frame " << n;
  }
  for (float delta : timer->fixedDeltas) EXPECT_FLOAT_EQ(delta, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Time, FixedSteps,
                         ::testing::Values(StepCase{1, 1.0 / 60, 600}, StepCase{0.5f, 1.0 / 60, 240},
                                           StepCase{2, 1.0 / 60, 300}, StepCase{1.5f, 1.0 / 60, 600},
                                           StepCase{1, 1.0 / 30, 90}, StepCase{1, 0.1, 50},
                                           StepCase{1, 1.0 / 144, 720}, StepCase{0.25f, 1.0 / 60, 240}));

// A delay is the decimal its float was written as: the shortest text that reads back as the
// float. The quick path for a few decimals must give what that text reads as, also at ties
// (0.5, 2.5), beyond six decimals and at a million and over, where it steps aside.
TEST(AsDecimal, IsTheShortestTextOfTheFloatReadBack) {
  for (float value : {0.0f, -0.0f, 0.5f, 2.5f, -1.5f, 0.1f, 0.02f, 1.0f / 3.0f, 0.125f, 1e-7f, 123456.7f,
                      999999.94f, 1e6f, 3.4e38f, 16777217.0f, 0.3f, 7.1e-5f}) {
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float: 0.1f
    // gives 0.1, which read as a double is 0.1 and not the slightly larger value of the float
    // widened.
    auto written = std::to_chars(text, text + sizeof text, value);
    double expected = 0;
    std::from_chars(text, written.ptr, expected);
    // Compared by bits, so -0.0 must keep its sign, which == would not notice, and a result one
    // rounding step off fails.
    EXPECT_EQ(std::bit_cast<uint64_t>(qf::AsDecimal(value)), std::bit_cast<uint64_t>(expected)) << text;
    // Asking for the same value again must give the same bits.
    EXPECT_EQ(std::bit_cast<uint64_t>(qf::AsDecimal(value)), std::bit_cast<uint64_t>(expected)) << text << ", asked again";
  }
}

}  // namespace
