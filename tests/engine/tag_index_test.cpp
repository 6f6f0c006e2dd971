// Searches by tag, which read the world's index of objects by tag: after every way an object
// gains or loses a tag they answer what a scan of the whole world answers, in the same order.
#include <gtest/gtest.h>

#include <functional>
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
using Objects = std::vector<GameObject*>;

// No object in these tests is given the tag Nobody, so that entry checks the empty answer: an
// empty list from one search and null from the other.
const char* const kTags[] = {"Enemy", "Player", "UI", "Untagged", "Nobody"};

// What a search by tag answered before the index: every object of the world, in order.
Objects Scan(std::string_view tag) {
  Objects found;
  // Results come in the order of the world's own list, which the searches must reproduce. Both
  // conditions matter: an object counts only if its parents are active too, and one marked
  // destroyed may still stand in this list.
  for (auto& o : qf::World::Current().objects())
    if (o->activeInHierarchy() && !o->destroyed() && o->tag == tag) found.push_back(o.get());
  return found;
}

// Whether every search answers as the scan does now.
bool SearchesMatchScan() {
  for (const char* tag : kTags) {
    Objects scan = Scan(tag);
    // Comparing the vectors compares pointers position by position, so the right objects in the
    // wrong order fail as well.
    if (GameObject::FindGameObjectsWithTag(tag) != scan) return false;
    if (GameObject::FindWithTag(tag) != (scan.empty() ? nullptr : scan.front())) return false;
  }
  return true;
}

// From its OnDestroy: gives `target` the tag `retag`, then searches (as a death script untags
// its enemy and a manager counts the rest), while objects are half torn down.
class ProbeTagOnDestroy : public qf::Component {
 public:
  // The probe on E leaves this unset and so only searches; OnDestroy tests it before use.
  qf::Ref<GameObject> target;
  std::string retag;
  // Static, so the counts outlive the probes, which are gone by the time the test reads them.
  // SetUp resets them because all the tests in the process share them.
  static inline int searches = 0, mismatches = 0;
  void OnDestroy() override {
    // The tag changes before the search, so the index is asked about a change made in the middle
    // of a teardown.
    if (target && !retag.empty()) target->tag = retag;
    ++searches;
    // Counted here and judged by the test after the frame, where the failure can be reported along
    // with the number of searches.
    if (!SearchesMatchScan()) ++mismatches;
  }
};
// Registered so that a scene file can name the component by type and fill both fields.
QF_REGISTER_TYPE(ProbeTagOnDestroy) {
  type.field("target", &ProbeTagOnDestroy::target);
  type.field("retag", &ProbeTagOnDestroy::retag);
}

