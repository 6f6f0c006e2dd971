#pragma once
// An agent that walks its object over the ground (x-z, keeping its height) to a destination,
// around the obstacles, at `speed`, turning toward where it goes at `angularSpeed` degrees a
// second. It stops `stoppingDistance` short of the path's end and keeps its path until
// ResetPath or a new destination. It moves on scaled time, in Update.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf {

class NavWorld;

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  bool isStopped = false;

  // Plans at once; false while the agent is not enabled in an active object.
  bool SetDestination(const Vec3& target);
  void ResetPath();
  bool hasPath() const { return hasPath_; }
  Vec3 destination() const { return destination_; }
  // Along the path from where the agent stands; 0 without a path.
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }
  // The corners still ahead, the path's end last.
  std::vector<Vec3> corners() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Plan();
  void Walk(float distance);
  void TurnToward(Vec2 direction, float maxDegrees);

  std::shared_ptr<NavWorld> nav_;
  Vec3 destination_{0.0f};
  std::vector<Vec2> path_;  // corners in (x, z), the first one already passed
  size_t next_ = 0;
  bool hasPath_ = false;
  int pathVersion_ = 0;
  Vec3 velocity_{0.0f};
};

}  // namespace qf
