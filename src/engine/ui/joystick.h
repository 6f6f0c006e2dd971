#pragma once
// The on-screen stick, a widget on the ring's object. A press on the ring and the drag that
// follows move `knob` with the pointer, never farther than `radius` from the ring's centre, and
// set the joystick axis (Input::SetAxis) to the knob's offset over the radius, times the
// player's stick sensitivity (Input::SteeredAxis): x right, y up, -1 to 1. The release, wherever the pointer is then, centres the knob and the axis.
//
// The knob hangs from the ring's centre (its anchors at [0.5, 0.5]), so its anchoredPosition is
// the offset; `radius` is in the ring's units, as sizeDelta is. The ring's own graphic decides
// whether it takes touches, as for any widget (pointer.h).
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace qf::ui {

class Joystick : public Selectable {
 public:
  Ref<RectTransform> knob;
  float radius = 100;

  // The joystick holding the axis now, if any: the movement keys leave the axis to it meanwhile.
  static Joystick* held();

  void OnPointerDown(Vec2 screenPoint) override;
  void OnPointerDrag(Vec2 screenPoint) override;
  void OnPointerUp() override;
  void OnDisable() override;  // a stick hidden mid-drag lets go, so the fighter does not walk on

 private:
  void Follow(Vec2 screenPoint);
  void Centre();
};

}  // namespace qf::ui
