/*
 * Scales a panel through one tween at a time, held in running_. Enabling and disabling both go
 * through ScaleUI, which sets the opening ease even for the shrink and hides nothing afterwards.
 * Cancel instead sets the closing ease and calls ScaleOutUI, whose completion runs Wait to
 * deactivate the parent.
 */
#include "frontend/tween_scaling.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace tween = qf::tween;

void TweenScaling::SetEaseTypeForOpen() { tween::SetDefaultEase(openEasingType); }
void TweenScaling::SetEaseTypeForClose() { tween::SetDefaultEase(closeEasingType); }

void TweenScaling::ScaleUI(qf::Vec3 target, float duration) {
  SetEaseTypeForOpen();
  Run(tween::Scale(*gameObject(), target, duration));
}

// Leaves the ease to the caller, so it has to be set first, as Cancel does; otherwise the default
// set last applies.
void TweenScaling::ScaleOutUI(qf::Vec3 target, float duration) {
  qf::Ref<TweenScaling> self = this;
  Run(tween::Scale(*gameObject(), target, duration));
  running_->OnComplete([self] {
    if (self) self->Wait();
  });
}

void TweenScaling::Cancel() {
  SetEaseTypeForClose();
  ScaleOutUI(_fromSize, close_Speed);
}

void TweenScaling::Wait() {
  if (qf::GameObject* parent = gameObject()->parent()) parent->SetActive(false);
}

void TweenScaling::Run(tween::TweenPtr tween) {
  if (running_) running_->Kill();
  running_ = std::move(tween);
}

QF_REGISTER_TYPE(TweenScaling) {
  type.field("_fromSize", &TweenScaling::_fromSize);
  type.field("_toSize", &TweenScaling::_toSize);
  type.field("speed", &TweenScaling::speed);
  type.field("close_Speed", &TweenScaling::close_Speed);
  type.field("openEasingType", &TweenScaling::openEasingType);
  type.field("closeEasingType", &TweenScaling::closeEasingType);
  type.op("Cancel", &TweenScaling::Cancel);
  type.op("Wait", &TweenScaling::Wait);
  type.op("SetEaseTypeForOpen", &TweenScaling::SetEaseTypeForOpen);
  type.op("SetEaseTypeForClose", &TweenScaling::SetEaseTypeForClose);
}
