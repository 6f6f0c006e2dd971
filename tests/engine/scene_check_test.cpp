// Scene checks: each kind of need a component declares, met or not, as the warning a load logs,
// and the loads that log them.
#include "engine/core/scene_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

// With no fields given the part still carries an empty "fields" object, so a bare part has the
// same shape as a filled one.
json Part(const std::string& type, json fields = json::object()) { return {{"type", type}, {"fields", fields}}; }
json Node(const std::string& id, json components, json children = json::array()) {
  return {{"id", id}, {"name", id}, {"components", components}, {"children", children}};
}
// Names one component of the object with that id. A place that takes a list gets these in braces,
// so {Ref("on", "Button")} is a list of one.
json Ref(const std::string& id, const std::string& component) { return {{"ref", id}, {"component", component}}; }
// One entry of a button's onClick. A null arg stands for no argument and leaves the "arg" key out
// altogether, so an explicit null cannot be passed through here.
json Call(const std::string& target, const std::string& component, const std::string& op, json arg = nullptr) {
  json call{{"target", {{"ref", target}}}, {"component", component}, {"op", op}};
  if (!arg.is_null()) call["arg"] = arg;
  return call;
}
// A button with its RectTransform and Image beside it, so the object adds no warning of its own
// and what a case reports comes from its clicks or from another object.
json Clickable(const std::string& id, json clicks = json::array()) {
  return Node(id, {Part("RectTransform"), Part("Image"), Part("Button", {{"onClick", clicks}})});
}

class SceneCheckTest : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so it is emptied here; lines left by an earlier test
  // would otherwise turn up in Warnings().
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    std::filesystem::create_directories(assets.path() / "animators");
    // The wired state case looks states up in this controller: it has to hold "Punch" and to lack
    // "Moonwalk".
    std::filesystem::copy_file(qf::test::SourceDir() + "/assets/animators/fighter.json",
                               assets.path() / "animators/fighter.json");
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // Asks the check directly, without a load: the objects are built but never adopted by the world,
  // and the lines come back as the result, not through the log. "check" takes the place a file's
  // path has in a real load.
  Lines Check(json objects) {
    qf::BuiltObjects built = qf::BuildObjects({{"objects", objects}}, "check");
    EXPECT_TRUE(built.ok()) << built.error;
    return qf::UnmetNeeds(built, "check");
  }
  // Reads everything logged since the last Clear, in order, so a test that wants the lines of one
  // step clears the log before it.
  Lines Warnings() {
    Lines lines;
    for (auto& line : qf::Log::Lines())
      if (line.level == qf::LogLevel::Warning) lines.push_back(line.text);
    return lines;
  }

  // Declared before the world, so the folder is made first and is destroyed after the world that
  // loads from it.
  qf::test::AssetFolder assets;
  qf::World world;
};

