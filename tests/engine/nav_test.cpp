// Navigation: paths on the ground grid around obstacles, and the agent that walks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_grid.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "support/asset_folder.h"

namespace {

using qf::GameObject;
using qf::Vec2;
using qf::Vec3;

// A wall along z at x = 0, 10 m long.
const qf::Footprint kWall{{0, 0}, {0.25f, 5}, 0};

// Every point of the path, sampled every 5 cm, stands on open ground.
void ExpectOpen(const qf::NavGrid& grid, const std::vector<Vec2>& path) {
  for (size_t i = 1; i < path.size(); ++i)
    for (float t = 0; t <= 1; t += 0.05f / std::max(glm::distance(path[i - 1], path[i]), 0.05f))
      ASSERT_FALSE(grid.Blocked(glm::mix(path[i - 1], path[i], t))) << "segment " << i << " at " << t;
}

float Length(const std::vector<Vec2>& path) {
  float total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  return total;
}

TEST(NavGridTest, OpenGroundIsOneStraightLine) {
  qf::NavGrid grid({kWall}, 0.5f);
  auto path = grid.FindPath({-3, 8}, {3, 8});
  EXPECT_EQ(path, (std::vector<Vec2>{{-3, 8}, {3, 8}}));
}

TEST(NavGridTest, PathGoesAroundTheWallWithTheAgentsMarginAndIsNearlyShortest) {
  qf::NavGrid grid({kWall}, 0.5f);
  auto path = grid.FindPath({-3, 0}, {3, 0});
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.front(), Vec2(-3, 0));
  EXPECT_EQ(path.back(), Vec2(3, 0));
  ExpectOpen(grid, path);
  // Around an end of the wall, 0.5 m clear of it: up to (-0.75, 5.5), across, and down.
  const float taut = 2 * glm::length(Vec2(2.25f, 5.5f)) + 1.5f;
  EXPECT_LT(Length(path), taut * 1.02f);
  EXPECT_GT(Length(path), taut * 0.97f);
  // Pulled straight: a few corners at the wall's end, not a staircase of cells.
  EXPECT_LE(path.size(), 6u);
}

TEST(NavGridTest, TurnedObstacleBlocksItsOwnFootprint) {
  // The wall turned by 90 degrees lies along x.
  qf::NavGrid grid({{{0, 0}, {0.25f, 5}, glm::half_pi<float>()}}, 0);
  EXPECT_TRUE(grid.Blocked({4, 0}));
  EXPECT_FALSE(grid.Blocked({0, 4}));
}

TEST(NavGridTest, BlockedOrUnreachableGoalEndsAtTheNearestOpenPlace) {
  // A closed pen of four walls around (10, 0), 4 m wide inside.
  const std::vector<qf::Footprint> pen{
      {{10, 2.25f}, {2.5f, 0.25f}, 0}, {{10, -2.25f}, {2.5f, 0.25f}, 0},
      {{12.25f, 0}, {0.25f, 2.5f}, 0}, {{7.75f, 0}, {0.25f, 2.5f}, 0}};
  std::vector<qf::Footprint> obstacles = pen;
  obstacles.push_back(kWall);
  qf::NavGrid grid(obstacles, 0.5f);
  struct Case {
    const char* name;
    Vec2 goal;
    float within;  // of the goal
  };
  for (const Case& c : {Case{"inside the wall", {0.1f, 0}, 0.9f}, Case{"inside the pen", {10, 0}, 3.5f}}) {
    SCOPED_TRACE(c.name);
    auto path = grid.FindPath({-3, 0}, c.goal);
    ExpectOpen(grid, path);
    EXPECT_LT(glm::distance(path.back(), c.goal), c.within);
    EXPECT_NE(path.back(), c.goal);
  }
}

class NavAgentTest : public ::testing::Test {
 protected:
  qf::World world;

  GameObject* Wall(Vec3 at, Vec3 size) {
    GameObject* wall = world.CreateObject("Wall");
    wall->transform.setLocalPosition(at);
    wall->AddComponent<qf::NavMeshObstacle>()->size = size;
    return wall;
  }

  qf::NavMeshAgent* Agent(Vec3 at) {
    GameObject* walker = world.CreateObject("Walker");
    walker->transform.setLocalPosition(at);
    return walker->AddComponent<qf::NavMeshAgent>();
  }

