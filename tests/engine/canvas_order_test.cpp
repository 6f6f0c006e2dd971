// Canvases stack by their sorting order before their world order: an overlay created early (a
// persistent house ad) stays above the screens of the scenes loaded after it.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace qf {
namespace {

// A full-screen canvas whose one panel takes touches everywhere.
GameObject* Screen(World& world, const std::string& name, int sortingOrder) {
  GameObject* root = world.CreateObject(name);
  root->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
  root->AddComponent<ui::RectTransform>();
  GameObject* panel = world.CreateObject(name + "Panel", root);
  auto* rect = panel->AddComponent<ui::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  panel->AddComponent<ui::Image>();
  return panel;
}

TEST(CanvasOrderTest, SortingOrderStacksCanvasesBeforeWorldOrder) {
  struct Case {
    int firstOrder, secondOrder;
    std::string onTop;
  };
  const Case cases[] = {{0, 0, "SecondPanel"}, {100, 0, "FirstPanel"}, {0, -1, "FirstPanel"}, {1, 2, "SecondPanel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstOrder) + " then " + std::to_string(c.secondOrder));
    World world;
    Screen(world, "First", c.firstOrder);
    Screen(world, "Second", c.secondOrder);
    EXPECT_EQ(ui::Pointer::Click({400, 300}).target->name, c.onTop);
    EXPECT_EQ(ui::LayoutScreen().back().object->name, c.onTop) << "drawn last";
  }
}

}  // namespace
}  // namespace qf
