/*
 * Turns pointer events at a screen point into calls on the widgets. Down stores the widget it hits
 * in the one shared `pressed` slot, Drag and Up read it from there, and Up empties it, so a single
 * press is held at a time. Click and ClickObject go through the same Down and Up.
 */
#include "engine/ui/pointer.h"

#include "engine/ui/layout.h"

namespace qf::ui {
namespace {

Ref<Selectable> pressed;  // the widget that took the current press

bool TakesTouches(const GameObject& object) {
  for (auto& c : object.components())
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) return true;
  return false;
}

Selectable* WidgetFor(GameObject* object) {
  for (; object; object = object->parent())
    for (auto& c : object->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace

namespace Pointer {

PointerHit HitTest(Vec2 screenPoint) {
  auto placements = LayoutScreen();
  // Walks back from what is drawn last, so the first match is the top-most; an object without a
  // raycast target lets the point through.
  for (auto it = placements.rbegin(); it != placements.rend(); ++it)
    if (it->Contains(screenPoint) && TakesTouches(*it->object)) return {it->object, WidgetFor(it->object)};
  return {};
}

PointerHit Down(Vec2 screenPoint) {
  PointerHit hit = HitTest(screenPoint);
  // A press anywhere but on the focused field ends its edit.
  if (InputField* field = Keyboard::focused(); field && field != hit.widget) Keyboard::Focus(nullptr);
  pressed = hit.widget;
  if (hit.widget) hit.widget->OnPointerDown(screenPoint);
  return hit;
}

PointerHit Up(Vec2 screenPoint) {
  PointerHit under = HitTest(screenPoint);
  Selectable* widget = pressed.get();
  // Emptied before the callbacks, so a press started by a handler is not wiped out here.
  pressed = nullptr;
  if (widget) {
    widget->OnPointerUp();
    // A release elsewhere still ends the press but is no click.
    if (under.widget == widget) widget->OnPointerClick();
  }
  return {under.target, widget};
}

Selectable* Drag(Vec2 screenPoint) {
  Selectable* widget = pressed.get();
  if (widget) widget->OnPointerDrag(screenPoint);
  return widget;
}

PointerHit Click(Vec2 screenPoint) {
  PointerHit hit = Down(screenPoint);
  Up(screenPoint);
  return hit;
}

PointerHit ClickObject(GameObject* object) {
  auto placed = object ? Place(*object) : std::nullopt;
  if (!placed) return {};
  return Click(placed->ToScreen(placed->rect.center()));
}

}  // namespace Pointer
}  // namespace qf::ui