  // Runs frames for `seconds`, failing if the agent ever stands within `clearance` of the
  // wall at x = 0 (10 m along z).
  void RunClearOfWall(qf::NavMeshAgent& agent, double seconds, float clearance) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      world.Frame(1.0 / 60);
      Vec3 p = agent.transform().position();
      bool inMargin = std::abs(p.x) < 0.25f + clearance && std::abs(p.z) < 5 + clearance;
      ASSERT_FALSE(inMargin) << "at (" << p.x << ", " << p.z << ")";
    }
  }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtTheStoppingDistance) {
  Wall({0, 0, 0}, {0.5f, 2, 10});
  qf::NavMeshAgent* agent = Agent({-3, 0.5f, 0});
  agent->stoppingDistance = 1;
  ASSERT_TRUE(agent->SetDestination({3, 0, 0}));
  RunClearOfWall(*agent, 8, 0.4f);
  EXPECT_NEAR(agent->remainingDistance(), 1.0f, 0.02f);
  Vec3 p = agent->transform().position();
  EXPECT_GT(p.x, 0.5f);
  EXPECT_EQ(p.y, 0.5f);  // walks the ground at its own height
  EXPECT_EQ(agent->velocity(), Vec3(0.0f));
  EXPECT_TRUE(agent->hasPath());
  // Facing the way it came in on.
  Vec3 facing = agent->transform().forward();
  Vec3 toGoal = glm::normalize(Vec3(3, 0.5f, 0) - p);
  EXPECT_GT(glm::dot(facing, toGoal), 0.9f);
}

TEST_F(NavAgentTest, PlansAgainWhenAnObstacleAppearsInTheWay) {
  qf::NavMeshAgent* agent = Agent({-3, 0, 0});
  ASSERT_TRUE(agent->SetDestination({3, 0, 0}));
  world.Advance(0.2);
  ASSERT_EQ(agent->corners().size(), 1u);  // straight across
  Wall({0, 0, 0}, {0.5f, 2, 10});
  RunClearOfWall(*agent, 8, 0.4f);
  EXPECT_NEAR(agent->remainingDistance(), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(agent->transform().position(), Vec3(3, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(NavAgentTest, HoldsStillWhileStoppedOrPausedAndTurnsNoFasterThanItsAngularSpeed) {
  qf::NavMeshAgent* agent = Agent({0, 0, 0});
  agent->angularSpeed = 90;
  ASSERT_TRUE(agent->SetDestination({10, 0, 0}));  // a right turn from facing +z
  agent->isStopped = true;
  world.Advance(0.5);
  world.clock.setTimeScale(0);
  agent->isStopped = false;
  world.Advance(0.5);
  EXPECT_EQ(agent->transform().position(), Vec3(0.0f));
  world.clock.setTimeScale(1);
  world.Advance(0.5);
  EXPECT_NEAR(agent->transform().position().x, 0.5f * agent->speed, 0.1f);
  // Half a second at 90 degrees a second: 45 degrees of the 90 it has to turn.
  float yaw = glm::degrees(std::atan2(agent->transform().forward().x, agent->transform().forward().z));
  EXPECT_NEAR(yaw, 45.0f, 2.0f);
}

TEST_F(NavAgentTest, AgentsAndObstaclesAreReadFromSceneFiles) {
  qf::test::AssetFolder assets;
  assets.SetBuildList({"Yard"});
  assets.WriteScene("Yard", nlohmann::json::parse(R"({"objects": [
    {"name": "Crate", "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1]},
     "components": [{"type": "NavMeshObstacle", "fields": {"size": [1, 1, 3], "center": [0.5, 0, 0]}}]},
    {"name": "Enemy", "components": [{"type": "NavMeshAgent", "fields": {
      "speed": 2, "angularSpeed": 360, "stoppingDistance": 1.5, "radius": 0.3, "isStopped": true}}]}]})"));
  ASSERT_TRUE(world.scenes.LoadNow("Yard"));
  auto* agent = GameObject::Find("Enemy")->GetComponent<qf::NavMeshAgent>();
  EXPECT_EQ(agent->speed, 2);
  EXPECT_EQ(agent->angularSpeed, 360);
  EXPECT_EQ(agent->stoppingDistance, 1.5f);
  EXPECT_FLOAT_EQ(agent->radius, 0.3f);
  EXPECT_TRUE(agent->isStopped);
  // The crate's footprint follows its object: scaled, turned a quarter, centre offset with it.
  qf::Footprint f = GameObject::Find("Crate")->GetComponent<qf::NavMeshObstacle>()->footprint();
  EXPECT_NEAR(f.center.x, 0, 1e-5f);
  EXPECT_NEAR(f.center.y, -1, 1e-5f);
  EXPECT_NEAR(f.halfSize.x, 1, 1e-5f);
  EXPECT_NEAR(f.halfSize.y, 1.5f, 1e-5f);
  EXPECT_NEAR(f.yaw, glm::half_pi<float>(), 1e-5f);
}

}  // namespace
