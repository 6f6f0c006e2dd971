// The frame-rate label and the rotating cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/time/clock.h"
#include "engine/ui/graphics.h"
#include "engine/ui/textures.h"
#include "game/fps_test.h"
#include "game/rotating_cursor.h"

namespace {

using qf::Vec2;

class FPSTestTest : public ::testing::Test {
 protected:
  qf::World world;
  qf::GameObject* object = world.CreateObject("FPS");
  qf::ui::Text* label = object->AddComponent<qf::ui::Text>();
  FPSTest* fps = object->AddComponent<FPSTest>();
};

TEST_F(FPSTestTest, ShowsTheMeanRateScaledByTheTimeScaleTwiceASecond) {
  struct Case {
    float timeScale;
    const char* label;
  };
  const Case cases[] = {{1, "FPS = 30.00"}, {0.5f, "FPS = 15.00"}, {0, "FPS = 0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    qf::Time::setTimeScale(c.timeScale);
    label->text.clear();
    int updates = 0;
    for (int frame = 0; frame < 60; ++frame) {  // two seconds at a steady 30 frames a second
      world.Frame(1.0 / 30);
      if (fps->frames == 0) ++updates;
    }
    EXPECT_EQ(label->text, c.label);
    EXPECT_EQ(updates, 4);
  }
  EXPECT_EQ(qf::Screen::targetFrameRate(), 60);
}

TEST_F(FPSTestTest, TheRateIsTheMeanOfThePerFrameRates) {
  world.Frame(1.0 / 60);  // the start pass
  fps->timeleft = 0.3f;
  fps->accum = 0;
  fps->frames = 0;
  for (double frame : {0.1, 0.1, 0.05, 0.05}) world.Frame(frame);  // 10, 10, 20 and 20 a second
  EXPECT_EQ(label->text, "FPS = 15.00");
}

class RotatingCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::gui::Reset();
    qf::Input::Reset();
    qf::ui::Textures::Put("cursor-test", {32, 16, std::vector<uint8_t>(32 * 16 * 4, 255)});
    qf::Input::SetMousePosition({100, 100});
    cursor = object->AddComponent<RotatingCursor>();
    cursor->cursorTexture = "cursor-test";
    cursor->smoothness = 0;
    world.Frame(1.0 / 60);
  }
  void TearDown() override {
    qf::ui::Textures::Remove("cursor-test");
    qf::Input::Reset();
    qf::gui::Reset();
    qf::Cursor::visible = true;
  }

  // Moves the pointer by (dx, dy) screen pixels (y up) and runs one GUI pass.
  void Move(float dx, float dy) {
    qf::Input::SetMousePosition(qf::Input::mousePosition() + Vec2(dx, dy));
    world.Frame(1.0 / 60);
  }
  float ScreenHeight() const { return qf::gui::ScreenSize().y; }

  qf::World world;
  qf::GameObject* object = world.CreateObject("Cursor");
  RotatingCursor* cursor = nullptr;
};

TEST_F(RotatingCursorTest, HidesTheSystemCursorWhileItIsShown) {
  EXPECT_FALSE(qf::Cursor::visible);
  object->SetActive(false);
  EXPECT_TRUE(qf::Cursor::visible);
}

TEST_F(RotatingCursorTest, DrawsThePictureAtThePointerTurnedAroundIt) {
  cursor->scale = 2;
  cursor->pixelsHotSpot = {4, 6};
  cursor->textureAngle = 15;
  cursor->angle = 30;
  world.Frame(1.0 / 60);
  const float y = ScreenHeight() - 100;
  const auto& pass = qf::gui::LastPass();
  ASSERT_EQ(pass.size(), 1u);
  EXPECT_EQ(pass[0].text, "cursor-test");
  EXPECT_EQ(pass[0].rect, (qf::gui::Rect{96, y - 6, 64, 32}));
  // Turned 15 + 90 + 30 degrees clockwise (y runs down) around the pointer, which stays put.
  const glm::vec3 pivot = pass[0].matrix * glm::vec3(100, y, 1);
  const glm::vec3 right = pass[0].matrix * glm::vec3(120, y, 1);
  const float leg = 20 * std::sqrt(0.5f);
  EXPECT_NEAR(pivot.x, 100, 1e-3);
  EXPECT_NEAR(pivot.y, y, 1e-3);
  EXPECT_NEAR(right.x, 100 - leg, 1e-3);
  EXPECT_NEAR(right.y, y + leg, 1e-3);
}

TEST_F(RotatingCursorTest, TurnsTowardTheMovementAtMost10DegreesAPass) {
  struct Step {
    Vec2 move;  // screen pixels, y up
    float angle;
  };
  // GUI y runs down: moving down the screen is +90 degrees, moving left 180.
  const Step steps[] = {
      {{0, 0}, 0},     {{5, 0}, 0},     {{0, -5}, 10},   {{0, -5}, 20},  {{0, 0}, 20},
      {{-5, 0}, 30},   {{-5, 0}, 40},   {{5, 0}, 30},    {{0, 5}, 20},
  };
  for (const Step& s : steps) {
    Move(s.move.x, s.move.y);
    EXPECT_FLOAT_EQ(cursor->angle, s.angle) << s.move.x << "," << s.move.y;
  }
}

TEST_F(RotatingCursorTest, SmoothnessBlendsPartOfTheWayBeforeTheCap) {
  cursor->smoothness = 0.8f;
  Move(0, -5);  // toward +90: a fifth of the way is 18, capped at 10
  EXPECT_FLOAT_EQ(cursor->angle, 10);
  cursor->angle = 85;
  Move(0, -5);  // a fifth of the remaining 5
  EXPECT_FLOAT_EQ(cursor->angle, 86);
}

TEST_F(RotatingCursorTest, TurnsTheShorterWayRound) {
  cursor->angle = 170;
  Move(0, 5);  // toward -90: 100 degrees further on, rather than 260 back
  EXPECT_FLOAT_EQ(cursor->angle, 180);
}

}  // namespace
