// What the player sees of a fight on the shipped gameplay scene: the fighter and the nearest
// enemy on screen and clear of the HUD, in a wide and a tall window, at every level's start and
// through a fight; and no camera, cut-scenes included, inside a building.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/scene_pass.h"
#include "engine/render/scene_shapes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "game/nearest_enemy.h"
#include "game/shipped_level.h"

namespace qf::test {
namespace {

struct Window {
  const char* name;
  Vec2 size;
};
const Window kWindows[] = {{"1920x1080", {1920, 1080}}, {"1080x1920", {1080, 1920}}};

class FightCameraTest : public ShippedLevel {
 protected:
  // Feet, chest and head of a standing figure must each be on screen and under no HUD panel.
  void ExpectFramed(GameObject& who, const char* role) {
    float scale = 1;
    if (auto* figure = who.GetComponent<render::Figure>()) scale = figure->height;
    Camera* camera = Camera::current();
    ASSERT_NE(camera, nullptr);
    const Vec2 screen = ui::ScreenSize();
    for (const Window& window : kWindows) {
      ui::SetScreenSize(window.size);
      const std::vector<ui::Placement> panels = HudPanels();
      glm::mat4 viewProjection = render::ScenePassRenderer::ViewProjection(*camera, window.size.x / window.size.y);
      for (float height : {0.15f, 1.1f, 1.65f}) {
        glm::vec4 clip = viewProjection * glm::vec4(who.transform.position() + Vec3(0, height * scale, 0), 1);
        std::string where = std::string(role) + " at " + std::to_string(height) + " m in " + window.name;
        ASSERT_GT(clip.w, 0) << where << ": behind the camera";
        Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        EXPECT_LT(std::abs(ndc.x), 0.97f) << where << ": off screen";
        EXPECT_LT(std::abs(ndc.y), 0.97f) << where << ": off screen";
        Vec2 pixel = (ndc + 1.0f) * 0.5f * window.size;  // the UI's y is up too
        for (const ui::Placement& panel : panels)
          EXPECT_FALSE(panel.Contains(pixel)) << where << ": under " << panel.object->name;
      }
    }
    ui::SetScreenSize(screen);
  }
  // The fighter's body does not hide the opponent it faces: the opponent's chest is outside the
  // box the fighter covers on screen (shoulder to shoulder, feet to head).
  void ExpectBeside(GameObject& opponent) {
    Camera* camera = Camera::current();
    glm::mat4 viewProjection = render::ScenePassRenderer::ViewProjection(*camera, 16.0f / 9);
    auto onScreen = [&](Vec3 point) {
      glm::vec4 clip = viewProjection * glm::vec4(point, 1);
      return Vec2(clip.x, clip.y) / clip.w;
    };
    Vec3 feet = Fighter().transform.position(), right = camera->gameObject()->transform.right() * 0.25f;
    Vec2 low = glm::min(onScreen(feet - right), onScreen(feet + Vec3(0, 1.8f, 0) + right));
    Vec2 high = glm::max(onScreen(feet - right), onScreen(feet + Vec3(0, 1.8f, 0) + right));
    Vec2 chest = onScreen(opponent.transform.position() + Vec3(0, 1.1f, 0));
    bool hidden = chest.x > low.x && chest.x < high.x && chest.y > low.y && chest.y < high.y;
    EXPECT_FALSE(hidden) << "the fighter hides " << opponent.name;
  }
  // Everything drawn on the HUD's bars and controls (the health bar, the counter, the buttons).
  static std::vector<ui::Placement> HudPanels() {
    std::vector<ui::Placement> panels;
    for (const ui::Placement& placed : ui::LayoutScreen()) {
      auto* graphic = placed.object->GetComponent<ui::Graphic>();
      if (!graphic || graphic->color.a <= 0.05f) continue;
      for (GameObject* up = placed.object->parent(); up; up = up->parent())
        if (up->name == "HudControls" || up->name == "MobileControls") {
          panels.push_back(placed);
          break;
        }
    }
    return panels;
  }
  // Whether a point is within a drawn box that has a solid collider (a building, a wall, a car).
  static std::string SolidAround(Vec3 point) {
    for (const render::MeshShape* shape : render::MeshShape::live()) {
      GameObject* object = shape->gameObject();
      auto* collider = object->GetComponent<BoxCollider>();
      if (shape->shape != render::MeshShape::Kind::Box || !collider || collider->isTrigger) continue;
      glm::mat4 box = glm::scale(glm::translate(object->transform.localToWorld(), shape->center), shape->size);
      Vec3 local(glm::inverse(box) * glm::vec4(point, 1));
      if (std::abs(local.x) < 0.5f && std::abs(local.y) < 0.5f && std::abs(local.z) < 0.5f) return object->name;
    }
    return "";
  }
  void ExpectCameraInTheOpen(const std::string& when) {
    Camera* camera = Camera::current();
    ASSERT_NE(camera, nullptr);
    std::string inside = SolidAround(camera->gameObject()->transform.position());
    EXPECT_EQ(inside, "") << when << ": the camera is inside " << inside;
  }
  GameObject* NearestEnemy(float range = 1000) {
    return game::NearestEnemy(Fighter().transform.position(), range);
  }
};

TEST_F(FightCameraTest, EveryLevelStartsWithTheFighterAndTheNearestEnemyInView) {
  for (int level = 0; level < 12; ++level) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    StartLevel(level);
    Run("wait 1");
    GameObject* enemy = NearestEnemy();
    ASSERT_NE(enemy, nullptr);
    ExpectFramed(Fighter(), "fighter");
    ExpectFramed(*enemy, "nearest enemy");
    ExpectCameraInTheOpen("start");
  }
}

// A fight as a player fights it: walk at the nearest enemy and punch it once in reach. Each
// time the camera has had a second to swing to a new nearest enemy, both are in view.
TEST_F(FightCameraTest, AFightKeepsTheFighterAndItsOpponentInView) {
  for (int level : {0, 5}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    StartLevel(level);
    ASSERT_NO_FATAL_FAILURE(OpenAttackGate());
    GameObject* opponent = nullptr;
    float facedFor = 0;
    int framedChecks = 0;
    for (float time = 0; time < 20; time += 0.25f) {
      GameObject* enemy = NearestEnemy();
      if (!enemy) break;
      facedFor = enemy == opponent ? facedFor + 0.25f : 0;
      opponent = enemy;
      if (facedFor >= 1 && GroundDistance(*enemy, Fighter()) < 6) {
        ExpectFramed(Fighter(), "fighter");
        ExpectFramed(*enemy, "opponent");
        ExpectBeside(*enemy);
        ++framedChecks;
      }
      ExpectCameraInTheOpen("t " + std::to_string(time));
      if (GroundDistance(*enemy, Fighter()) > 1.2f) {
        Run("axis 0 1");  // the camera swings behind the fighter toward it: up walks at it
      } else {
        Run("axis 0 0");
        Try("click Canvas/MobileControls/PunchButton");  // refused while the last punch locks it
      }
      Run("wait 0.25");
    }
    EXPECT_GE(framedChecks, 4);
  }
}

// Backed against a building, the camera stands in the street before it.
TEST_F(FightCameraTest, TheCameraStaysOutOfABuildingBehindTheFighter) {
  StartLevel();
  for (float sign : {-1.0f, 1.0f}) {
    Fighter().transform.setPosition({sign * 5.0f, 0, -13});
    Fighter().transform.LookAt(Fighter().transform.position() + Vec3(-sign, 0, 0));
    for (int frame = 0; frame < 90; ++frame) {
      Run("frames 1");
      ASSERT_NO_FATAL_FAILURE(ExpectCameraInTheOpen("frame " + std::to_string(frame)));
    }
    ExpectFramed(Fighter(), "fighter");
  }
}

TEST_F(FightCameraTest, NeitherCutSceneFliesThroughABuilding) {
  for (const char* cutScene : {"CutSceneArrival", "CutSceneFlyover"}) {
    SCOPED_TRACE(cutScene);
    int loads = 0;
    do {
      LoadLevel();
      Run("frames 1");
    } while (!Active(cutScene) && ++loads < 40);
    ASSERT_TRUE(Active(cutScene));
    for (float time = 0; time < 16.5f; time += 0.1f) {
      ASSERT_NO_FATAL_FAILURE(ExpectCameraInTheOpen("t " + std::to_string(time)));
      Run("wait 0.1");
    }
  }
}

}  // namespace
}  // namespace qf::test
