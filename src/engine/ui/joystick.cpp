#include "engine/ui/joystick.h"

#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/layout.h"

namespace qf::ui {
namespace {

Ref<Joystick> holder;  // one pointer, so one stick at a time

}  // namespace

Joystick* Joystick::held() { return holder.get(); }

void Joystick::OnPointerDown(Vec2 screenPoint) {
  if (!IsInteractable()) return;
  holder = this;
  Follow(screenPoint);  // a press off the centre already steers
}

void Joystick::OnPointerDrag(Vec2 screenPoint) {
  if (held() == this) Follow(screenPoint);
}

void Joystick::OnPointerUp() {
  if (held() == this) Centre();
}

void Joystick::OnDisable() {
  if (held() == this) Centre();
}

void Joystick::Follow(Vec2 screenPoint) {
  auto placed = Place(*gameObject());
  if (!placed || radius <= 0) return;
  // In the ring's own units, so the canvas scale and the ring's turn drop out.
  Vec2 local(glm::inverse(placed->toScreen) * glm::vec4(screenPoint, 0.0f, 1.0f));
  Vec2 offset = local - placed->rect.center();
  if (float length = glm::length(offset); length > radius) offset *= radius / length;
  if (RectTransform* k = knob.get()) k->anchoredPosition = offset;
  Input::SetAxis(Input::SteeredAxis(offset / radius));
}

void Joystick::Centre() {
  holder = nullptr;
  if (RectTransform* k = knob.get()) k->anchoredPosition = Vec2(0.0f);
  Input::SetAxis(Vec2(0.0f));
}

QF_REGISTER_TYPE(Joystick) {
  type.field<bool>("interactable", &Joystick::interactable);
  type.field("knob", &Joystick::knob);
  type.field("radius", &Joystick::radius);
}

}  // namespace qf::ui
