#include "engine/time/clock.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>

namespace qf {

namespace {

// The shortest text that reads back as the same float is the decimal the caller wrote. The
// usual delays have few decimals: the first of up to six that reads back is that text's value
// (the product is exact below a million; a tie between two candidates that read back is left
// to the text).
double DecimalOf(float value) {
  constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (std::fabs(value) < 1e6f)
    for (double power : kPowers) {
      const double scaled = double(value) * power;
      const double digits = std::nearbyint(scaled);
      if (std::fabs(scaled - digits) == 0.5) {
        if (float(std::floor(scaled) / power) == value || float(std::ceil(scaled) / power) == value) break;
        continue;
      }
      if (float(digits / power) == value) return digits / power;
    }
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  double decimal = value;
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, decimal);
  return decimal;
}

}  // namespace

double AsDecimal(float value) {
  // A delay tends to repeat (a constant at a call site, a repeating call's rate): the last
  // answer is kept, by the float's bits.
  thread_local uint32_t lastBits = 0;
  thread_local double lastDecimal = 0;
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  if (bits == lastBits) return lastDecimal;
  lastBits = bits;
  return lastDecimal = DecimalOf(value);
}

int Clock::BeginFrame(double unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  // A long stall (debugger, suspended laptop) must not replay minutes of physics at once.
  constexpr double kMaxDelta = 1.0 / 3.0;
  if (unscaledDelta > kMaxDelta) unscaledDelta = kMaxDelta;
  ++frameCount_;
  unscaledDelta_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  deltaTime_ = unscaledDelta * scaleAsDecimal_;
  time_ += deltaTime_;
  if (timeScale_ == 0) return 0;
  fixedAccumulator_ += deltaTime_;
  // A tiny tolerance so that 0.02 s of float-ish frame time is one step, not zero.
  int steps = 0;
  while (fixedAccumulator_ + kTimeSlack >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    ++steps;
  }
  return steps;
}

}  // namespace qf
