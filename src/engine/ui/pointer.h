#pragma once
// The pointer (mouse or touch) as the widgets see it.
//
// A pointer event at a screen point reaches the top-most active graphic with `raycastTarget`
// on whose rectangle holds the point (drawn last = on top: later siblings and children over
// parents, later canvases over earlier ones), and goes to the nearest active widget (Button,
// Slider, InputField, Joystick) on that object or above it. Nothing below the top-most target
// sees the event, whether the widget that takes it is interactable or not.
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"

namespace qf::ui {

// Where an event went: the top-most raycast target under the point, and the widget that took
// the event (for a release, the widget that took the press). Either may be null.
struct PointerHit {
  GameObject* target = nullptr;
  Selectable* widget = nullptr;

  // What received the event: the widget's object, else the target that swallowed it.
  GameObject* receiver() const { return widget ? widget->gameObject() : target; }
};

namespace Pointer {

PointerHit HitTest(Vec2 screenPoint);  // lays out and looks, sends nothing
PointerHit Down(Vec2 screenPoint);
PointerHit Up(Vec2 screenPoint);
// The held pointer moved: the widget that took the press gets the drag, wherever the point is.
// Answers that widget, null when no press is held.
Selectable* Drag(Vec2 screenPoint);
PointerHit Click(Vec2 screenPoint);  // Down then Up at the point; answers the press
// A click at the centre of the object's rectangle, through the same rules: a panel over the
// object takes it instead. Nothing when the object is not on a canvas.
PointerHit ClickObject(GameObject* object);

}  // namespace Pointer

}  // namespace qf::ui
