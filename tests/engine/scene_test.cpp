// Scene loading: by name and build index, what an old scene leaves behind, background loads,
// and the refusal of bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/ref_traits.h"
#include "engine/core/wiring.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;
using qf::GameObject;
using qf::Ref;
using Lines = std::vector<std::string>;

// What the probe components did, in order. It is global because the components are created by the
// loader and have no way to reach the fixture; SetUp empties it before each test.
std::vector<std::string> journal;

// Schedules a call and a routine a second ahead from its Start.
class ProbeStage : public qf::Component {
 public:
  // Set from the file before Awake runs, which is why "two.Awake" can be told from "one.Awake". A
  // "?" in the journal would mean the field was never read.
  std::string label = "?";
  void Awake() override { journal.push_back(label + ".Awake"); }
  // After this each stage has one pending call and one running routine, both due a second later.
  // The tests on switching scenes count on exactly that pair.
  void Start() override {
    journal.push_back(label + ".Start");
    Invoke("Ping", 1.0f);
    StartCoroutine(Later());
  }
  void Update() override { journal.push_back(label + ".Update"); }
  void Ping() { journal.push_back(label + ".Ping"); }
  // Reads the label after the wait, so it must not be resumed once its component is destroyed.
  qf::Routine Later() {
    co_await qf::WaitForSeconds{1.0f};
    journal.push_back(label + ".Later");
  }
};

// Holds a field of each kind the tests feed from a file: numbers, a flag, text, references to an
// object and to a component, wiring and a list. Only Awake and Ping write to the journal, so any
// entry shows that the object came to life or was called.
class ProbeFields : public qf::Component {
 public:
  float speed = 0;
  int count = 0;
  bool flag = false;
  std::string title;
  Ref<GameObject> target;
  Ref<ProbeFields> peer;
  qf::Wiring onClick;
  std::vector<int> list;

  void Awake() override { journal.push_back("Awake " + gameObject()->Path()); }
  void Ping() { journal.push_back("Ping " + gameObject()->Path()); }
  void SetCount(int n) { count = n; }
};

// Files can use only the names given here. A field or operation left out is unknown to the loader,
// as the refusals of "sped" and "Pong" below rely on.
QF_REGISTER_TYPE(ProbeStage) {
  type.field("label", &ProbeStage::label);
  type.op("Ping", &ProbeStage::Ping);
}
QF_REGISTER_TYPE(ProbeFields) {
  type.field("speed", &ProbeFields::speed);
  type.field("count", &ProbeFields::count);
  type.field("flag", &ProbeFields::flag);
  type.field("title", &ProbeFields::title);
  type.field("target", &ProbeFields::target);
  type.field("peer", &ProbeFields::peer);
  type.field("onClick", &ProbeFields::onClick);
  type.field("list", &ProbeFields::list);
  type.op("Ping", &ProbeFields::Ping);
  type.op("SetCount", &ProbeFields::SetCount);
}

// The stage has no "id", so no other object in the file can refer to it. The extra pair of braces
// after "components" makes a list of one component.
json Stage(const std::string& name, const std::string& label) {
  return {{"name", name}, {"components", {{{"type", "ProbeStage"}, {"fields", {{"label", label}}}}}}};
}

// Warnings are left out, so a count of these lines is a count of refusals.
std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  for (auto& line : qf::Log::Lines())
    if (line.level == qf::LogLevel::Error) out.push_back(line.text);
  return out;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    journal.clear();
    // The order gives the build indexes: "One" is 0 and "Two" is 1.
    assets.SetBuildList({"One", "Two"});
    assets.WriteScene("One", {{"objects", {Stage("Alpha", "one")}}});
    assets.WriteScene("Two", {{"objects", {Stage("Beta", "two")}}});
  }
  void TearDown() override { qf::Log::SetEcho(true); }
  // Sixty of these frames make a second, so a run of a few frames ends well before the stages'
  // one-second calls are due.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  int Count(const std::string& line) const { return int(std::count(journal.begin(), journal.end(), line)); }

  qf::test::AssetFolder assets;
  qf::World world;
};

