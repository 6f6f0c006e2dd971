#pragma once
// A frame-rate label for test runs: twice a second (by default) the text label on the same object
// shows the mean of the per-frame rates since the last update, scaled by the time scale, so it
// reads 0.00 while the game is paused. It also asks the platform for 60 frames per second.
#include <string>

#include "engine/core/component.h"

class FPSTest : public qf::Component {
 public:
  static constexpr int kTargetFrameRate = 60;

  float updateInterval = 0.5f;
  float accum = 0;
  int frames = 0;
  float fpsRate = 0;
  float timeleft = 0;

  void Start() override;
  void Update() override;
  void checkFPSforEveryPlay() {}  // kept for scenes that wire it; does nothing

  // "FPS = " and the rate with two decimals.
  static std::string Label(float rate);

 private:
  void ShowRate();
};
