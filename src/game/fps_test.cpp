#include "game/fps_test.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/platform/screen.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/graphics.h"

namespace {

// Frame times add up a hair off round values (fifteen frames of 1/30 s come to a few 1e-8 s short
// of 0.5 s), which would push each update a frame late; within this much the update is due.
constexpr float kDueSlack = 1e-5f;

}  // namespace

void FPSTest::Start() {
  qf::Screen::SetTargetFrameRate(kTargetFrameRate);
  timeleft = updateInterval;
}

// Real frame time: a paused game still has frames, and its scaled rate is 0, not a division by 0.
void FPSTest::Update() {
  const float frameSeconds = qf::Time::unscaledDeltaTime();
  if (frameSeconds <= 0) return;
  timeleft -= frameSeconds;
  accum += qf::Time::timeScale() / frameSeconds;
  ++frames;
  if (timeleft <= kDueSlack) ShowRate();
}

void FPSTest::ShowRate() {
  fpsRate = accum / float(frames);
  if (auto* label = GetComponent<qf::ui::Text>()) label->text = Label(fpsRate);
  timeleft = updateInterval;
  accum = 0;
  frames = 0;
}

std::string FPSTest::Label(float rate) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.2f", rate);
  return std::string("FPS = ") + digits;
}

QF_REGISTER_TYPE(FPSTest) {
  type.field("updateInterval", &FPSTest::updateInterval);
  type.field("accum", &FPSTest::accum);
  type.field("frames", &FPSTest::frames);
  type.field("fpsRate", &FPSTest::fpsRate);
  type.field("timeleft", &FPSTest::timeleft);
  type.op("checkFPSforEveryPlay", &FPSTest::checkFPSforEveryPlay);
}