// Each test loads scene One from a fresh asset folder. The table's cases then change the world
// through Find and the objects themselves.
class TagSearchTest : public ::testing::Test {
 public:
  void SetUp() override {
    qf::Log::SetEcho(false);
    ProbeTagOnDestroy::searches = ProbeTagOnDestroy::mismatches = 0;
    assets.SetBuildList({"One", "Two"});
    // As loaded, a search for Enemy must find A, Keeper, E and F. B is switched off and G1 sits
    // under the inactive Group, so both hold the tag unseen. D's probe targets the id "a", which
    // belongs to F and not to the object named A.
    assets.WriteScene("One", {{"objects",
                               {{{"name", "A"}, {"tag", "Enemy"}},
                                {{"name", "B"}, {"tag", "Enemy"}, {"active", false}},
                                {{"name", "C"}},
                                {{"name", "Group"}, {"active", false},
                                 {"children", {{{"name", "G1"}, {"tag", "Enemy"}}, {{"name", "G2"}, {"tag", "Player"}}}}},
                                {{"name", "P"}, {"tag", "Player"}},
                                {{"name", "Keeper"}, {"tag", "Enemy"}, {"children", {{{"name", "K1"}, {"tag", "UI"}}}}},
                                {{"name", "D"}, {"tag", "UI"},
                                 {"components", {{{"type", "ProbeTagOnDestroy"}, {"fields", {{"target", "a"}, {"retag", "Player"}}}}}}},
                                {{"name", "E"}, {"tag", "Enemy"}, {"id", "e"},
                                 {"components", {{{"type", "ProbeTagOnDestroy"}}}}},
                                {{"name", "F"}, {"id", "a"}, {"tag", "Enemy"}}}}});
    assets.WriteScene("Two", {{"objects", {{{"name", "T"}, {"tag", "Enemy"}}, {{"name", "U"}, {"tag", "UI"}}}}});
    assets.WriteResource("Squad", {{"objects", {{{"name", "Squad"}, {"tag", "Enemy"},
                                                 {"children", {{{"name", "S1"}, {"tag", "Player"}}, {{"name", "S2"}, {"tag", "Enemy"}}}}}}}});
    ASSERT_TRUE(world.scenes.LoadNow("One"));
    // Keeper and its child K1 are to outlive the change to scene Two, so the unload cases mix
    // survivors of the old scene with T and U.
    qf::DontDestroyOnLoad(Find("Keeper"));
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // Walks the whole list so that inactive objects such as B and Group/G2 are found too. The path
  // is the full one, parents included; a path that fits nothing records a failure and gives null.
  GameObject* Find(const std::string& path) {
    for (auto& o : world.objects())
      if (o->Path() == path) return o.get();
    ADD_FAILURE() << "no object " << path;
    return nullptr;
  }
  void Frame() { world.Frame(1.0 / 60); }

  // Declared before the world and therefore destroyed after it: the folder is still there while
  // the world is torn down.
  qf::test::AssetFolder assets;
  qf::World world;
};

struct TagCase {
  const char* name;
  // Gets the fixture itself, so a case can reach the world, find objects and run frames of its
  // own.
  std::function<void(TagSearchTest&)> act;
};
// GoogleTest calls this to print the parameter by its name.
void PrintTo(const TagCase& c, std::ostream* out) { *out << c.name; }

class TagSearchTable : public TagSearchTest, public ::testing::WithParamInterface<TagCase> {};

// The index lists each object by world order: one retagged to a tag answers in its place, not last.
TEST_P(TagSearchTable, AnswersAsAScanOfTheWorld) {
  // Checked before the change, so that a later mismatch can be blamed on the case and not on
  // loading.
  ASSERT_TRUE(SearchesMatchScan()) << "as loaded";
  GetParam().act(*this);
  // No frame has run since the change unless the case ran one, so the searches must already answer
  // correctly while destroys are still pending.
  EXPECT_TRUE(SearchesMatchScan()) << "right after";
  Frame();
  EXPECT_TRUE(SearchesMatchScan()) << "after the frame";
  // Many cases destroy no probe, so zero searches is no failure; the count appears only in the
  // message.
  EXPECT_EQ(ProbeTagOnDestroy::mismatches, 0) << "searched from OnDestroy " << ProbeTagOnDestroy::searches << " times";
  // Once a frame has ended, a list holds the active objects holding its tag and no other.
  for (const char* tag : kTags) {
    Objects holders;
    // Unlike Scan this does not ask about destroyed(): after the frame, a destroyed object must be
    // out of both the world and the list.
    for (auto& o : world.objects())
      if (o->activeInHierarchy() && o->tag == tag) holders.push_back(o.get());
    EXPECT_EQ(world.tags().Listed(tag), holders) << tag;
  }
}

// Writes the tag through the reflected field's operations, not through the member's own
// assignment, so the index must notice this route as well.
void SetTagByPath(GameObject* object, const std::string& tag) {
  qf::PathNode node = qf::StepInto(object, "tag");
  qf::detail::NoRefs none;
  node.ops->set(node.value, json(tag), none);
}

INSTANTIATE_TEST_SUITE_P(
    WaysToGainOrLoseATag, TagSearchTable,
    ::testing::Values(
        TagCase{"Created", [](TagSearchTest& t) {
                  t.world.CreateObject("New")->tag = "Enemy";
                  // Group is inactive, so Under holds the tag but must not be found.
                  t.world.CreateObject("Under", t.Find("Group"))->tag = "Enemy";
                  t.world.CreateObject("UnderP", t.Find("P"))->tag = "Player";
                }},
        TagCase{"Instantiated", [](TagSearchTest&) { ASSERT_NE(qf::Resources::Instantiate("Squad"), nullptr); }},
        TagCase{"TagSet", [](TagSearchTest& t) {
                  // C stands between A and E in the scene, so it must be answered between them and
                  // not after F.
                  t.Find("C")->tag = "Enemy";
                  t.Find("A")->tag = "Player";
                  t.Find("Group/G2")->tag = "Enemy";
                }},
        TagCase{"TagSetByFieldPath", [](TagSearchTest& t) {
                  SetTagByPath(t.Find("C"), "Player");
                  SetTagByPath(t.Find("A"), "UI");
                }},
        TagCase{"TagSetAwayAndBack", [](TagSearchTest& t) {
                  // Ends where it began after leaving and joining twice; A must be listed once, in
                  // its old place.
                  GameObject* a = t.Find("A");
                  a->tag = "Player";
                  a->tag = "Enemy";
                  a->tag = "Player";
                  a->tag = "Enemy";
                }},
        TagCase{"TagSetAwayThenBackAfterAFrame", [](TagSearchTest& t) {
                  t.Find("A")->tag = "UI";
                  t.Frame();
                  t.Find("A")->tag = "Enemy";
                }},
        TagCase{"Deactivated", [](TagSearchTest& t) {
                  t.Find("A")->SetActive(false);
                  // Hides K1 as well, though K1's own active flag does not change.
                  t.Find("Keeper")->SetActive(false);
                }},
        TagCase{"Activated", [](TagSearchTest& t) {
                  t.Find("Group")->SetActive(true);
                  t.Find("B")->SetActive(true);
                }},
        TagCase{"RetaggedWhileHiddenThenShown", [](TagSearchTest& t) {
                  // Retagged out of sight: once Group is shown, G2 must answer to Enemy and no
                  // longer to Player.
                  t.Find("Group/G2")->tag = "Enemy";
                  t.Find("A")->SetActive(false);
                  t.Find("A")->tag = "UI";
                  t.Find("Group")->SetActive(true);
                  t.Find("A")->SetActive(true);
                }},
        TagCase{"HiddenAndShownAgain", [](TagSearchTest& t) {
                  // Off and on with no frame between; A below does the same with a frame between.
                  t.Find("Keeper")->SetActive(false);
                  t.Find("Keeper")->SetActive(true);
                  t.Find("A")->SetActive(false);
                  t.Frame();
                  t.Find("A")->SetActive(true);
                }},
        TagCase{"Destroyed", [](TagSearchTest& t) {
                  qf::Destroy(t.Find("A"));
                  qf::Destroy(t.Find("Keeper"));
                }},
        TagCase{"DestroyedThenRetagged", [](TagSearchTest& t) {
                  GameObject* b = t.Find("B");
                  qf::Destroy(b);
                  // A destroyed object that gains a tag must not turn up under it.
                  b->tag = "Player";
                }},
        TagCase{"DestroyedMidSearch", [](TagSearchTest&) {
                  // The loop walks the returned copy of the answer while each pass destroys one
                  // object and searches again, which must already leave it out.
                  for (GameObject* enemy : GameObject::FindGameObjectsWithTag("Enemy")) {
                    qf::Destroy(enemy);
                    ASSERT_TRUE(SearchesMatchScan());
                  }
                }},
        TagCase{"RetaggedFromOnDestroy", [](TagSearchTest& t) {
                  // D's probe turns F from Enemy into Player as it dies, while E's probe only
                  // searches.
                  qf::Destroy(t.Find("D"));
                  qf::Destroy(t.Find("E"));
                }},
        TagCase{"SceneUnloaded", [](TagSearchTest& t) { ASSERT_TRUE(t.world.scenes.LoadNow("Two")); }},
        TagCase{"SceneUnloadedAtTheEndOfAFrame", [](TagSearchTest& t) {
                  // C joins Enemy just before its scene goes, so its new entry has to go with it
                  // when the frame ends.
                  t.Find("C")->tag = "Enemy";
                  ASSERT_TRUE(t.world.scenes.LoadScene("Two"));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
