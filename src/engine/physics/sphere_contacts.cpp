/*
 * Finds contacts of a sphere by treating it as its centre plus a radius. A NearestOf function
 * gives the other shape's surface point closest to that centre, and the sphere's radius is then
 * taken off the distance. The create function picks the NearestOf for the shape, so one algorithm
 * class serves both capsules and boxes. The algorithm holds its manifold from construction to
 * destruction.
 */
#include "engine/physics/sphere_contacts.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

#include <new>

namespace qf {

namespace {

// The point of a shape's surface nearest to a point: its outward normal there, and the distance
// (below 0 inside).
struct Nearest {
  // Both are in world space, and the normal has unit length.
  btVector3 point, normal;
  btScalar distance;
};

using NearestOf = Nearest (*)(const btCollisionShape& shape, const btTransform& placed, const btVector3& to);

Nearest NearestOnCapsule(const btCollisionShape& shape, const btTransform& placed, const btVector3& to) {
  auto& capsule = static_cast<const btCapsuleShape&>(shape);
  const btVector3 axis = placed.getBasis().getColumn(capsule.getUpAxis());
  const btScalar half = capsule.getHalfHeight();
  const btVector3 onAxis = placed.getOrigin() + axis * btClamped((to - placed.getOrigin()).dot(axis), -half, half);
  const btVector3 between = to - onAxis;
  const btScalar length = between.length();
  // A centre right on the axis has no direction of its own, so a fixed one stands in and avoids
  // dividing by zero.
  const btVector3 normal = length > SIMD_EPSILON ? between / length : btVector3(1, 0, 0);
  return {onAxis + normal * capsule.getRadius(), normal, length - capsule.getRadius()};
}

// Bullet's box is the box within its margin, rounded out by the margin.
Nearest NearestOnBox(const btCollisionShape& shape, const btTransform& placed, const btVector3& to) {
  auto& box = static_cast<const btBoxShape&>(shape);
  // These extents already have the margin taken off: a box of half size 1 with margin 0.04 gives
  // 0.96 here.
  const btVector3 half = box.getHalfExtentsWithoutMargin();
  const btScalar margin = box.getMargin();
  // In the box's own frame its faces line up with the axes, so each coordinate can be clamped
  // separately.
  const btVector3 local = placed.invXform(to);
  btVector3 core = local;
  // setMax raises each coordinate to at least -half, then setMin lowers it to at most half. A
  // point at (2, 0, 0) with half 0.96 gives a core point of (0.96, 0, 0).
  core.setMax(-half);
  core.setMin(half);
  btVector3 between = local - core;
  btScalar length = between.length();
  btVector3 normal;
  // Also taken within the margin layer, where the length is smaller than the margin and the final
  // distance comes out negative.
  if (length > SIMD_EPSILON) {
    normal = between / length;
  } else {  // inside the core: out through its nearest face
    // Picks the axis with the smallest gap to a face. With half 0.96, a point at (0.5, 0.2, -0.1)
    // has gaps 0.46, 0.76 and 0.86, so it leaves through +x. On a tie the lowest axis wins.
    int axis = 0;
    btScalar least = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i)
      if (half[i] - btFabs(local[i]) < least) least = half[i] - btFabs(local[i]), axis = i;
    normal = btVector3(0, 0, 0);
    normal[axis] = local[axis] < 0 ? -1 : 1;
    core[axis] = normal[axis] * half[axis];
    // Negative as the point lies inside: a gap of 0.46 and a margin of 0.04 end as a distance of
    // -0.5.
    length = -least;
  }
  // The point takes the full transform, but the normal is a direction and must only be rotated.
  return {placed(core + normal * margin), placed.getBasis() * normal, length - margin};
}

class SphereContactsAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  SphereContactsAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, NearestOf nearest, bool otherFirst)
      : btActivatingCollisionAlgorithm(info, body0, body1), nearest_(nearest), otherFirst_(otherFirst) {
    const btCollisionObject* a = body0->getCollisionObject();
    const btCollisionObject* b = body1->getCollisionObject();
    // Stays null for a pair the dispatcher filters out, which turns processing into a no-op.
    if (m_dispatcher->needsCollision(a, b)) manifold_ = m_dispatcher->getNewManifold(a, b);
  }

  ~SphereContactsAlgorithm() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) return;
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* sphereSide = otherFirst_ ? body1 : body0;
    const btCollisionObjectWrapper* otherSide = otherFirst_ ? body0 : body1;
    const btScalar radius = static_cast<const btSphereShape*>(sphereSide->getCollisionShape())->getRadius();
    const btVector3 centre = sphereSide->getWorldTransform().getOrigin();
    // nearest_ casts the shape without a check, so it has to match the type this algorithm was
    // created for.
    const Nearest n = nearest_(*otherSide->getCollisionShape(), otherSide->getWorldTransform(), centre);
    const btScalar distance = n.distance - radius;
    // Points are also reported for a small gap, not only on overlap, so a contact survives slight
    // separation between steps.
    if (distance <= manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
      // Bullet wants the normal on the second body, pointing at the first, and the point on it.
      if (otherFirst_) result->addContactPoint(-n.normal, centre - n.normal * radius, distance);
      else result->addContactPoint(n.normal, n.point, distance);
    }
    // Needed on passes without a new point too, or contacts of a sphere that moved away would stay
    // in the manifold.
    result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // no continuous collision
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  NearestOf nearest_;
  bool otherFirst_;
};

}  // namespace

btCollisionAlgorithm* SphereContactsCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                         const btCollisionObjectWrapper* body0,
                                                                         const btCollisionObjectWrapper* body1) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereContactsAlgorithm));
  // Anything but a box is taken for a capsule, so register this only for those two types.
  NearestOf nearest = other_ == BOX_SHAPE_PROXYTYPE ? NearestOnBox : NearestOnCapsule;
  return new (memory) SphereContactsAlgorithm(info, body0, body1, nearest, m_swapped);
}

}  // namespace qf
