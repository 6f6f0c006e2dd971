#pragma once
// Grows a panel to its open scale when its object is enabled and shrinks it back when disabled;
// `Cancel` (a close button) shrinks it with the closing easing and then hides its parent.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "packages/tween/ease.h"
#include "packages/tween/tween.h"

class TweenScaling : public qf::Component {
 public:
  using EaseType = qf::tween::Ease;

  qf::Vec3 _fromSize{0.0f};  // closed
  qf::Vec3 _toSize{1.0f};    // open
  float speed = 0.3f;        // seconds to grow, and to shrink on disable
  float close_Speed = 0.3f;  // seconds to shrink through Cancel
  EaseType openEasingType = EaseType::OutBack;
  EaseType closeEasingType = EaseType::InBack;

  void OnEnable() override { ScaleUI(_toSize, speed); }
  void OnDisable() override { ScaleUI(_fromSize, speed); }

  void ScaleUI(qf::Vec3 target, float duration);
  void ScaleOutUI(qf::Vec3 target, float duration);
  void Cancel();
  void Wait();
  void SetEaseTypeForOpen();
  void SetEaseTypeForClose();

 private:
  void Run(qf::tween::TweenPtr tween);
  qf::tween::TweenPtr running_;  // a new scaling replaces the one under way
};
