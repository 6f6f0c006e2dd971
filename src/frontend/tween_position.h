#pragma once
// Slides a panel in from a side of the screen when its object is enabled and out to a side when
// it is disabled or cancelled (a close button); a cancelled panel's parent is hidden when the
// slide ends. Panels come to rest on the centre of the scene's "Canvas".
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "packages/tween/ease.h"
#include "packages/tween/tween.h"

class TweenPosition : public qf::Component {
 public:
  using EaseType = qf::tween::Ease;
  enum class TransitionType : int { SlideFromLeft = 0, SlideFromRight = 1, SlideFromTop = 2, SlideFromBottom = 3 };
  enum class TransitionTypeOut : int { SlideOutToLeft = 0, SlideOutToRight = 1, SlideOutToTop = 2, SlideOutToBottom = 3 };

  float speed = 0.5f;        // seconds to slide in
  float close_Speed = 0.5f;  // seconds to slide out
  EaseType openEasingType = EaseType::OutQuad;
  EaseType closeEasingType = EaseType::OutQuad;
  TransitionType transitionInType = TransitionType::SlideFromLeft;
  TransitionTypeOut transitionOutType = TransitionTypeOut::SlideOutToRight;
  qf::Ref<qf::ui::RectTransform> myRect;          // taken at Awake
  qf::Ref<qf::ui::RectTransform> rootCanvasRect;  // the object named "Canvas", found at Awake

  void Awake() override;
  void OnEnable() override { MoveUI(); }
  void OnDisable() override { MoveOutUI(); }

  void MoveUI();
  void MoveOutUI();
  void Cancel();
  void DisableParent();
  void Wait() { DisableParent(); }
  void SetEaseTypeForOpen();
  void SetEaseTypeForClose();

 private:
  void Run(qf::tween::TweenPtr tween);
  qf::tween::TweenPtr running_;  // a new slide replaces the one under way
};
