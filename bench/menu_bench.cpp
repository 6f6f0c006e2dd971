// One headless frame of the menu scene as shipped: the frame loop (the garage's coin label, the
// highlight of the next level, panel tweens), the layout the renderer draws and the pointer's
// search for the widget under a touch.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "frontend/tween_position.h"

namespace {

namespace ui = qf::ui;

constexpr double kFrame = 1.0 / 60;
constexpr qf::Vec2 kTouch{960, 300};  // the main menu's play button on the 1920x1080 canvas

class MenuScene {
 public:
  MenuScene() : previousRoot_(qf::Assets::Root()) {
    qf::Log::SetEcho(false);
    qf::Prefs::Open("");
    qf::Assets::SetRoot(std::string(QF_SOURCE_DIR) + "/assets");
    ok = world.scenes.LoadNow("MainMenu");
    world.Advance(1.0, kFrame);  // every panel's start done, the opening slide over
  }
  ~MenuScene() {
    qf::Assets::SetRoot(previousRoot_);
    qf::Prefs::Close();
  }
  // Every panel and pop-up open at once, the loading screen aside (it would leave the scene).
  void OpenEverything() {
    qf::GameObject* canvas = qf::GameObject::Find("Canvas");
    if (!canvas) return void(ok = false);
    for (qf::GameObject* panel : canvas->children())
      if (panel->name != "Loading") panel->SetActive(true);
    world.Advance(1.0, kFrame);
  }
  void Frame() {
    world.Frame(kFrame);
    auto placements = ui::LayoutScreen();
    benchmark::DoNotOptimize(placements.data());
    ui::PointerHit hit = ui::Pointer::HitTest(kTouch);
    benchmark::DoNotOptimize(hit);
  }

  qf::World world;
  bool ok = false;

 private:
  std::string previousRoot_;
};

void BM_MenuFrameMainMenu(benchmark::State& state) {
  MenuScene scene;
  if (!scene.ok) return state.SkipWithError("the menu scene did not load");
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_MenuFrameMainMenu);

// The main menu's content kept sliding (a slide lasts 24 frames; a new one every 30), over every
// other panel and pop-up of the scene open.
void BM_MenuFrameAllPanelsSliding(benchmark::State& state) {
  MenuScene scene;
  scene.OpenEverything();
  qf::GameObject* content = qf::GameObject::Find("Canvas/MainMenuPanel/Content");
  auto* slide = content ? content->GetComponent<TweenPosition>() : nullptr;
  if (!scene.ok || !slide) return state.SkipWithError("the menu scene is not as expected");
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) slide->MoveUI();
    scene.Frame();
  }
}
BENCHMARK(BM_MenuFrameAllPanelsSliding);

}  // namespace
