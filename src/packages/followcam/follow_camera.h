#pragma once
// A chase camera: each LateUpdate it moves behind and above its target, `distance` back along
// its heading and `height` up, easing its height and turn toward the wanted ones, and looks at
// a point `lookAhead` ahead of the target and `lookHeight` above it. A solid box (a drawn box
// with a collider that is not a trigger) between the target (`lookHeight` up) and the camera
// pulls the camera in and lifts it by as much, so it never stands inside a wall and still sees
// the target, from above. Pulled in or close up, it tips its look down as far as needed to
// keep the target's feet in the lower part of the view.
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
  float lookAhead = 0.0f;         // metres ahead of the target, along the heading, looked at
  float lookHeight = 0.0f;        // metres above the target looked at
  float clearance = 0.35f;        // how far the camera keeps before a solid box in its way

  void LateUpdate() override;

  // Where the camera may stand on the way from `from` toward `to` without entering a solid
  // box: `to` itself when nothing is in the way.
  static qf::Vec3 ClearOfSolids(qf::Vec3 from, qf::Vec3 to, float clearance);

 protected:
  // The yaw, in degrees (+z is 0, +x is 90), the camera eases behind: the target's heading.
  virtual float WantedYaw() const;

 private:
  // The feet stay within this share of the half view below its centre.
  static constexpr float kFeetFromCentre = 0.75f;

  qf::Vec3 Unblocked(qf::Vec3 from, qf::Vec3 wanted) const;
  // The way to look, from the camera: `look`, or tipped down until the feet are in view.
  qf::Vec3 KeepingFeetInView(qf::Vec3 look, qf::Vec3 toFeet) const;

  bool placed_ = false;  // the first frame with a target snaps into place
  float yaw_ = 0, cameraHeight_ = 0;
};