TEST_F(SceneTest, LoadsByNameAndByBuildIndexAtTheEndOfTheFrame) {
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  EXPECT_EQ(world.scenes.activeSceneIndex(), 0);

  // True means only that the load was accepted; the switch itself is checked after the next frame.
  ASSERT_TRUE(world.scenes.LoadScene("Two"));
  EXPECT_EQ(world.scenes.activeSceneName(), "One") << "a load waits for the end of the frame";
  EXPECT_TRUE(world.scenes.loading());
  Frames(1);
  EXPECT_EQ(world.scenes.activeSceneName(), "Two");
  EXPECT_EQ(world.scenes.activeSceneIndex(), 1);
  // LoadNow runs no frame, so the single update comes from the frame that ended with the switch.
  EXPECT_EQ(Count("one.Update"), 1) << "the old scene ran its last frame";
  EXPECT_EQ(Count("two.Awake"), 1);
  EXPECT_EQ(Count("two.Start"), 0) << "the new scene starts at the next start pass";
  Frames(1);
  EXPECT_EQ(Count("two.Start"), 1);

  ASSERT_TRUE(world.scenes.LoadScene(0));
  Frames(1);
  EXPECT_EQ(world.scenes.activeSceneName(), "One");
  EXPECT_EQ(world.scenes.activeSceneIndex(), 0);
  EXPECT_TRUE(ErrorLines().empty());
}

// A name has to match an entry of the build list exactly: a path that would lead to a listed
// scene's file, an empty name and a trailing slash are refused like a name that is not there.
TEST_F(SceneTest, UnknownSceneIsRefusedWithOneErrorAndTheSceneStays) {
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  for (std::string name : {"Three", "../One", "", "One/"}) {
    SCOPED_TRACE("'" + name + "'");
    qf::Log::Clear();
    EXPECT_FALSE(world.scenes.LoadScene(name));
    EXPECT_EQ(world.scenes.LoadSceneAsync(name), nullptr);
    // One error from LoadScene and one from LoadSceneAsync.
    EXPECT_EQ(ErrorLines().size(), 2u);
  }
  qf::Log::Clear();
  // The list has two entries, so 2 is the first index past its end.
  EXPECT_FALSE(world.scenes.LoadScene(2));
  EXPECT_FALSE(world.scenes.LoadScene(-1));
  EXPECT_EQ(world.scenes.LoadSceneAsync(7), nullptr);
  EXPECT_EQ(ErrorLines().size(), 3u);
  // Gives a load that was queued in spite of the refusal time to happen; "one.Awake" would then be
  // 2.
  Frames(2);
  EXPECT_EQ(world.scenes.activeSceneName(), "One");
  EXPECT_EQ(Count("one.Awake"), 1);
}

TEST_F(SceneTest, OldSceneCallsAndRoutinesNeverFireAfterTheSwitchButPersistentOnesDo) {
  assets.WriteScene("One", {{"objects", {Stage("Alpha", "one"), Stage("Keeper", "keeper")}}});
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  qf::DontDestroyOnLoad(GameObject::Find("Keeper"));
  // Long enough for Start to schedule its call and its routine, too short for either to come due.
  // The two stages make two pending calls and two running routines.
  world.Advance(0.5);
  ASSERT_EQ(world.invokes.pending(), 2u);
  ASSERT_EQ(world.routines.running(), 2u);

  ASSERT_TRUE(world.scenes.LoadScene("Two"));
  // Three seconds pass both due times: Keeper's, half a second away, and that of the new stage, a
  // second after its own Start.
  world.Advance(3.0);
  EXPECT_EQ(Count("one.Ping"), 0);
  EXPECT_EQ(Count("one.Later"), 0);
  EXPECT_EQ(Count("keeper.Ping"), 1);
  EXPECT_EQ(Count("keeper.Later"), 1);
  EXPECT_EQ(Count("two.Ping"), 1) << "the new scene's own calls run";

  // The same through an immediate switch.
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  // The file brings a second Keeper, which is not marked persistent and goes with its scene. The
  // first one has fired already, so once Two's own call and routine have run nothing is left
  // pending or running.
  world.Advance(0.5);
  ASSERT_TRUE(world.scenes.LoadNow("Two"));
  world.Advance(3.0);
  EXPECT_EQ(Count("one.Ping"), 0);
  EXPECT_EQ(Count("one.Later"), 0);
  EXPECT_EQ(world.invokes.pending(), 0u);
  EXPECT_EQ(world.routines.running(), 0u);
}

