/*
 * Gives Bullet one algorithm object per sphere and capsule pair. The create function places it in
 * the dispatcher's memory, its constructor takes a contact manifold, and each processCollision
 * measures the pair and reports at most one point into that manifold. The destructor hands the
 * manifold back. The order of the pair is fixed at creation and decides which side is read as
 * which shape.
 */
#include "engine/physics/sphere_capsule.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

#include <new>

namespace qf {

namespace {

class SphereCapsuleAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  SphereCapsuleAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool capsuleFirst)
      : btActivatingCollisionAlgorithm(info, body0, body1), capsuleFirst_(capsuleFirst) {
    const btCollisionObject* a = body0->getCollisionObject();
    const btCollisionObject* b = body1->getCollisionObject();
    // Pairs the dispatcher filters out get no manifold, and every later use checks for that.
    if (m_dispatcher->needsCollision(a, b)) manifold_ = m_dispatcher->getNewManifold(a, b);
  }

  ~SphereCapsuleAlgorithm() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) return;
    // Must come before addContactPoint and refreshContactPoints, which both work on the manifold
    // set here.
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* sphereSide = capsuleFirst_ ? body1 : body0;
    const btCollisionObjectWrapper* capsuleSide = capsuleFirst_ ? body0 : body1;
    auto* sphere = static_cast<const btSphereShape*>(sphereSide->getCollisionShape());
    auto* capsule = static_cast<const btCapsuleShape*>(capsuleSide->getCollisionShape());
    const btTransform& placed = capsuleSide->getWorldTransform();
    const btVector3 centre = sphereSide->getWorldTransform().getOrigin();
    const btVector3 axis = placed.getBasis().getColumn(capsule->getUpAxis());
    const btScalar half = capsule->getHalfHeight();
    // Projects the centre on the axis and keeps the result on the segment: with half 1, a centre 3
    // along the axis gives the end at 1, so the caps need no case of their own.
    const btVector3 onAxis = placed.getOrigin() + axis * btClamped((centre - placed.getOrigin()).dot(axis), -half, half);
    const btVector3 between = centre - onAxis;
    const btScalar length = between.length();
    // Below 0 when they overlap: radii of 0.5 each and a centre 0.9 from the axis give -0.1.
    const btScalar distance = length - sphere->getRadius() - capsule->getRadius();
    if (distance <= manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
      // Bullet wants the normal on the second body, pointing at the first, and the point on it.
      const btVector3 outOfCapsule = length > SIMD_EPSILON ? between / length : btVector3(1, 0, 0);
      // The normal flips with the order of the pair, and the point moves from the capsule's
      // surface to the sphere's.
      if (capsuleFirst_) result->addContactPoint(-outOfCapsule, centre - outOfCapsule * sphere->getRadius(), distance);
      else result->addContactPoint(outOfCapsule, onAxis + outOfCapsule * capsule->getRadius(), distance);
    }
    // Runs even when no point was added, since this is what drops old points that have drifted
    // apart.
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
  bool capsuleFirst_;
};

}  // namespace

btCollisionAlgorithm* SphereCapsuleCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                        const btCollisionObjectWrapper* body0,
                                                                        const btCollisionObjectWrapper* body1) {
  // Bullet runs the destructor and returns this block to the dispatcher itself, hence placement
  // new and the size of the concrete class.
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereCapsuleAlgorithm));
  return new (memory) SphereCapsuleAlgorithm(info, body0, body1, m_swapped);
}

}  // namespace qf