// The whole list is compared for each case, so a surplus warning fails just as a missing one does.
TEST_F(SceneCheckTest, EachUnmetNeedIsOneLineNamingTheObjectComponentAndField) {
  const json fighter = Node("Fighter", {Part("Animator", {{"controller", "fighter"}})});
  struct Case {
    const char* need;
    json objects;
    Lines expected;
  };
  // Positions and calls count from 0. soundButton lists one button, so position 1 is missing,
  // while musicButton lists two and passes. In the Animator case call 0 plays "Punch", which
  // exists, so only call 1 is reported; where the target has no SoundManager the sole call is call
  // 0. The slider's fillRect points at its own object, which is enough to count as wired.
  const Case cases[] = {
      {"met: a key beside its button", json::array({Node("Key", {Part("RectTransform"), Part("Image"), Part("Button"),
                                                                Part("KeyShortcut", {{"key", "j"}})})}),
       {}},
      {"a component beside it", json::array({Node("Key", {Part("KeyShortcut", {{"key", "j"}})})}),
       {"check: object 'Key': component 'KeyShortcut': needs a Button on its object (the key presses it)"}},
      {"a reference to wire", json::array({Node("Field", {Part("RectTransform"), Part("InputField")})}),
       {"check: object 'Field': component 'InputField', field 'textComponent': not wired"}},
      {"a list whose positions mean something",
       json::array({Node("Settings", {Part("Setting", {{"soundButton", {Ref("on", "Button")}},
                                                       {"musicButton", {Ref("on", "Button"), Ref("on", "Button")}},
                                                       {"sensitivitySlider", Ref("slider", "Slider")}})}),
                    Clickable("on"),
                    Node("slider", {Part("RectTransform"), Part("Slider", {{"fillRect", {{"ref", "slider"}}}})})}),
       {"check: object 'Settings': component 'Setting', field 'soundButton': position 1 (the button shown while off) "
        "missing"}},
      {"a sprite that must exist", json::array({Node("Badge", {Part("Image", {{"sprite", "no_such_picture"}})})}),
       {"check: object 'Badge': component 'Image', field 'sprite': no picture textures/no_such_picture.png"}},
      {"a wired state the animator must have",
       json::array({fighter, Clickable("Button", {Call("Fighter", "Animator", "Play", "Punch"),
                                                  Call("Fighter", "Animator", "Play", "Moonwalk")})}),
       {"check: object 'Button': component 'Button', field 'onClick': call 1 (Animator.Play on 'Fighter'): "
        "controller 'fighter' has no state 'Moonwalk'"}},
      {"a wired call to a component the target lacks",
       json::array({fighter, Clickable("Button", {Call("Fighter", "SoundManager", "PlayButtonSound")})}),
       {"check: object 'Button': component 'Button', field 'onClick': call 0 (SoundManager.PlayButtonSound on "
        "'Fighter'): the target has no SoundManager"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.objects), c.expected) << c.need;
}

TEST_F(SceneCheckTest, LoadingASceneOrAResourceWarnsOfItsUnmetNeedsAndStillLoads) {
  const json lonelyKey = Node("Key", {Part("KeyShortcut", {{"key", "j"}})});
  // The part of the line that is the same however the object is loaded; each expectation puts the
  // path of the file it came from in front.
  const std::string need = "object 'Key': component 'KeyShortcut': needs a Button on its object (the key presses it)";
  assets.SetBuildList({"Checked"});
  assets.WriteScene("Checked", {{"objects", {lonelyKey}}});
  assets.WriteResource("CheckedPrefab", {{"objects", {lonelyKey}}});

  ASSERT_TRUE(world.scenes.LoadNow("Checked"));
  EXPECT_EQ(Warnings(), Lines{assets.ScenePath("Checked") + ": " + need});
  // An unmet need is a warning and no refusal: the object is in the world all the same.
  EXPECT_NE(qf::GameObject::Find("Key"), nullptr);

  qf::Log::Clear();
  ASSERT_TRUE(world.scenes.LoadNow("Checked"));
  EXPECT_EQ(Warnings(), Lines{}) << "once for each text of the file, when it is first parsed";

  // New text makes the file parse again. "Other" has no components and so no needs, which keeps
  // the expected list at one line.
  assets.WriteScene("Checked", {{"objects", {lonelyKey, Node("Other", json::array())}}});
  auto load = world.scenes.LoadSceneAsync("Checked");
  // The limit of six frames makes a load that never finishes fail the test instead of hanging it.
  for (int frame = 0; frame < 6 && !load->isDone; ++frame) world.Frame(1.0 / 60);
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(Warnings(), Lines{assets.ScenePath("Checked") + ": " + need}) << "a background load of the changed file";

  qf::Log::Clear();
  // Both calls must give an object, yet only the first reads the file, so the log holds one line
  // for the two.
  EXPECT_NE(qf::Resources::Instantiate("CheckedPrefab"), nullptr);
  EXPECT_NE(qf::Resources::Instantiate("CheckedPrefab"), nullptr);
  EXPECT_EQ(Warnings(), Lines{qf::Assets::Path("resources/CheckedPrefab.json") + ": " + need})
      << "once a run, when the resource is first read";
}

}  // namespace
