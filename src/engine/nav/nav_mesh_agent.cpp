/*
 * Walks an object along corners planned by the world's shared NavWorld. A new destination plans at
 * once; Update plans again if the obstacles' version has changed, then spends the frame's distance
 * along the corners and turns the object toward its last heading. next_ is the first corner still
 * ahead, so lengths and corners are counted from there.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_world.h"
#include "engine/reflect/registry.h"

namespace qf {

namespace {
Vec2 Ground(const Vec3& v) { return {v.x, v.z}; }
// Zero faces +z and +x is a quarter turn; direction.y holds z.
float YawOf(Vec2 direction) { return std::atan2(direction.x, direction.y); }
}  // namespace

void NavMeshAgent::OnEnable() { nav_ = NavWorld::Of(World::Current()); }

void NavMeshAgent::OnDisable() {
  ResetPath();
  nav_.reset();
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!nav_) return false;
  destination_ = target;
  Plan();
  return true;
}

void NavMeshAgent::ResetPath() {
  path_.clear();
  next_ = 0;
  hasPath_ = false;
  velocity_ = Vec3(0.0f);
}

void NavMeshAgent::Plan() {
  pathVersion_ = nav_->version();
  path_ = nav_->FindPath(Ground(transform().position()), Ground(destination_), radius);
  // Corner 0 is where the agent stands, so walking starts at 1; a path of one corner leaves no
  // distance to go.
  next_ = 1;
  hasPath_ = true;
}

float NavMeshAgent::remainingDistance() const {
  if (next_ >= path_.size()) return 0;
  float total = glm::distance(Ground(transform().position()), path_[next_]);
  for (size_t i = next_ + 1; i < path_.size(); ++i) total += glm::distance(path_[i - 1], path_[i]);
  return total;
}

std::vector<Vec3> NavMeshAgent::corners() const {
  const float y = transform().position().y;
  std::vector<Vec3> out;
  for (size_t i = next_; i < path_.size(); ++i) out.emplace_back(path_[i].x, y, path_[i].y);
  return out;
}

void NavMeshAgent::Update() {
  // Cleared first, so that every early return below reports standing still.
  velocity_ = Vec3(0.0f);
  if (!hasPath_) return;
  if (nav_->version() != pathVersion_) Plan();
  const float dt = Time::deltaTime();
  const float ahead = remainingDistance() - stoppingDistance;
  if (isStopped || dt <= 0 || ahead <= 0) return;
  const Vec3 before = transform().position();
  // Capped to stop short of the end: with 0.2 left and a stoppingDistance of 0.15 it moves 0.05 at
  // most.
  Walk(std::min(speed * dt, ahead));
  velocity_ = (transform().position() - before) / dt;
}

void NavMeshAgent::Walk(float distance) {
  const Vec3 start = transform().position();
  Vec2 at = Ground(start);
  Vec2 heading(0.0f);
  while (distance > 0 && next_ < path_.size()) {
    const Vec2 toCorner = path_[next_] - at;
    const float length = glm::length(toCorner);
    if (length > 0) heading = toCorner / length;
    // One step may pass corners: 0.35 with a corner 0.1 away leaves 0.25 for the next leg.
    if (length <= distance) {
      at = path_[next_++];
      distance -= length;
    } else {
      at += heading * distance;
      distance = 0;
    }
  }
  transform().setPosition({at.x, start.y, at.y});
  if (heading != Vec2(0.0f)) TurnToward(heading, angularSpeed * Time::deltaTime());
}

void NavMeshAgent::TurnToward(Vec2 direction, float maxDegrees) {
  const float current = YawOf(Ground(transform().forward()));
  const float wanted = YawOf(direction);
  // The remainder picks the shorter way round: 170 to -170 degrees differs by -340, which becomes
  // +20.
  const float turn = std::remainder(wanted - current, 2 * glm::pi<float>());
  const float limit = glm::radians(std::max(maxDegrees, 0.0f));
  transform().setRotation(glm::angleAxis(current + std::clamp(turn, -limit, limit), Vec3(0, 1, 0)));
}

QF_REGISTER_TYPE(NavMeshAgent) {
  type.field("speed", &NavMeshAgent::speed);
  type.field("angularSpeed", &NavMeshAgent::angularSpeed);
  type.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  type.field("radius", &NavMeshAgent::radius);
  type.field("isStopped", &NavMeshAgent::isStopped);
  type.op("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace qf
