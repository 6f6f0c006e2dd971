#pragma once
// Layout: where every widget of the screen is, in drawing order. The renderer draws the
// placements front to back of this list; the pointer searches it from the end.
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace qf::ui {

// One object of a canvas as laid out on the screen.
struct Placement {
  GameObject* object = nullptr;
  Rect rect;           // in the object's own space (a RectTransform's pivot at the origin)
  glm::mat4 toScreen{1.0f};  // from that space to screen pixels

  Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * glm::vec4(local, 0.0f, 1.0f)); }
  Rect screenRect() const;                // the bounding box on screen
  bool Contains(Vec2 screenPoint) const;  // within the rectangle, rotation and scale included
};

// Every active object of every enabled canvas, in drawing order: canvases by sorting order,
// then in world order, each tree depth first, a parent before its children, siblings in order.
// Later ones are on top.
// An object without a RectTransform covers its parent's rectangle. Layout places the widgets'
// transforms and drives sliders' fill and handle and input fields' labels.
std::vector<Placement> LayoutScreen();

// One object's placement, active or not; none when it is not under an enabled canvas.
std::optional<Placement> Place(GameObject& object);

}  // namespace qf::ui
