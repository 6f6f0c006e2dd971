// Lifecycle of components: Awake, OnEnable, Start, OnDisable, OnDestroy, deferred destroys,
// persistent objects across scene loads, and finds that skip inactive objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/ref_traits.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;
using qf::GameObject;
using qf::Ref;

// Every hook call, as "label.Hook", in the order they happened.
std::vector<std::string> journal;

class ProbeLife : public qf::Component {
 public:
  // Set from the scene's fields before Awake runs, so even the first journal line carries it.
  std::string label = "?";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* hook) { journal.push_back(label + "." + hook); }
};

// Activates `target` from its Start, as a level manager turns its level on.
class ProbeActivator : public ProbeLife {
 public:
  Ref<GameObject> target;
  void Start() override {
    // Noted before the activation, so the journal shows "M.Start" ahead of the "L.Awake" that
    // SetActive sets off.
    ProbeLife::Start();
    if (target) target->SetActive(true);
  }
};

// Destroys `victim` from its OnDisable: more of a tree going away while the tree is torn down.
class ProbeCascade : public ProbeLife {
 public:
  Ref<GameObject> victim;
  // Picks what goes from within the teardown: the victim's probe component, or the whole victim
  // object.
  bool componentOnly = false;
  void OnDisable() override {
    ProbeLife::OnDisable();
    // The reference goes null once its object is destroyed, so the hook does nothing when the
    // victim is already gone.
    if (!victim) return;
    if (componentOnly) qf::Destroy(victim->GetComponent<ProbeLife>());
    else qf::Destroy(victim.get());
  }
};

// Creates a new object from its OnDestroy, as a lazily created singleton does when it is asked
// for during teardown.
class ProbeSpawnOnDestroy : public qf::Component {
 public:
  // Runs while the world itself may be ending, so this relies on World::Current still answering
  // and on the world accepting new objects during its teardown.
  void OnDestroy() override {
    GameObject* spawned = qf::World::Current().CreateObject("Spawned");
    spawned->AddComponent<ProbeLife>()->label = "spawned";
  }
};

QF_REGISTER_TYPE(ProbeLife) { type.field("label", &ProbeLife::label); }
QF_REGISTER_TYPE(ProbeActivator) {
  // Naming the base lets a scene set the inherited label on this type, as the tests do with "M".
  type.base("ProbeLife");
  type.field("target", &ProbeActivator::target);
}
QF_REGISTER_TYPE(ProbeCascade) {
  type.base("ProbeLife");
  type.field("victim", &ProbeCascade::victim);
  type.field("componentOnly", &ProbeCascade::componentOnly);
}
QF_REGISTER_TYPE(ProbeSpawnOnDestroy) {}

json Life(const std::string& label, bool enabled = true) {
  return {{"type", "ProbeLife"}, {"enabled", enabled}, {"fields", {{"label", label}}}};
}

// The journal without the per-frame Update lines.
std::vector<std::string> Hooks() {
  // Update lines depend on how many frames a test runs, so leaving them out lets it compare the
  // hooks alone.
  std::vector<std::string> out;
  std::copy_if(journal.begin(), journal.end(), std::back_inserter(out),
               [](const std::string& s) { return !s.ends_with(".Update"); });
  return out;
}

// One probe's hooks with the label cut off. The dot is part of the match, so "V" does not pick up
// "VK.Update", while "VK" turns that line into "Update".
std::vector<std::string> Of(const std::string& label) {
  std::vector<std::string> out;
  for (auto& s : journal)
    if (s.starts_with(label + ".")) out.push_back(s.substr(label.size() + 1));
  return out;
}

using Lines = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    journal.clear();
    // Scene One is listed here but written later by Load, since its content differs from test to
    // test.
    assets.SetBuildList({"One", "Two", "Three"});
    assets.WriteScene("Two", {{"objects", {{{"name", "Fresh"}, {"components", {Life("fresh")}}}}}});
    assets.WriteScene("Three", {{"objects", {{{"name", "Third"}, {"components", {Life("third")}}}}}});
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // Writes scene One and switches to it.
  void Load(json objects) {
    assets.WriteScene("One", {{"objects", std::move(objects)}});
    std::string error;
    // A failed assert returns from Load alone; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(world.scenes.LoadNow("One", &error)) << error;
  }
  // Walks the world's own list by full path, so unlike GameObject::Find it also reaches inactive
  // objects. A wrong path records a failure and answers null.
  GameObject* Find(const std::string& path) {
    for (auto& o : world.objects())
      if (o->Path() == path) return o.get();
    ADD_FAILURE() << "no object " << path;
    return nullptr;
  }
  ProbeLife* Probe(const std::string& path) { return Find(path)->GetComponent<ProbeLife>(); }

  qf::test::AssetFolder assets;
  qf::World world;
};