TEST_F(SceneTest, ABuildListThatIsNotJsonListsNoSceneAndSaysWhy) {
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  // The first list is well formed but 1e400 is too large for a double; the second is cut short.
  // Both name "Two", so a reader that kept what it had read so far would wrongly find the scene.
  for (const char* list : {R"(["One", "Two", 1e400])", R"(["One", "Two",)"}) {
    SCOPED_TRACE(list);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(assets.path() / "scenes" / "build.json", std::ios::trunc) << list;
    qf::Log::Clear();
    EXPECT_FALSE(world.scenes.LoadScene("Two"));
    auto errors = ErrorLines();
    // The first error gives the reason, with file and line, and comes before the second.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("build.json: not valid JSON at line 1"), std::string::npos) << errors[0];
  }
  Frames(1);
  EXPECT_EQ(world.scenes.activeSceneName(), "One");
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  auto op = world.scenes.LoadSceneAsync("Two");
  ASSERT_NE(op, nullptr);
  // Set before any frame runs, so the load has no chance to switch first.
  op->allowSceneActivation = false;
  EXPECT_EQ(op->progress, 0.0f);

  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    seen.push_back(op->progress);
  }
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress only rises";
  EXPECT_GT(seen.front(), 0.0f);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  // Two more seconds: a load that is held waits however long it takes and counts neither as done
  // nor as failed.
  Frames(120);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(world.scenes.activeSceneName(), "One");
  EXPECT_EQ(Count("two.Awake"), 0) << "nothing of the new scene runs before the switch";
  // The 10 frames of the loop and these 120, so the old scene missed none while the load was held.
  EXPECT_EQ(Count("one.Update"), 130);

  // Permission alone changes nothing. The next frame still updates the old scene, its 131st, and
  // then switches.
  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_EQ(Count("one.Update"), 131) << "the switch waits for the frame boundary";
  EXPECT_EQ(world.scenes.activeSceneName(), "Two");
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(Count("two.Awake"), 1);
  EXPECT_FALSE(world.scenes.loading());
  EXPECT_TRUE(ErrorLines().empty());
}

