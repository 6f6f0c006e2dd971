#pragma once
// Contacts of a sphere with a capsule or a box, for Bullet's dispatcher: the nearest point of
// the other shape to the sphere's centre, in closed form. Bullet's general convex test (GJK)
// finds the same point by iteration, and a crowd's fists and feet against its capsules and the
// ground made it most of a crowded step. A box is Bullet's: its corners rounded by its margin.
#include <btBulletCollisionCommon.h>

namespace qf {

class SphereContactsCreateFunc : public btCollisionAlgorithmCreateFunc {
 public:
  // `other`: CAPSULE_SHAPE_PROXYTYPE or BOX_SHAPE_PROXYTYPE; `otherFirst`: the pair comes with
  // that shape first and the sphere second.
  SphereContactsCreateFunc(int other, bool otherFirst) : other_(other) { m_swapped = otherFirst; }
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;

 private:
  int other_;
};

}  // namespace qf
