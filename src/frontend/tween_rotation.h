#pragma once
// Gives a panel a rotational punch when its object is enabled, or spins it without end
// (`isLoop`); `Cancel` (a close button) punches it with the closing punch and then hides the
// object itself.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "packages/tween/tween.h"

class TweenRotation : public qf::Component {
 public:
  qf::Vec3 _fromRotation{0.0f};  // closing punch, Euler degrees
  qf::Vec3 _toRotation{0.0f, 0.0f, 15.0f};  // opening punch, or the turn of one loop
  float speed = 0.5f;        // seconds of the opening punch or of one loop
  float close_speed = 0.5f;  // seconds of the closing punch
  int vibrato = 10;          // swings of a punch
  float elasticity = 1;      // 0..1: how far a punch swings back past the start
  bool isLoop = false;

  void OnEnable() override;

  void RotateUI(qf::Vec3 punch, float duration, int swings, float elastic);
  void RotateBackUI(qf::Vec3 punch, float duration, int swings, float elastic);
  void Cancel();
  void Wait();

 private:
  void Run(qf::tween::TweenPtr tween);
  qf::tween::TweenPtr running_;  // a new rotation replaces the one under way
};