TEST_F(LifecycleTest, SceneLoadAwakensInFileOrderAndStartsBeforeTheFirstUpdate) {
  Load({{{"name", "A"},
         {"components", {Life("A1"), Life("A2")}},
         {"children", {{{"name", "Kid"}, {"components", {Life("Ak")}}}}}},
        {{"name", "B"}, {"components", {Life("B")}}}});
  // The order is depth first: an object's components in file order, then its children, then the
  // next sibling. Each component gets Awake and OnEnable together before the next one is touched.
  EXPECT_EQ(journal, (Lines{"A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "Ak.Awake", "Ak.OnEnable",
                            "B.Awake", "B.OnEnable"}));
  journal.clear();
  world.Frame(1.0 / 60);
  // The starts form a pass of their own: B.Start comes before A1.Update, so an Update can rely on
  // the others having started.
  EXPECT_EQ(journal, (Lines{"A1.Start", "A2.Start", "Ak.Start", "B.Start", "A1.Update", "A2.Update", "Ak.Update",
                            "B.Update"}));
  journal.clear();
  world.Frame(1.0 / 60);
  EXPECT_EQ(journal, (Lines{"A1.Update", "A2.Update", "Ak.Update", "B.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakensButNeitherEnablesNorStartsUntilEnabled) {
  Load({{{"name", "Host"}, {"components", {Life("off", false), Life("on")}}},
        {{"name", "Sleeper"},
         {"active", false},
         {"components", {Life("sleeper")}},
         {"children", {{{"name", "Kid"}, {"components", {Life("kid")}}}}}}});
  // Awake depends on the object being active, OnEnable on the component being enabled as well.
  // Hence "off" awakens without enabling, and "sleeper" and "kid" do nothing yet.
  EXPECT_EQ(journal, (Lines{"off.Awake", "on.Awake", "on.OnEnable"}));
  world.Advance(0.1);
  EXPECT_EQ(Of("off"), Lines{"Awake"});
  EXPECT_TRUE(Of("sleeper").empty()) << "an inactive object is not awakened";
  EXPECT_TRUE(Of("kid").empty());

  ProbeLife* off = Find("Host")->GetComponents<ProbeLife>()[0];
  EXPECT_FALSE(off->isActiveAndEnabled());
  journal.clear();
  off->setEnabled(true);
  // OnEnable runs inside setEnabled, while Start waits for the next frame, as the check after that
  // frame shows. Awake does not run a second time.
  EXPECT_EQ(journal, Lines{"off.OnEnable"});
  EXPECT_TRUE(off->isActiveAndEnabled());
  world.Frame(1.0 / 60);
  EXPECT_EQ(Of("off"), (Lines{"OnEnable", "Start", "Update"}));

  journal.clear();
  // Activating the parent awakens the child in the same call, since the child itself was active
  // and just its parent held it back.
  Find("Sleeper")->SetActive(true);
  EXPECT_EQ(journal, (Lines{"sleeper.Awake", "sleeper.OnEnable", "kid.Awake", "kid.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectActivatedDuringStartStartsLaterInTheSamePass) {
  Load({{{"name", "Manager"},
         {"components", {{{"type", "ProbeActivator"}, {"fields", {{"label", "M"}, {"target", {{"ref", "level"}}}}}}}}},
        {{"name", "Other"}, {"components", {Life("O")}}},
        {{"id", "level"}, {"name", "Level"}, {"active", false}, {"components", {Life("L")}}}});
  journal.clear();
  world.Frame(1.0 / 60);
  // L awakens inside M.Start, because SetActive works at once. Its Start joins the running pass
  // after O, so L still gets its first Update in this frame.
  EXPECT_EQ(journal, (Lines{"M.Start", "L.Awake", "L.OnEnable", "O.Start", "L.Start", "M.Update", "O.Update",
                            "L.Update"}));
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndStartNeverRunsTwice) {
  Load({{{"name", "Root"},
         {"components", {Life("R")}},
         {"children", {{{"name", "Kid"}, {"components", {Life("K")}}},
                       {{"name", "Off"}, {"active", false}, {"components", {Life("O")}}}}}}});
  world.Frame(1.0 / 60);
  GameObject* root = Find("Root");
  GameObject* kid = Find("Root/Kid");

  journal.clear();
  root->SetActive(false);
  EXPECT_EQ(journal, (Lines{"R.OnDisable", "K.OnDisable"})) << "an object inactive already is not disabled again";
  EXPECT_FALSE(kid->activeInHierarchy());
  // The child's own flag is untouched by the parent's; that is how it comes back by itself when
  // the parent does, while "Off" stays inactive.
  EXPECT_TRUE(kid->activeSelf());
  world.Advance(0.1);
  EXPECT_EQ(journal, (Lines{"R.OnDisable", "K.OnDisable"})) << "no Update while inactive";

  journal.clear();
  root->SetActive(true);
  world.Frame(1.0 / 60);
  // Coming back runs OnEnable alone; Awake and Start belong to the first activation and are not
  // repeated.
  EXPECT_EQ(journal, (Lines{"R.OnEnable", "K.OnEnable", "R.Update", "K.Update"}));

  journal.clear();
  Probe("Root/Kid")->setEnabled(false);
  world.Frame(1.0 / 60);
  Probe("Root/Kid")->setEnabled(true);
  world.Frame(1.0 / 60);
  // The frame with K disabled leaves just "R.Update". Enabling it again adds OnEnable before the
  // next frame and no second Start.
  EXPECT_EQ(journal, (Lines{"K.OnDisable", "R.Update", "K.OnEnable", "R.Update", "K.Update"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndNullsEveryRef) {
  Load({{{"name", "Victim"},
         {"components", {Life("V")}},
         {"children", {{{"name", "Kid"}, {"components", {Life("VK")}}}}}},
        {{"name", "Bystander"}, {"components", {Life("B")}}}});
  world.Frame(1.0 / 60);
  GameObject* victim = Find("Victim");
  Ref<GameObject> victimRef = victim;
  Ref<GameObject> kidRef = Find("Victim/Kid");
  Ref<ProbeLife> componentRef = victim->GetComponent<ProbeLife>();
  // Counts Victim, Kid and Bystander, so two fewer at the end means the child went with its parent
  // and nothing else did.
  const size_t before = world.objects().size();

  journal.clear();
  qf::Destroy(victim);
  // Destroy just marks the tree. Pointers and references stay usable for the rest of the frame,
  // and the hooks wait too.
  EXPECT_TRUE(victimRef && kidRef && componentRef) << "still there until the end of the frame";
  EXPECT_TRUE(Hooks().empty());
  EXPECT_EQ(world.objects().size(), before);
  EXPECT_EQ(GameObject::Find("Victim"), nullptr) << "a find no longer sees it";

  world.Frame(1.0 / 60);
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(kidRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(componentRef.get(), nullptr);
  EXPECT_EQ(world.objects().size(), before - 2);
  // The marked object still gets the Update of its last frame; OnDisable and OnDestroy follow it
  // in that same frame.
  EXPECT_EQ(Of("V"), (Lines{"Update", "OnDisable", "OnDestroy"}));
  EXPECT_EQ(Of("VK"), (Lines{"Update", "OnDisable", "OnDestroy"}));
  EXPECT_EQ(Of("B"), Lines{"Update"});
  EXPECT_EQ(Find("Bystander")->children().size(), 0u);
}

// What Destroy runs, by the state of what is destroyed.
struct DestroyCase {
  const char* name;
  json objects;
  const char* destroyPath;
  // True destroys the target's first probe and keeps the object, so such a case lists the probe
  // labelled "t" first.
  bool componentOnly;
  Lines expected;  // hooks of every probe after the destroy, in order
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class DestroyTable : public LifecycleTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyTable, RunsOnlyTheHooksThatApply) {
  const DestroyCase& c = GetParam();
  Load(c.objects);
  // Lets the probes start, so that the journal cleared below does not pick up a late Start.
  world.Frame(1.0 / 60);
  // Some cases leave an object inactive first.
  for (auto& o : world.objects())
    if (o->name.starts_with("Inactive")) o->SetActive(false);
  GameObject* target = Find(c.destroyPath);
  Ref<GameObject> targetRef = target;
  // Cleared after the deactivation above, so an OnDisable it caused does not count as part of the
  // destroy.
  journal.clear();
  if (c.componentOnly) qf::Destroy(target->GetComponent<ProbeLife>());
  else qf::Destroy(target);
  world.Frame(1.0 / 60);
  EXPECT_EQ(Hooks(), c.expected);
  // The object outlives the destroy exactly when a component alone was the target.
  EXPECT_EQ(bool(targetRef), c.componentOnly);
  if (c.componentOnly) {
    for (auto* left : targetRef->GetComponents<ProbeLife>()) EXPECT_NE(left->label, "t");
  }
}

// OnDisable is expected just where the probe was active and enabled at the destroy, and OnDestroy
// just where it had been awakened. So a deactivated object gives OnDestroy alone, a disabled
// component likewise, and an object that was inactive from the start gives nothing. Objects whose
// names start with "Inactive" are switched off by the test after their first frame.
INSTANTIATE_TEST_SUITE_P(
    Destroy, DestroyTable,
    ::testing::Values(
        DestroyCase{"ActiveObject", {{{"name", "T"}, {"components", {Life("t")}}}}, "T", false, {"t.OnDisable", "t.OnDestroy"}},
        DestroyCase{"DeactivatedObject",
                    {{{"name", "InactiveT"}, {"components", {Life("t")}}}},
                    "InactiveT", false, {"t.OnDestroy"}},
        DestroyCase{"NeverActiveObject",
                    {{{"name", "T"}, {"active", false}, {"components", {Life("t")}}}}, "T", false, {}},
        DestroyCase{"OneComponent",
                    {{{"name", "T"}, {"components", {Life("t"), Life("stays")}}}}, "T", true, {"t.OnDisable", "t.OnDestroy"}},
        DestroyCase{"DisabledComponent",
                    {{{"name", "T"}, {"components", {Life("t", false)}}}}, "T", true, {"t.OnDestroy"}},
        DestroyCase{"ChildOfInactiveParent",
                    {{{"name", "InactiveP"}, {"components", {Life("p")}},
                      {"children", {{{"name", "T"}, {"components", {Life("t")}}}}}}},
                    "InactiveP/T", false, {"t.OnDestroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, TeardownHookThatDestroysMoreOfTheTreeRunsEachHookOnce) {
  for (bool componentOnly : {false, true}) {
    SCOPED_TRACE(componentOnly ? "destroys a component of the child" : "destroys the child");
    journal.clear();
    // The victim refers to the child by its id, so the parent's OnDisable destroys something that
    // is already going away with the parent.
    Load({{{"name", "Parent"},
           {"components", {{{"type", "ProbeCascade"},
                            {"fields", {{"label", "P"}, {"victim", {{"ref", "kid"}}}, {"componentOnly", componentOnly}}}}}},
           {"children", {{{"id", "kid"}, {"name", "Kid"}, {"components", {Life("K")}}}}}}});
    world.Frame(1.0 / 60);
    journal.clear();
    qf::Destroy(Find("Parent"));
    world.Frame(1.0 / 60);
    // A second frame gives a destroy queued during the teardown the chance to run; a hook called
    // twice would then show in the journal.
    world.Frame(1.0 / 60);
    EXPECT_EQ(Of("P"), (Lines{"Update", "OnDisable", "OnDestroy"}));
    EXPECT_EQ(Of("K"), (Lines{"Update", "OnDisable", "OnDestroy"}));
    EXPECT_TRUE(world.objects().empty());
  }
}

TEST_F(LifecycleTest, PersistentObjectsSurviveALoadAndTheRestIsDestroyed) {
  Load({{{"name", "Keeper"},
         {"components", {Life("keep")}},
         {"children", {{{"name", "Kid"}, {"components", {Life("keepkid")}}}}}},
        {{"name", "Gone"}, {"components", {Life("gone")}}}});
  world.Frame(1.0 / 60);
  GameObject* keeper = Find("Keeper");
  qf::DontDestroyOnLoad(keeper);
  // Taken before the load, because references go null with their objects and so tell afterwards
  // which ones survived.
  Ref<GameObject> keeperRef = keeper, kidRef = Find("Keeper/Kid"), goneRef = Find("Gone");

  journal.clear();
  ASSERT_TRUE(world.scenes.LoadNow("Two"));
  EXPECT_EQ(world.scenes.activeSceneName(), "Two");
  EXPECT_TRUE(keeperRef && kidRef);
  EXPECT_FALSE(goneRef);
  EXPECT_TRUE(keeper->activeInHierarchy());
  // LoadNow does its work without a frame: the old scene is torn down completely before the new
  // one awakens. The keeper and its child appear nowhere, so surviving a load runs none of their
  // hooks.
  EXPECT_EQ(Hooks(), (Lines{"gone.OnDisable", "gone.OnDestroy", "fresh.Awake", "fresh.OnEnable"}));

  // Through a deferred load, too; the keeper goes on updating without a second Start.
  ASSERT_TRUE(world.scenes.LoadScene("Three"));
  journal.clear();
  world.Frame(1.0 / 60);
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.scenes.activeSceneName(), "Three");
  EXPECT_TRUE(keeperRef && kidRef);
  EXPECT_EQ(Of("keep"), (Lines{"Update", "Update"}));
  // LoadScene waits, so scene Two still runs a whole frame. Its probe had not started yet, which
  // is why Start and Update come before the teardown.
  EXPECT_EQ(Of("fresh"), (Lines{"Start", "Update", "OnDisable", "OnDestroy"}));
  std::vector<std::string> names;
  for (auto& o : world.objects()) names.push_back(o->Path());
  // Survivors come first in the world's order, ahead of the objects of the newly loaded scene.
  EXPECT_EQ(names, (Lines{"Keeper", "Keeper/Kid", "Third"}));
}

TEST_F(LifecycleTest, FindsSkipInactiveAndDestroyedObjects) {
  Load({{{"name", "E1"}, {"tag", "Enemy"}, {"active", false}},
        {{"name", "E2"}, {"tag", "Enemy"}},
        {{"name", "Plain"}},
        {{"name", "Hidden"}, {"active", false},
         {"children", {{{"name", "E3"}, {"tag", "Enemy"}, {"components", {Life("hidden")}}}}}},
        {{"name", "Shown"}, {"components", {Life("shown")}}}});
  GameObject* e2 = Find("E2");
  EXPECT_EQ(Find("Plain")->tag, "Untagged");
  EXPECT_EQ(world.CreateObject("Made")->tag, "Untagged");
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), e2);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{e2});
  // "Made" is untagged as well; the answer is "Plain" because it comes earlier in the world's
  // order.
  EXPECT_EQ(GameObject::FindWithTag("Untagged"), Find("Plain"));
  ASSERT_NE(qf::FindObjectOfType<ProbeLife>(), nullptr);
  EXPECT_EQ(qf::FindObjectOfType<ProbeLife>()->label, "shown") << "skips the one under an inactive parent";

  Find("Hidden")->SetActive(true);
  // E3 was active itself and hidden just by its parent, so it is now found. E1 is inactive by its
  // own flag and stays out.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{e2, Find("Hidden/E3")}));
  // The answer changes from "shown" to "hidden" because Hidden stands before Shown in the scene,
  // and the first match wins.
  EXPECT_EQ(qf::FindObjectOfType<ProbeLife>()->label, "hidden");

  qf::Destroy(e2);
  // No frame has run since the destroy, so e2 still exists here; the find passes over it because
  // it is marked.
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), Find("Hidden/E3")) << "a pending destroy is skipped";
}

TEST(WorldTeardown, ObjectsCreatedWhileTheWorldEndsAreTornDownToo) {
  journal.clear();
  {
    qf::World world;
    // Three hosts make sure that the teardown copes with its object list growing more than once
    // while it runs.
    for (int i = 0; i < 3; ++i) world.CreateObject("Host")->AddComponent<ProbeSpawnOnDestroy>();
  }
  // One spawned object per host, and each must get its own OnDestroy: objects born during the
  // teardown are not simply dropped.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "spawned.OnDestroy"), 3);
  EXPECT_FALSE(qf::World::Exists());
}

}  // namespace
