#pragma once
// A chase camera: each LateUpdate it moves behind and above its target, `distance` back along
// the target's heading and `height` up, easing its height and turn toward the target's, and
// looks at the target.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class FollowCamera : public qf::Component {
 public:
  qf::Ref<qf::GameObject> target;  // the object followed (its transform)
  float distance = 2.53f;
  float height = 2.86f;
  float smoothing = 10.0f;        // how fast the position closes in, per second; 0 snaps
  float heightDamping = 2.0f;     // how fast the height follows, per second; 0 snaps
  float rotationDamping = 3.0f;   // how fast the heading follows, per second; 0 snaps

  void LateUpdate() override;

 private:
  bool placed_ = false;  // the first frame with a target snaps into place
  float yaw_ = 0, cameraHeight_ = 0;
};
