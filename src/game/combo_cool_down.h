#pragma once
// On each combo button: a used combo stays untouchable for 20 s, while its fill image (the
// button's first child) shows the cool-down; then the button takes touches again and the fill
// is hidden.
#include "engine/core/component.h"

class ComboCoolDown : public qf::Component {
 public:
  static constexpr float kCoolDown = 20;

  void ComboClick();
  void DisbaleFillImage();
  // True from the click until its cool-down ends: nothing else may make the button touchable.
  bool coolingDown() const { return IsInvoking("DisbaleFillImage"); }

 private:
  void SetTouchable(bool touchable);
};