// Loads by index, where 1 is "Two", and leaves allowSceneActivation as it comes.
TEST_F(SceneTest, BackgroundLoadThatIsAllowedSwitchesOnItsOwn) {
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  auto op = world.scenes.LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  int frames = 0;
  // Twenty frames are the limit, so a load that never finishes ends the loop and fails the check
  // on isDone.
  while (!op->isDone && frames < 20) {
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_GT(frames, 1) << "a background load takes more than one frame";
  EXPECT_EQ(world.scenes.activeSceneName(), "Two");
}

// The hero comes first and refers to the door and the lamp further down, so references can be
// resolved only once every object of the file exists. The lamp is a child of the door, which shows
// that ids are found at any depth.
TEST_F(SceneTest, FieldsReferencesAndWiringAreReadFromTheFile) {
  assets.WriteScene("Wired", {{"objects", json::array({
      {{"id", "hero"}, {"name", "Hero"}, {"tag", "Player"}, {"layer", 5},
       {"transform", {{"position", {1, 2, 3}}, {"scale", {2, 2, 2}}}},
       {"components", {{{"type", "ProbeFields"},
                        {"fields", {{"speed", 2.5}, {"count", 3}, {"flag", true}, {"title", "Hi"},
                                    {"target", {{"ref", "door"}}},  // forward in the file
                                    {"peer", {{"ref", "door"}, {"component", "ProbeFields"}}},
                                    {"list", {4, 5, 6}},
                                    {"onClick", {{{"target", {{"ref", "door"}}}, {"component", "ProbeFields"},
                                                  {"op", "SetCount"}, {"arg", 7}},
                                                 {{"target", {{"ref", "lamp"}}}, {"op", "SetActive"}, {"arg", false}},
                                                 {{"target", {{"ref", "door"}}}, {"component", "ProbeFields"},
                                                  {"op", "Ping"}}}}}}}}}},
      {{"id", "door"}, {"name", "Door"}, {"components", {{{"type", "ProbeFields"}}}},
       {"children", {{{"id", "lamp"}, {"name", "Lamp"}}}}}})}});
  assets.SetBuildList({"One", "Two", "Wired"});
  ASSERT_TRUE(world.scenes.LoadNow("Wired"));
  GameObject* hero = GameObject::Find("Hero");
  GameObject* door = GameObject::Find("Door");
  ASSERT_TRUE(hero && door);
  auto* fields = hero->GetComponent<ProbeFields>();
  EXPECT_EQ(hero->tag, "Player");
  EXPECT_EQ(hero->layer, 5);
  EXPECT_EQ(hero->transform.localPosition(), qf::Vec3(1, 2, 3));
  EXPECT_EQ(hero->transform.localScale(), qf::Vec3(2, 2, 2));
  EXPECT_FLOAT_EQ(fields->speed, 2.5f);
  EXPECT_EQ(fields->count, 3);
  EXPECT_TRUE(fields->flag);
  EXPECT_EQ(fields->title, "Hi");
  EXPECT_EQ(fields->target.get(), door);
  EXPECT_EQ(fields->peer.get(), door->GetComponent<ProbeFields>());
  EXPECT_EQ(fields->list, (std::vector<int>{4, 5, 6}));

  ASSERT_TRUE(GameObject::Find("Door/Lamp"));
  // Runs the three wired calls: the door's count goes from 0 to 7, the lamp is switched off, and
  // the door is pinged. The call on the lamp names no component, so SetActive is an operation of
  // the object itself.
  fields->onClick.Invoke();
  EXPECT_EQ(door->GetComponent<ProbeFields>()->count, 7);
  // Find passes over inactive objects, so a lamp that is switched off can no longer be found.
  EXPECT_FALSE(GameObject::Find("Door/Lamp"));
  EXPECT_EQ(Count("Ping Door"), 1);
}

// --- Refusals -------------------------------------------------------------------------------

struct Refusal {
  // Becomes part of both the test's name and the file's name, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  std::string text;                // the whole file
  std::vector<std::string> names;  // what the error line must name besides the file
};

// The test library finds this by the argument's type, so it has to stay in the namespace of
// Refusal. It prints the short name instead of the case's contents, which for the deep file would
// be very long.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// The bad object of most cases: one ProbeFields with the given fields, and a name that the error
// line has to repeat.
json Hero(json fields) {
  return {{"id", "hero"}, {"name", "Hero"}, {"components", {{{"type", "ProbeFields"}, {"fields", std::move(fields)}}}}};
}

// A file whose third object is bad; the objects before it are built but must never run.
std::string BadFile(json bad) {
  // "Early" would write "Awake Early" to the journal if it ever ran. "plain" has no components,
  // which makes it a reference target that exists but lacks ProbeFields.
  return json{{"objects", json::array({{{"name", "Early"}, {"components", {{{"type", "ProbeFields"}}}}},
                                       {{"id", "plain"}, {"name", "Plain"}},
                                       std::move(bad)})}}
      .dump(1);
}

// Objects each the only child of the one before, `depth` levels down.
std::string NestedChildren(int depth) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "Level", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// The numbers sit just past a limit. 1e400 is beyond a double, so parsing fails; 1e39 is a valid
// double but beyond a float, whose largest value is about 3.4e38, so only the field can refuse it.
// 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. 1.5 is no whole number, and a
// position needs three numbers, not two. The error for a child names its path, "Panel/Button".
std::vector<Refusal> Refusals() {
  return {
      {"NotJson", R"({"objects": [{"name": "Early",, }]})", {"not valid JSON"}},
      // Built by recursion, a file this deep would overflow the stack; it is refused before.
      {"NestedTooDeep", NestedChildren(20000), {"nested deeper than 128", "line 1"}},
      {"NumberBeyondDouble", R"({"objects": [{"name": "Hero", "components": [
         {"type": "ProbeFields", "fields": {"speed": 1e400}}]}]})", {"not valid JSON", "line 2", "1e400"}},
      {"NumberBeyondFloat", BadFile(Hero({{"speed", 1e39}})), {"Hero", "speed", "finite number in range"}},
      {"UnknownComponentType", BadFile({{"name", "Hero"}, {"components", {{{"type", "ProbeNoSuchType"}}}}}),
       {"Hero", "ProbeNoSuchType"}},
      {"UnknownField", BadFile(Hero({{"speed", 1}, {"sped", 1}})), {"Hero", "ProbeFields", "sped"}},
      {"UnknownWiredOperation",
       BadFile(Hero({{"onClick", {{{"target", {{"ref", "plain"}}}, {"component", "ProbeFields"}, {"op", "Pong"}}}}})),
       {"Hero", "onClick", "Pong"}},
      {"WiredComponentNotAName",
       BadFile(Hero({{"onClick", {{{"target", {{"ref", "plain"}}}, {"component", 5}, {"op", "Ping"}}}}})),
       {"Hero", "onClick"}},
      {"MissingReference", BadFile(Hero({{"target", {{"ref", "ghost"}}}})), {"Hero", "target", "ghost"}},
      {"ReferenceToObjectWithoutTheComponent", BadFile(Hero({{"peer", {{"ref", "plain"}}}})), {"Hero", "peer"}},
      {"WrongKindNumber", BadFile(Hero({{"speed", "fast"}})), {"Hero", "speed", "fast"}},
      {"WrongKindBool", BadFile(Hero({{"flag", "yes"}})), {"Hero", "flag"}},
      {"WrongKindInList", BadFile(Hero({{"list", {1, "two", 3}}})), {"Hero", "list", "two"}},
      {"IntOutOfRange", BadFile(Hero({{"count", "4294967297"}})), {"Hero", "count"}},
      {"WrongKindInChild",
       BadFile({{"name", "Panel"},
                {"children", {{{"name", "Button"}, {"components", {{{"type", "ProbeFields"}, {"fields", {{"count", 1.5}}}}}}}}}}),
       {"Panel/Button", "count"}},
      {"WrongKindTransform", BadFile({{"name", "Hero"}, {"transform", {{"position", {1, 2}}}}}), {"Hero", "position"}},
  };
}

