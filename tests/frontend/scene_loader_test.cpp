// The loading screen: the progress it shows, when it lets the next scene take over, and loads
// that cannot finish.
#include "frontend/scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frontend/menu_scene_session.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60;

TEST(SceneLoaderProgress, ShowsTheRawProgressOverTheHoldPointAsAWholePercent) {
  struct Case {
    float raw;
    int percent;
    float bar;
  };
  const Case cases[] = {
      {0.0f, 0, 0.0f},      {0.3f, 33, 1.0f / 3},  {0.45f, 50, 0.5f}, {0.6f, 66, 2.0f / 3},  // cut, not rounded
      {0.89f, 98, 0.989f},  {0.9f, 100, 1.0f},     {1.0f, 100, 1.0f},  // past the hold point: clamped
  };
  qf::World world;
  qf::GameObject* screen = world.CreateObject("Loading");
  auto* loader = screen->AddComponent<SceneLoader>();
  loader->loadingBar = world.CreateObject("Bar", screen)->AddComponent<qf::ui::Slider>();
  loader->loadingText = world.CreateObject("Text", screen)->AddComponent<qf::ui::Text>();
  for (const Case& c : cases) {
    loader->ShowProgress(c.raw);
    EXPECT_EQ(loader->loadingText->text, "Loading Progress: " + std::to_string(c.percent) + "%") << c.raw;
    EXPECT_NEAR(loader->loadingBar->value, c.bar, 1e-3) << c.raw;
  }
}

// Notes, late in each frame (after the routines, before the scene switch at the frame's end),
// what the loading screen shows, and checks that the load may activate only once it is ready.
class LoadWatcher : public qf::Component {
 public:
  qf::Ref<SceneLoader> loader;
  std::vector<std::string>* shown = nullptr;
  void LateUpdate() override {
    if (!loader) return;
    shown->push_back(loader->loadingText->text);
    const qf::AsyncOperation* op = loader->operation();
    if (op && op->allowSceneActivation) {
      EXPECT_GE(op->progress, SceneLoader::kReadyProgress) << "at " << shown->back();
    }
  }
};

}  // namespace

QF_REGISTER_TYPE(LoadWatcher) {}

namespace {

// Two scenes: "Menu", holding the loading screen (inactive, as in the menu scene), and the
// scene it loads.
class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    assets.SetBuildList({"Menu", "Next"});
    assets.WriteScene("Next", json::parse(R"({"objects": [{"name": "Arena"}]})"));
  }

  void WriteMenu(const std::string& target) {
    assets.WriteScene("Menu", json{{"objects", json::array({{
        {"id", "loading"}, {"name", "Loading"}, {"active", false},
        {"components", json::array({{
            {"type", "SceneLoader"},
            {"fields", {{"scene", target}, {"loadingBar", {{"ref", "bar"}}}, {"loadingText", {{"ref", "text"}}}}}}})},
        {"children", json::array({
            {{"id", "bar"}, {"name", "Bar"}, {"components", json::array({{{"type", "Slider"}}})}},
            {{"id", "text"}, {"name", "Text"}, {"components", json::array({{{"type", "Text"}}})}}})}}})}});
    ASSERT_TRUE(world.scenes.LoadNow("Menu"));
    screen = world.objects().front().get();  // the scene's only root; inactive, so Find skips it
    ASSERT_EQ(screen->name, "Loading");
    auto* watcher = world.CreateObject("Watcher")->AddComponent<LoadWatcher>();
    watcher->loader = screen->GetComponent<SceneLoader>();
    watcher->shown = &shown;
  }

  // Activates the screen, then runs frames until the scene changes or `limit` frames.
  void RunLoad(int limit = 20) {
    screen->SetActive(true);
    for (int frame = 0; frame < limit && world.scenes.activeSceneName() == "Menu"; ++frame) world.Frame(kFrame);
  }

  qf::test::AssetFolder assets;
  qf::World world;
  qf::GameObject* screen = nullptr;
  std::vector<std::string> shown;
};

TEST_F(SceneLoaderTest, ShowsEachStageAndLetsTheSceneTakeOverOnlyAtTheEnd) {
  WriteMenu("Next");
  RunLoad();
  EXPECT_EQ(world.scenes.activeSceneName(), "Next");
  EXPECT_NE(qf::GameObject::Find("Arena"), nullptr);
  // The screen waits one frame, then shows each stage of the load; 100 stays a whole frame before
  // the scene takes over, so that frame is drawn.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "Loading Progress: 0%", "Loading Progress: 33%",
                                             "Loading Progress: 66%", "Loading Progress: 100%",
                                             "Loading Progress: 100%"}));
  std::vector<std::string> lines;
  for (const qf::LogLine& line : qf::Log::Lines()) lines.push_back(line.text);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0"), 1) << "the bar's first value is logged once";
}

TEST_F(SceneLoaderTest, ALoadThatCannotFinishLeavesTheScreenWhereItIs) {
  struct Case {
    const char* why;
    const char* target;
    bool badFile;
  };
  const Case cases[] = {
      {"not in the build", "Elsewhere", false},
      {"not valid JSON", "Next", true},
  };
  for (const Case& c : cases) {
    if (c.badFile) assets.WriteSceneText("Next", "{\"objects\": [");
    WriteMenu(c.target);
    shown.clear();
    RunLoad();
    EXPECT_EQ(world.scenes.activeSceneName(), "Menu") << c.why;
    EXPECT_FALSE(world.scenes.loading()) << c.why << ": nothing left pending";
    EXPECT_EQ(world.routines.running(), 0u) << c.why << ": the screen stops following the load";
    EXPECT_TRUE(screen->activeSelf()) << c.why;
  }
}

}  // namespace

// ---- The loading screen as the menu scene builds and wires it -----------------------------------

namespace {

class LoadingScreenSceneTest : public qf::test::MenuSceneSession {};

TEST_F(LoadingScreenSceneTest, APlayerSeesOneHundredPercentBeforeTheLevelTakesOver) {
  Run("call Canvas/LevelSelectionPanel SetActive true");
  Run("frames 1");
  Run("click Canvas/LevelSelectionPanel/Levels/Level1");
  // What each drawn frame shows: the frame is drawn after the scene switch at its end.
  std::vector<std::string> drawn;
  for (int frame = 0; frame < 600 && Run("scene") == "MainMenu"; ++frame) {
    if (Active("Canvas/Loading")) drawn.push_back(Run("get Canvas/Loading/LoadingText Text.text"));
    Run("frames 1");
  }
  EXPECT_EQ(Run("scene"), "Gameplay");
  ASSERT_FALSE(drawn.empty()) << "the loading screen was never shown";
  EXPECT_EQ(drawn.back(), "Loading Progress: 100%");
}

}  // namespace
