#pragma once
// Tweens: an object's transform animated over game time (scaled, so they stand still while the
// time scale is 0). Each tween takes the default easing current when it is made, starts from
// where the object stands then, and advances from the next frame on. Tweens keep running while
// their object is inactive and end silently when it is destroyed.
//
//   tween::Move(panel, canvasCentre, 0.4f)->OnComplete([] { ... });
//   tween::Rotate(spinner, {0, 0, 90}, 1.0f)->SetLoops(-1);
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "packages/tween/ease.h"

namespace qf {
class GameObject;
}

namespace qf::tween {

class Tween {
 public:
  // (loop, eased progress of that loop) -> the transform written.
  using Apply = std::function<void(GameObject& target, int loop, float eased)>;
  Tween(GameObject& target, float duration, Apply apply);

  // Runs once, after the last loop has been written; never for a killed tween.
  Tween& OnComplete(std::function<void()> callback);
  // Loops in all (-1: endless). Each loop adds the tween's change on top of where the previous
  // one ended.
  Tween& SetLoops(int loops);
  // Stops the tween where it stands.
  void Kill() { killed_ = true; }

  bool active() const;
  Ease ease() const { return ease_; }

  // Advances by `delta` seconds; false once the tween is over.
  bool Step(float delta);

 private:
  bool lastLoop() const;

  Ref<GameObject> target_;
  float duration_;
  double elapsed_ = 0;  // a sum of frame deltas: float would land short of round durations
  Ease ease_;
  int loops_ = 1;
  int loop_ = 0;  // the loop under way, from 0
  bool killed_ = false;
  bool finished_ = false;
  Apply apply_;
  std::function<void()> onComplete_;
};

using TweenPtr = std::shared_ptr<Tween>;

// The world position to `target`.
TweenPtr Move(GameObject& object, Vec3 target, float duration);
// The local scale to `target`.
TweenPtr Scale(GameObject& object, Vec3 target, float duration);
// The world rotation to the Euler angles `target` (degrees), the shortest way round.
TweenPtr Rotate(GameObject& object, Vec3 target, float duration);
// Adds `punch` (Euler degrees) to the local rotation and swings back to it `vibrato` times,
// each swing smaller, ending where it began. `elasticity` (0..1) is how far each swing back
// goes beyond the start, as a share of the swing out: 0 never passes the start, 1 mirrors it.
TweenPtr PunchRotation(GameObject& object, Vec3 punch, float duration, int vibrato, float elasticity);

// The offset of a punch at eased progress t, as a share of the punch.
float PunchOffset(float t, int vibrato, float elasticity);

// Tweens still running in the current world.
size_t RunningCount();

}  // namespace qf::tween
