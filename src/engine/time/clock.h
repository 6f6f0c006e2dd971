#pragma once
// Game time. Scaled time drives gameplay, delayed calls and routines, and stands still while the
// time scale is 0 (which is how the game pauses); unscaled time always runs.
#include <cstdint>

namespace qf {

// Game time is a sum of frame deltas, so it lands a hair off round values (30 frames of 1/60 s
// add up to 0.49999999999999994 s). A due time within this much of the clock counts as reached.
inline constexpr double kTimeSlack = 1e-9;

// A float (a delay, a time scale) as the decimal it was written as: 0.1f means 0.1, not the
// 0.100000001490116 the float holds, which would make a call due "in 0.1 s" a frame late.
double AsDecimal(float value);

class Clock {
 public:
  static constexpr float kFixedStep = 0.02f;

  // Advances one frame by `unscaledDelta` seconds of real (or simulated) time; returns how many
  // fixed steps the frame owes.
  int BeginFrame(double unscaledDelta);

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) {
    timeScale_ = scale > 0 ? scale : 0;  // negative and NaN scales stop time
    scaleAsDecimal_ = AsDecimal(timeScale_);
  }
  // Inside a fixed step, the delta is the fixed step, as physics code expects.
  float deltaTime() const { return inFixedStep_ ? kFixedStep : float(deltaTime_); }
  void setInFixedStep(bool inStep) { inFixedStep_ = inStep; }
  float unscaledDeltaTime() const { return float(unscaledDelta_); }
  float fixedDeltaTime() const { return kFixedStep; }
  double time() const { return time_; }                 // scaled seconds since start
  double unscaledTime() const { return unscaledTime_; } // real seconds since start
  int64_t frameCount() const { return frameCount_; }

 private:
  float timeScale_ = 1.0f;
  double scaleAsDecimal_ = 1.0;
  double deltaTime_ = 0, unscaledDelta_ = 0;
  double time_ = 0, unscaledTime_ = 0;
  double fixedAccumulator_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

// The running world's clock, as game code reads it.
namespace Time {
Clock& clock();
inline float timeScale() { return clock().timeScale(); }
inline void setTimeScale(float scale) { clock().setTimeScale(scale); }
inline float deltaTime() { return clock().deltaTime(); }
inline float unscaledDeltaTime() { return clock().unscaledDeltaTime(); }
inline float fixedDeltaTime() { return clock().fixedDeltaTime(); }
inline float time() { return float(clock().time()); }
inline double timeAsDouble() { return clock().time(); }
inline float unscaledTime() { return float(clock().unscaledTime()); }
inline float realtimeSinceStartup() { return float(clock().unscaledTime()); }
inline int64_t frameCount() { return clock().frameCount(); }
}  // namespace Time

}  // namespace qf
