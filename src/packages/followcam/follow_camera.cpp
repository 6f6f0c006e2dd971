#include "packages/followcam/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/scene_shapes.h"
#include "engine/time/clock.h"

using qf::Vec3;

namespace {

// The yaw, in degrees, of a forward vector (+z is 0, +x is 90); Euler angles would fold a yaw
// past 90 degrees into pitch and roll.
float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

Vec3 Heading(float yawDegrees) {
  float yaw = glm::radians(yawDegrees);
  return {std::sin(yaw), 0, std::cos(yaw)};
}

// The share of the remaining way covered this frame; a rate of 0 or less closes it at once.
float Ease(float rate) { return rate > 0 ? std::min(1.0f, rate * qf::Time::deltaTime()) : 1.0f; }

float LerpAngle(float from, float to, float t) { return from + std::remainder(to - from, 360.0f) * t; }

bool IsSolid(const qf::render::MeshShape& shape) {
  // Asked for every box near the camera's way each frame: the components are read in place, no
  // list made.
  for (auto& c : shape.gameObject()->components())
    if (auto* collider = dynamic_cast<const qf::Collider*>(c.get()))
      if (collider->enabled() && !collider->isTrigger) return true;
  return false;
}

// What is kept of a box between frames: its frame (the unit cube's, in world space), the
// sphere round it and, once asked, the frame's inverse. The street's boxes stand still, and
// building and inverting every box's frame twice a frame was most of the camera's work.
struct KnownBox {
  const qf::render::MeshShape* shape = nullptr;
  uint64_t placement = 0;  // the version of the box's world placement it was made from
  Vec3 center{0.0f}, size{0.0f};
  glm::mat4 frame{1.0f};
  Vec3 middle{0.0f};
  float radius = 0;
  mutable std::optional<glm::mat4> toBox;
};

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The box kept for `shape`, made again when it was another shape's, or the shape moved or
// changed its measures (compared as bytes: the numbers must be the same ones).
void Keep(KnownBox& box, const qf::render::MeshShape& shape) {
  const uint64_t placement = shape.gameObject()->transform.worldVersion();
  if (box.shape == &shape && box.placement == placement && SameBytes(box.center, shape.center) &&
      SameBytes(box.size, shape.size))
    return;
  const glm::mat4 frame = glm::scale(glm::translate(shape.gameObject()->transform.localToWorld(), shape.center), shape.size);
  const float radius = 0.5f * (glm::length(Vec3(frame[0])) + glm::length(Vec3(frame[1])) + glm::length(Vec3(frame[2])));
  box = {&shape, placement, shape.center, shape.size, frame, Vec3(frame[3]), radius, std::nullopt};
}

// The live box shapes as kept, made current; one entry a live shape, without a shape for the
// spheres and capsules.
const std::vector<KnownBox>& BoxesNow() {
  static std::vector<KnownBox> known;
  const auto& shapes = qf::render::MeshShape::live();
  known.resize(shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (shapes[i]->shape == qf::render::MeshShape::Kind::Box) Keep(known[i], *shapes[i]);
    else known[i].shape = nullptr;
  }
  return known;
}

// Whether the segment passes within the sphere round the box; a box it misses by more is left
// out without inverting its frame, which most boxes of the street are. The sphere is a little
// larger than the box's, so no box the exact test would find is left out.
bool PassesNear(const KnownBox& box, Vec3 from, Vec3 to) {
  Vec3 way = to - from;
  float squared = glm::dot(way, way);
  float along = squared > 0 ? std::clamp(glm::dot(box.middle - from, way) / squared, 0.0f, 1.0f) : 0.0f;
  return glm::length(from + way * along - box.middle) <= box.radius * 1.001f + 1e-3f;
}

// Where, as a share of the way from `from` to `to`, the segment enters the box (the unit cube
// in the box's frame); none (above 1) when it misses it or starts inside it.
float EntryAlong(const KnownBox& box, Vec3 from, Vec3 to) {
  if (!box.toBox) box.toBox = glm::inverse(box.frame);
  const glm::mat4& toBox = *box.toBox;
  Vec3 a(toBox * glm::vec4(from, 1)), b(toBox * glm::vec4(to, 1));
  Vec3 d = b - a;
  float enter = 0, leave = 1;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(d[axis]) < 1e-6f) {
      if (std::abs(a[axis]) > 0.5f) return 2;
      continue;
    }
    float t0 = (-0.5f - a[axis]) / d[axis], t1 = (0.5f - a[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 2;
  }
  return enter > 0 ? enter : 2;
}

Vec3 ClearOf(const std::vector<KnownBox>& boxes, Vec3 from, Vec3 to, float clearance) {
  float nearest = 2;
  for (const KnownBox& box : boxes) {
    if (!box.shape || !PassesNear(box, from, to)) continue;
    // Whether the box is solid is asked last: its components are searched each time.
    if (float entry = EntryAlong(box, from, to); entry < nearest && IsSolid(*box.shape)) nearest = entry;
  }
  if (nearest > 1) return to;
  float length = glm::length(to - from);
  float kept = std::max(0.0f, nearest * length - clearance);
  return from + (to - from) * (length > 0 ? kept / length : 0.0f);
}

}  // namespace

