#pragma once
// The physics of one World, on Bullet: made with the world's first collider or rigid body and
// stepped at each of its fixed steps (so never while the time scale is 0). Colliders and bodies
// join and leave it from OnEnable and OnDisable; the Bullet objects of an object are (re)built
// at the next step, so any change of a collider or body setting is picked up there.
//
// A step: settings that changed since the last step rebuild their object; kinematic bodies and
// colliders without a dynamic body take their transform's pose; a dynamic body whose transform
// was moved by game code jumps there; Bullet steps; dynamic bodies write their pose back; then
// contacts are compared with the last step's and Enter, Stay and Exit are delivered.
#include <memory>

namespace qf {

class Collider;
class Rigidbody;
class World;

class PhysicsWorld {
 public:
  static PhysicsWorld& Of(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Attach(Collider& collider);
  // Ends the collider's contacts at once, delivering their Exit events.
  void Detach(Collider& collider);
  void Attach(Rigidbody& body);
  void Detach(Rigidbody& body);

  void Step();

 private:
  PhysicsWorld();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
