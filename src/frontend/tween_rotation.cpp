/*
 * Turns a panel through tweens held one at a time in running_. OnEnable either starts the endless
 * turn or goes through RotateUI for a single punch; Cancel goes through RotateBackUI, whose
 * completion calls Wait to deactivate the object. Since both kinds of start pass through Run,
 * cancelling a looping panel kills the loop as the closing punch takes over.
 */
#include "frontend/tween_rotation.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace tween = qf::tween;

void TweenRotation::OnEnable() {
  if (!isLoop) {
    RotateUI(_toRotation, speed, vibrato, elasticity);
    return;
  }
  Run(tween::Rotate(*gameObject(), _toRotation, speed));
  // A count of -1 repeats the turn until Run kills it for another tween.
  running_->SetLoops(-1);
}

void TweenRotation::RotateUI(qf::Vec3 punch, float duration, int swings, float elastic) {
  Run(tween::PunchRotation(*gameObject(), punch, duration, swings, elastic));
}

void TweenRotation::RotateBackUI(qf::Vec3 punch, float duration, int swings, float elastic) {
  qf::Ref<TweenRotation> self = this;
  RotateUI(punch, duration, swings, elastic);
  // Attached after RotateUI, which has just put the closing punch into running_.
  running_->OnComplete([self] {
    if (self) self->Wait();
  });
}

void TweenRotation::Cancel() { RotateBackUI(_fromRotation, close_speed, vibrato, elasticity); }

void TweenRotation::Wait() { gameObject()->SetActive(false); }

void TweenRotation::Run(tween::TweenPtr tween) {
  if (running_) running_->Kill();
  running_ = std::move(tween);
}

QF_REGISTER_TYPE(TweenRotation) {
  type.field("_fromRotation", &TweenRotation::_fromRotation);
  type.field("_toRotation", &TweenRotation::_toRotation);
  type.field("speed", &TweenRotation::speed);
  type.field("close_speed", &TweenRotation::close_speed);
  type.field("vibrato", &TweenRotation::vibrato);
  type.field("elasticity", &TweenRotation::elasticity);
  type.field("isLoop", &TweenRotation::isLoop);
  type.op("Cancel", &TweenRotation::Cancel);
  type.op("Wait", &TweenRotation::Wait);
}