// The four ways a file can be read. RefusalName uses the values as indexes into its list of names,
// so the two must keep the same order.
enum class Path { Now, Deferred, Background, Resource };

// Gives names such as "NotJson_Now", so a failure shows both the case and the way it was loaded.
std::string RefusalName(const ::testing::TestParamInfo<std::tuple<Refusal, Path>>& info) {
  static const char* kPaths[] = {"Now", "Deferred", "Background", "Resource"};
  return std::string(std::get<0>(info.param).name) + "_" + kPaths[int(std::get<1>(info.param))];
}

class SceneRefusal : public SceneTest, public ::testing::WithParamInterface<std::tuple<Refusal, Path>> {};

TEST_P(SceneRefusal, OneErrorNamingFileObjectAndFieldAndNothingOfTheFileRuns) {
  const auto& [c, path] = GetParam();
  ASSERT_TRUE(world.scenes.LoadNow("One"));
  // Lets the stage's Start pass before the journal is cleared, so that from then on a healthy run
  // writes nothing but "one.Update".
  Frames(1);
  std::vector<GameObject*> before;
  for (auto& o : world.objects()) before.push_back(o.get());
  const std::string file = std::string("ProbeBad") + c.name;  // resources are cached by name
  assets.SetBuildList({"One", "Two", file});
  assets.WriteSceneText(file, c.text);
  std::string resourcePath = (assets.path() / "resources" / (file + ".json")).string();
  // The same text goes in as a scene and as a resource, so every way of loading meets the same
  // fault.
  std::ofstream(resourcePath) << c.text;
  qf::Log::Clear();
  journal.clear();

  std::string returned;
  std::shared_ptr<qf::AsyncOperation> op;
  // The ways differ in when the refusal shows. LoadNow reads the file at once and returns false
  // with the error. LoadScene and LoadSceneAsync accept a listed name before its contents are
  // judged, so they succeed here and the error comes in a later frame. Instantiate returns null.
  switch (path) {
    case Path::Now: EXPECT_FALSE(world.scenes.LoadNow(file, &returned)); break;
    case Path::Deferred: EXPECT_TRUE(world.scenes.LoadScene(file)); break;
    case Path::Background: ASSERT_NE(op = world.scenes.LoadSceneAsync(file), nullptr); break;
    case Path::Resource: EXPECT_EQ(qf::Resources::Instantiate(file), nullptr); break;
  }
  // Enough for the deferred and background loads to fail, and at a tenth of a second too short for
  // the stage's own Ping and Later, which the journal check below would take for strangers.
  Frames(6);

  auto errors = ErrorLines();
  // Exactly one: neither the reader nor the load that called it may log the same refusal again.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  const std::string& line = errors[0];
  EXPECT_NE(line.find(path == Path::Resource ? resourcePath : assets.ScenePath(file)), std::string::npos) << line;
  for (auto& name : c.names) EXPECT_NE(line.find(name), std::string::npos) << "'" << name << "' not in: " << line;
  if (path == Path::Now) {
    EXPECT_EQ(returned, line);
  }
  // Only the background load has an operation. A failed one never becomes done, so whoever waits
  // for it has to look at failed as well.
  if (op) {
    EXPECT_TRUE(op->failed);
    EXPECT_FALSE(op->isDone);
  }

  std::vector<GameObject*> after;
  for (auto& o : world.objects()) after.push_back(o.get());
  // Compares the objects' addresses and their order, so an old object that was replaced by a like
  // one would show too.
  EXPECT_EQ(after, before) << "nothing of the file entered the world";
  for (auto& entry : journal) EXPECT_TRUE(entry == "one.Update") << "ran: " << entry;
  EXPECT_EQ(world.scenes.activeSceneName(), "One");
  EXPECT_FALSE(world.scenes.loading());
}

