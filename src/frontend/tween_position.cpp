/*
 * Slides a UI panel in from beside its laid-out place to the canvas centre, and out past an edge
 * of the screen. MoveUI and MoveOutUI need the rects Awake looks up, and without a canvas neither
 * slides. Cancel picks the closing ease and then takes the same way out, whose completion goes
 * through Wait to DisableParent. The ease travels through the tween library's default, so it has
 * to be set before a slide is created.
 */
#include "frontend/tween_position.h"

#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/ui/layout.h"

using qf::Vec3;
namespace tween = qf::tween;

void TweenPosition::Awake() {
  myRect = GetComponent<qf::ui::RectTransform>();
  qf::GameObject* canvas = qf::GameObject::Find("Canvas");
  rootCanvasRect = canvas ? canvas->GetComponent<qf::ui::RectTransform>() : nullptr;
}

void TweenPosition::SetEaseTypeForOpen() { tween::SetDefaultEase(openEasingType); }
void TweenPosition::SetEaseTypeForClose() { tween::SetDefaultEase(closeEasingType); }

void TweenPosition::MoveUI() {
  SetEaseTypeForOpen();
  if (!rootCanvasRect) return;  // nowhere to come to rest: the panel shows where it stands
  // Lay the panel out first, so its place and size are the current screen's and a layout after
  // this keeps the place the slide gives it.
  qf::ui::Place(*gameObject());
  qf::ui::Place(*rootCanvasRect->gameObject());
  qf::ui::Rect size = myRect ? myRect->rect() : qf::ui::Rect{};
  Vec3 at = transform().localPosition();
  // The panel starts one panel size, not one screen, away from its laid-out place: 600 wide at
  // local x = 0, SlideFromLeft starts it at -600. Upwards is positive y, so coming from the top
  // adds the height.
  switch (transitionInType) {
    case TransitionType::SlideFromLeft: at.x -= size.width(); break;
    case TransitionType::SlideFromRight: at.x += size.width(); break;
    case TransitionType::SlideFromTop: at.y += size.height(); break;
    case TransitionType::SlideFromBottom: at.y -= size.height(); break;
  }
  transform().setLocalPosition(at);
  Run(tween::Move(*gameObject(), rootCanvasRect->transform().position(), speed));
}

void TweenPosition::MoveOutUI() {
  if (!rootCanvasRect) return;
  qf::ui::Place(*rootCanvasRect->gameObject());
  // The canvas's anchored position is the screen centre, so each target lies a screen width or
  // height beyond it.
  qf::Vec2 a = rootCanvasRect->anchoredPosition;
  // On a 1920 by 1080 screen a is (960, 540), so the targets are x = -960 for left, x = 2880 for
  // right, y = 1620 for top and y = -540 for bottom.
  Vec3 target;
  switch (transitionOutType) {
    case TransitionTypeOut::SlideOutToLeft: target = {-a.x, a.y, 0}; break;
    case TransitionTypeOut::SlideOutToRight: target = {3 * a.x, a.y, 0}; break;
    case TransitionTypeOut::SlideOutToTop: target = {a.x, 3 * a.y, 0}; break;
    case TransitionTypeOut::SlideOutToBottom: target = {a.x, -a.y, 0}; break;
  }
  qf::Ref<TweenPosition> self = this;
  Run(tween::Move(*gameObject(), target, close_Speed));
  // The callback is attached after Run because Run replaces running_. It tests a Ref instead of
  // using this, as the component may be gone when the slide ends.
  running_->OnComplete([self] {
    if (self) self->Wait();
  });
}

void TweenPosition::Cancel() {
  SetEaseTypeForClose();
  MoveOutUI();
}

// Hides the parent, not the panel alone, and does nothing for a panel without a parent.
void TweenPosition::DisableParent() {
  if (qf::GameObject* parent = gameObject()->parent()) parent->SetActive(false);
}

void TweenPosition::Run(tween::TweenPtr tween) {
  // The old tween is stopped first, or two tweens would pull the same panel to different places.
  if (running_) running_->Kill();
  running_ = std::move(tween);
}

QF_REGISTER_TYPE(TweenPosition) {
  // A new direction needs its entry here and a case in MoveUI's switch; without the case the panel
  // starts unshifted.
  qf::RegisterEnum<TweenPosition::TransitionType>({{"SlideFromLeft", TweenPosition::TransitionType::SlideFromLeft},
                                                   {"SlideFromRight", TweenPosition::TransitionType::SlideFromRight},
                                                   {"SlideFromTop", TweenPosition::TransitionType::SlideFromTop},
                                                   {"SlideFromBottom", TweenPosition::TransitionType::SlideFromBottom}});
  qf::RegisterEnum<TweenPosition::TransitionTypeOut>(
      {{"SlideOutToLeft", TweenPosition::TransitionTypeOut::SlideOutToLeft},
       {"SlideOutToRight", TweenPosition::TransitionTypeOut::SlideOutToRight},
       {"SlideOutToTop", TweenPosition::TransitionTypeOut::SlideOutToTop},
       {"SlideOutToBottom", TweenPosition::TransitionTypeOut::SlideOutToBottom}});
  type.field("speed", &TweenPosition::speed);
  type.field("close_Speed", &TweenPosition::close_Speed);
  type.field("openEasingType", &TweenPosition::openEasingType);
  type.field("closeEasingType", &TweenPosition::closeEasingType);
  type.field("transitionInType", &TweenPosition::transitionInType);
  type.field("transitionOutType", &TweenPosition::transitionOutType);
  type.field("myRect", &TweenPosition::myRect);
  type.field("rootCanvasRect", &TweenPosition::rootCanvasRect);
  type.op("MoveUI", &TweenPosition::MoveUI);
  type.op("MoveOutUI", &TweenPosition::MoveOutUI);
  type.op("Cancel", &TweenPosition::Cancel);
  type.op("DisableParent", &TweenPosition::DisableParent);
  type.op("Wait", &TweenPosition::Wait);
  type.op("SetEaseTypeForOpen", &TweenPosition::SetEaseTypeForOpen);
  type.op("SetEaseTypeForClose", &TweenPosition::SetEaseTypeForClose);
}
