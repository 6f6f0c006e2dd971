// The UI's per-event cost: laying out a screen of 300 widgets and finding the one under the
// pointer, as every press and every drawn frame does.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace {

namespace ui = qf::ui;

// A 1080x1920 design on a 540x960 screen: 20 panels in a 4x5 grid, each with 7 buttons that
// carry a label, so 20 + 140 + 140 = 300 widgets.
class Screen {
 public:
  Screen() {
    ui::SetScreenSize({540, 960});
    qf::GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<ui::Canvas>()->referenceResolution = {1080, 1920};
    for (int p = 0; p < 20; ++p) {
      qf::GameObject* panel = world.CreateObject("Panel", root);
      auto* rect = panel->AddComponent<ui::RectTransform>();
      rect->anchorMin = rect->anchorMax = qf::Vec2(0, 0);
      rect->pivot = qf::Vec2(0, 0);
      rect->sizeDelta = {270, 384};
      rect->anchoredPosition = {270.0f * float(p % 4), 384.0f * float(p / 4)};
      panel->AddComponent<ui::Image>();
      for (int b = 0; b < 7; ++b) {
        qf::GameObject* button = world.CreateObject("Button", panel);
        auto* r = button->AddComponent<ui::RectTransform>();
        r->anchorMin = {0, 1.0f - float(b + 1) / 7};
        r->anchorMax = {1, 1.0f - float(b) / 7};
        r->sizeDelta = {-20, -10};
        button->AddComponent<ui::Image>();
        button->AddComponent<ui::Button>();
        qf::GameObject* label = world.CreateObject("Label", button);
        auto* l = label->AddComponent<ui::RectTransform>();
        l->anchorMin = {0, 0};
        l->anchorMax = {1, 1};
        l->sizeDelta = {0, 0};
        label->AddComponent<ui::Text>()->text = "Level";
      }
    }
  }
  ~Screen() { ui::SetScreenSize({0, 0}); }

  qf::World world;
};

// The first panel's bottom button: drawn early, so the search from the top passes nearly all.
constexpr qf::Vec2 kDeepPoint{60, 10};

void BM_UiLayoutAndHitTest(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    ui::PointerHit hit = ui::Pointer::HitTest(kDeepPoint);
    benchmark::DoNotOptimize(hit);
  }
  if (!ui::Pointer::HitTest(kDeepPoint).widget) state.SkipWithError("the point hit no button");
}
BENCHMARK(BM_UiLayoutAndHitTest);

void BM_UiLayoutOnly(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    auto placements = ui::LayoutScreen();
    benchmark::DoNotOptimize(placements.data());
  }
}
BENCHMARK(BM_UiLayoutOnly);

}  // namespace
