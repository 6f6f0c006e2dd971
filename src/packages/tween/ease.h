#pragma once
// Easing curves by name: progress 0..1 in, eased progress out (0 at 0 and 1 at 1 for every
// curve; Back and Elastic overshoot in between). The members are in name order and their numbers
// are stored in scene files, so they never change.
#include <string_view>

namespace qf::tween {

enum class Ease : int {
  Linear = 0,
  InBack, InBounce, InCirc, InCubic, InElastic, InExpo,
  InOutBack, InOutBounce, InOutCirc, InOutCubic, InOutExpo, InOutFlash, InOutQuad, InOutQuart,
  InOutQuint, InOutSine,
  InQuad, InQuart, InSine,
  OutBack, OutBounce, OutCirc, OutCubic, OutElastic, OutExpo, OutQuad, OutQuart, OutQuint, OutSine,
};

inline constexpr int kEaseCount = int(Ease::OutSine) + 1;

float Evaluate(Ease ease, float progress);
std::string_view EaseName(Ease ease);

// The curve a new tween takes; changing it leaves running tweens alone.
void SetDefaultEase(Ease ease);
Ease DefaultEase();

}  // namespace qf::tween
