/*
 * Works out where canvas objects land on the screen, from an enabled root canvas down.
 * LayoutScreen does this for whole trees and Place for a single object along its chain of parents;
 * both use PlaceCanvas and PlaceChild, so their results follow the same rules. A parent must be
 * placed before its child, whose rectangle and matrix build on the parent's. Placing is not a pure
 * query: it also updates sliders and input labels on the way.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace qf::ui {
namespace {

// translate * rotate * scale, as Transform composes it, without the two full products.
glm::mat4 LocalMatrix(const Transform& t) {
  const Vec3 scale = t.localScale();
  glm::mat4 m = glm::mat4_cast(t.localRotation());
  // Scaling the columns of the rotation equals multiplying by a scale matrix on the right, so the
  // scale applies before the turn.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(t.localPosition(), 1.0f);
  return m;
}

Canvas* CanvasOf(const GameObject& root) {
  auto* canvas = root.GetComponent<Canvas>();
  return canvas && canvas->enabled() ? canvas : nullptr;
}

Placement PlaceCanvas(Canvas& canvas) {
  GameObject& root = *canvas.gameObject();
  Rect rect = canvas.Fit();
  return {&root, rect, LocalMatrix(root.transform)};
}

Placement PlaceChild(GameObject& child, const Placement& parent) {
  // One look at each component, by its registered type: three searches with dynamic_cast made
  // up most of the layout's time.
  static const TypeInfo* rectType = Registry::Get().Of<RectTransform>();
  static const TypeInfo* sliderType = Registry::Get().Of<Slider>();
  static const TypeInfo* fieldType = Registry::Get().Of<InputField>();
  Placement p{&child, parent.rect, {}};
  Slider* slider = nullptr;
  InputField* field = nullptr;
  for (auto& c : child.components()) {
    // Compares for the exact registered type, which makes the static_cast valid; a class derived
    // from Slider would not match.
    if (c->type() == rectType) p.rect = static_cast<RectTransform*>(c.get())->Fit(parent.rect);
    else if (c->type() == sliderType) slider = static_cast<Slider*>(c.get());
    else if (c->type() == fieldType) field = static_cast<InputField*>(c.get());
  }
  // Read after the loop, because fitting the rectangle comes first and layout places the
  // transform.
  p.toScreen = parent.toScreen * LocalMatrix(child.transform);
  // Driven parts follow their widget before its children are laid out.
  if (slider) slider->UpdateVisuals();
  if (field) field->UpdateLabel();
  return p;
}

void PlaceChildren(const Placement& parent, std::vector<Placement>& out) {
  for (GameObject* child : parent.object->children()) {
    // activeSelf is enough here: the walk starts at an active root and never enters an inactive
    // object.
    if (!child->activeSelf() || child->destroyed()) continue;
    out.push_back(PlaceChild(*child, parent));
    PlaceChildren(Placement(out.back()), out);  // a copy: `out` grows underneath
  }
}

}  // namespace

Rect Placement::screenRect() const {
  // All four corners are needed once there is rotation: a centred 100 by 100 square turned by 45
  // degrees is about 141 wide, yet its min and max corners alone would give a width of 0.
  Vec2 corners[] = {ToScreen(rect.min), ToScreen(rect.max), ToScreen({rect.min.x, rect.max.y}),
                    ToScreen({rect.max.x, rect.min.y})};
  Rect box{corners[0], corners[0]};
  for (Vec2 c : corners) {
    box.min = glm::min(box.min, c);
    box.max = glm::max(box.max, c);
  }
  return box;
}

bool Placement::Contains(Vec2 screenPoint) const {
  // A widget scaled to nothing has no inverse; its NaNs compare false, so it holds no point.
  Vec2 local(glm::inverse(toScreen) * glm::vec4(screenPoint, 0.0f, 1.0f));
  return rect.Contains(local);
}

std::vector<Placement> LayoutScreen() {
  std::vector<Canvas*> canvases;
  for (auto& object : World::Current().objects()) {
    if (object->parent() || !object->activeInHierarchy() || object->destroyed()) continue;
    if (Canvas* canvas = CanvasOf(*object)) canvases.push_back(canvas);
  }
  // Stable, so canvases with equal sortingOrder keep their world order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<Placement> out;
  for (Canvas* canvas : canvases) {
    out.push_back(PlaceCanvas(*canvas));
    PlaceChildren(Placement(out.back()), out);
  }
  return out;
}

std::optional<Placement> Place(GameObject& object) {
  std::vector<GameObject*> chain;
  GameObject* root = &object;
  // Collects from the object upwards, without the root; for a button in a panel the chain is
  // button, panel, and the reverse walk below places the panel first. For the root itself it stays
  // empty and the canvas placement is the answer.
  for (; root->parent(); root = root->parent()) chain.push_back(root);
  Canvas* canvas = CanvasOf(*root);
  if (!canvas) return std::nullopt;
  Placement p = PlaceCanvas(*canvas);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = PlaceChild(**it, p);
  return p;
}

}  // namespace qf::ui
