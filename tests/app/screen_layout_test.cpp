// Every shipped screen laid out at window shapes from 4:3 to 21:9 and portrait, headless: each
// widget a player can touch lies inside the window and clear of every other one on that screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "support/scene_session.h"

namespace qf::test {
namespace {

// Brings up each listed screen with driver commands, lays it out at several window sizes and
// checks the rectangles of the widgets a player can touch. ShippedScreens supplies the test
// parameters, and LayOut reduces the engine's placements to those under the screen's root object.
// The commands run once per screen; after that only the window size changes. Positions in the
// placement list serve as drawing order, which tells the test what lies on top of what.
struct Shape {
  float width, height;
};
const Shape kShapes[] = {{1920, 1080}, {1280, 960}, {2560, 1080}, {1080, 1920}, {900, 700}};

// A screen: the driver commands that bring it up in its scene, and the object whose widgets it
// shows (a pop-up's widgets, not those of the screen it covers).
struct Screen {
  std::string name;
  std::string scene;
  std::vector<std::string> showIt;
  std::string root;
};

const std::string kMenu = "Canvas/MainMenuPanel";
// The whole canvas is the root, because the fight shows its controls and the objective panel
// together and they must keep clear of each other.
const std::string kHud = "Canvas";

std::vector<Screen> ShippedScreens() {
  auto shows = [](std::vector<std::string> paths) {
    std::vector<std::string> lines;
    for (auto& p : paths) lines.push_back("call " + p + " SetActive true");
    lines.push_back("wait 1");  // windows grow and panels slide in
    return lines;
  };
  // The same path is switched on and used as the root, so widgets of the menu behind the panel are
  // left out of the check.
  auto menuScreen = [&](const std::string& name, const std::string& path) {
    return Screen{name, "MainMenu", shows({path}), path};
  };
  std::vector<Screen> screens = {
      {"main menu", "MainMenu", {"wait 1"}, kMenu},
      menuScreen("garage", "Canvas/VehicleSelectionPanel"),
      menuScreen("level selection", "Canvas/LevelSelectionPanel"),
      menuScreen("settings", "Canvas/SettingsPanel"),
      menuScreen("controls", "Canvas/ControlsPanel"),
      menuScreen("unlock offer", "Canvas/UnlockNextLevelPanel"),
      menuScreen("rate us", "Canvas/RateUsPopup"),
      menuScreen("congratulations", "Canvas/CongratsPopup"),
      menuScreen("no video", "Canvas/RewardedVideoNotAvailablePanel"),
      menuScreen("quit question", "Canvas/QuitPopup"),
      {"ad test bench", "AdTest", {"wait 1"}, "Canvas/BenchPanel"},
      // The fight: the HUD with the weapon button up and the objective over it.
      {"HUD", "Gameplay",
       {"call Canvas/SkipButton SetActive false", "call Canvas/MobileControls SetActive true",
        "call Canvas/HudControls SetActive true", "call Canvas/MobileControls/WeaponButton SetActive true",
        "call Canvas/ObjectivePanel SetActive true", "wait 0.1"},
       kHud},
  };
  for (const char* panel : {"PausePanel", "CompletedPanel", "FailedPanel", "HealthRefillPanel", "NoVideoPanel"})
    screens.push_back({panel, "Gameplay", shows({std::string("Canvas/") + panel}), std::string("Canvas/") + panel});
  return screens;
}

// An object counts as being under itself, and the climb ends with false once there is no parent
// left.
bool Under(const GameObject* object, const GameObject* ancestor) {
  for (; object; object = object->parent())
    if (object == ancestor) return true;
  return false;
}

std::string PathOf(const GameObject* object) {
  std::string path = object->name;
  for (object = object->parent(); object; object = object->parent()) path = object->name + "/" + path;
  return path;
}

struct Placed {
  const GameObject* object;
  std::string path;
  ui::Rect rect;
};

// What `root` shows now, in drawing order: the widgets a player can touch, and every graphic
// that takes touches (a panel drawn over a widget hides it from the pointer).
struct Layout {
  std::vector<Placed> widgets, touchTakers;
  // Entry i holds the placement index of entry i in the matching list above, so each pair must
  // grow together. A larger index means drawn later, hence on top.
  std::vector<size_t> widgetOrder, takerOrder;
};

Layout LayOut(const GameObject& root) {
  Layout out;
  std::vector<ui::Placement> placements = ui::LayoutScreen();
  for (size_t i = 0; i < placements.size(); ++i) {
    const ui::Placement& p = placements[i];
    if (!Under(p.object, &root)) continue;
    Placed placed{p.object, PathOf(p.object), p.screenRect()};
    auto* selectable = p.object->GetComponent<ui::Selectable>();
    // A widget that is not interactable is skipped here, but its graphic can still count as a
    // touch taker below.
    if (selectable && selectable->IsInteractable()) {
      out.widgets.push_back(placed);
      out.widgetOrder.push_back(i);
    }
    auto* graphic = p.object->GetComponent<ui::Graphic>();
    // An object can land in both lists, as a button with its own touchable graphic does. A plain
    // panel lands only in this one.
    if (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget) {
      out.touchTakers.push_back(placed);
      out.takerOrder.push_back(i);
    }
  }
  return out;
}

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  // Strict comparisons let neighbours share an edge: spans 0 to 100 and 100 to 200 do not overlap,
  // since 100 < 100 is false.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class ScreenLayout : public SceneSession, public ::testing::WithParamInterface<Screen> {
 protected:
  void TearDown() override {
    // The size set by the test is shared engine state and would otherwise carry over into later
    // tests.
    ui::SetScreenSize({0, 0});
    SceneSession::TearDown();
  }
};

TEST_P(ScreenLayout, WidgetsStayInTheWindowAndApart) {
  const Screen& screen = GetParam();
  Open(screen.scene);
  for (const std::string& line : screen.showIt) Run(line);
  GameObject* root = GameObject::Find(screen.root);
  ASSERT_NE(root, nullptr) << screen.root;
  for (Shape shape : kShapes) {
    SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
    // The size has to be set before LayOut, which computes the rectangles for the current window.
    ui::SetScreenSize({shape.width, shape.height});
    Layout layout = LayOut(*root);
    const std::vector<Placed>& widgets = layout.widgets;
    // Without this check a screen that failed to appear would pass, as the loops below would have
    // nothing to look at.
    ASSERT_FALSE(widgets.empty()) << screen.name << " shows nothing to touch";
    const ui::Rect window{{0, 0}, {shape.width, shape.height}};
    for (size_t i = 0; i < widgets.size(); ++i) {
      const ui::Rect& r = widgets[i].rect;
      // Half a pixel of slack absorbs rounding: in a window 1280 wide a right edge at 1280.4
      // passes and one at 1280.6 fails.
      EXPECT_TRUE(r.min.x >= window.min.x - 0.5f && r.min.y >= window.min.y - 0.5f &&
                  r.max.x <= window.max.x + 0.5f && r.max.y <= window.max.y + 0.5f)
          << widgets[i].path << " leaves the window: [" << r.min.x << ", " << r.min.y << "] - [" << r.max.x << ", "
          << r.max.y << "]";
      // Starting after i checks each pair once and never compares a widget with itself.
      for (size_t j = i + 1; j < widgets.size(); ++j)
        EXPECT_FALSE(Overlap(r, widgets[j].rect)) << widgets[i].path << " overlaps " << widgets[j].path;
      for (size_t k = 0; k < layout.touchTakers.size(); ++k) {
        const Placed& over = layout.touchTakers[k];
        // Skips whatever is drawn before the widget, its own graphic at the same index, and its
        // children. For a widget at 4 with a label at 5 and a separate panel at 9, only the panel
        // is tested.
        if (layout.takerOrder[k] <= layout.widgetOrder[i] || Under(over.object, widgets[i].object)) continue;
        EXPECT_FALSE(Overlap(r, over.rect)) << widgets[i].path << " is covered by " << over.path;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedScreens, ScreenLayout, ::testing::ValuesIn(ShippedScreens()),
                         [](const auto& info) {
                           // GoogleTest does not accept spaces in parameter names, so \"level
                           // selection\" becomes levelselection. Screen names must still differ
                           // once reduced this way.
                           std::string name;
                           for (char c : info.param.name)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
}  // namespace qf::test