// Every refusal is run in each of the four ways, so a new entry in Refusals() adds four tests.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneRefusal,
                         ::testing::Combine(::testing::ValuesIn(Refusals()),
                                            ::testing::Values(Path::Now, Path::Deferred, Path::Background,
                                                              Path::Resource)),
                         RefusalName);

// A parsed scene is kept for the next load of the same file; a file that changed in between, to
// one of the same size too, loads as it is now, and a file that became refused is refused.
TEST_F(SceneTest, ASceneLoadedAgainIsItsFileAsItIsNow) {
  // The results are ignored because the last load of each round is meant to be refused. Six frames
  // are enough for the background load to finish; after LoadNow they change nothing that is
  // counted.
  auto load = [&](Path path) {
    switch (path) {
      case Path::Now: world.scenes.LoadNow("One"); break;
      case Path::Deferred: world.scenes.LoadScene("One"); break;
      default: world.scenes.LoadSceneAsync("One"); break;
    }
    Frames(6);
  };
  for (Path path : {Path::Now, Path::Deferred, Path::Background}) {
    SCOPED_TRACE(int(path));
    // Each round starts from the other scene with an empty journal, so the counts begin at 0 for
    // each way of loading.
    ASSERT_TRUE(world.scenes.LoadNow("Two"));
    journal.clear();
    std::map<std::string, int> awoken;
    // The second "one" writes the same text again, the case where the parsed scene can be reused.
    // "eno" has the same length, so a comparison of sizes alone would miss the change, and the
    // last "one" must not bring "eno" back. The expected counts are one 1, one 2, eno 1, one 3.
    for (std::string label : {"one", "one", "eno", "one"}) {
      assets.WriteScene("One", {{"objects", {Stage("Alpha", label)}}});
      load(path);
      EXPECT_EQ(Count(label + ".Awake"), ++awoken[label]) << label;
    }
    // "colour" is no key an object knows, so the file is valid JSON but refused as a scene.
    assets.WriteSceneText("One", R"({"objects": [{"name": "Alpha", "colour": 1}]})");
    qf::Log::Clear();
    load(path);
    EXPECT_EQ(ErrorLines().size(), 1u) << "the changed file is refused";
    EXPECT_EQ(Count("one.Awake"), 3) << "the refused file kept the scene as it was";
  }
}

}  // namespace