Vec3 FollowCamera::ClearOfSolids(Vec3 from, Vec3 to, float clearance) { return ClearOf(BoxesNow(), from, to, clearance); }

Vec3 FollowCamera::Unblocked(Vec3 from, Vec3 wanted) const {
  // Nothing moves between the two looks, so the boxes are made current once.
  const std::vector<KnownBox>& boxes = BoxesNow();
  Vec3 kept = ClearOf(boxes, from, wanted, clearance);
  float lost = glm::length(wanted - from) - glm::length(kept - from);
  if (lost <= 0) return kept;
  // Pulled in, it rises by as much as it lost, so it looks down on the target from over it.
  return ClearOf(boxes, from, kept + Vec3(0, lost, 0), clearance);
}

float FollowCamera::WantedYaw() const { return YawOf(target->transform.forward()); }

void FollowCamera::LateUpdate() {
  if (!target) return;
  Vec3 at = target->transform.position();
  float wantedYaw = WantedYaw();
  float wantedHeight = at.y + height;
  if (!placed_) {
    yaw_ = wantedYaw;
    cameraHeight_ = wantedHeight;
  } else {
    yaw_ = LerpAngle(yaw_, wantedYaw, Ease(rotationDamping));
    cameraHeight_ = glm::mix(cameraHeight_, wantedHeight, Ease(heightDamping));
  }
  Vec3 wanted = at - Heading(yaw_) * distance;
  wanted.y = cameraHeight_;
  Vec3 eased = placed_ ? glm::mix(transform().position(), wanted, Ease(smoothing)) : wanted;
  Vec3 above = at + Vec3(0, lookHeight, 0);
  Vec3 placed = Unblocked(above, eased);
  transform().setPosition(placed);
  placed_ = true;
  transform().LookAt(placed + KeepingFeetInView(above + Heading(yaw_) * lookAhead - placed, at - placed));
}

Vec3 FollowCamera::KeepingFeetInView(Vec3 look, Vec3 toFeet) const {
  auto* camera = GetComponent<qf::Camera>();
  if (!camera) return look;
  auto down = [](Vec3 v) { return std::atan2(-v.y, glm::length(qf::Vec2(v.x, v.z))); };
  float widest = glm::radians(camera->fieldOfView) / 2 * kFeetFromCentre;
  float lookDown = down(look);
  if (down(toFeet) - lookDown <= widest) return look;
  float pitch = down(toFeet) - widest;
  Vec3 flat = glm::normalize(Vec3(look.x, 0, look.z));
  return flat * std::cos(pitch) - Vec3(0, std::sin(pitch), 0);
}

QF_REGISTER_TYPE(FollowCamera) {
  type.field("target", &FollowCamera::target);
  type.field("distance", &FollowCamera::distance);
  type.field("height", &FollowCamera::height);
  type.field("smoothing", &FollowCamera::smoothing);
  type.field("heightDamping", &FollowCamera::heightDamping);
  type.field("rotationDamping", &FollowCamera::rotationDamping);
  type.field("lookAhead", &FollowCamera::lookAhead);
  type.field("lookHeight", &FollowCamera::lookHeight);
  type.field("clearance", &FollowCamera::clearance);
}
