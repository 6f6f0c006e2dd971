#pragma once
// Contacts between a sphere and a capsule, for Bullet's dispatcher: the distance between the
// sphere's centre and the capsule's axis, in closed form. Bullet's general convex test (GJK)
// finds the same point by iteration, and a crowd's limbs against its capsules made it most of a
// crowded step.
#include <btBulletCollisionCommon.h>

namespace qf {

class SphereCapsuleCreateFunc : public btCollisionAlgorithmCreateFunc {
 public:
  // `capsuleFirst`: the pair comes capsule first, sphere second.
  explicit SphereCapsuleCreateFunc(bool capsuleFirst) { m_swapped = capsuleFirst; }
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
};

}  // namespace qf
