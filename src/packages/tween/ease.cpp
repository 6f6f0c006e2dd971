/*
 * Maps progress to eased progress and ties each curve's number to its name. Evaluate pins both
 * ends and leaves the open interval to Curve, which hands most members to tweeny and computes the
 * flash curve itself. The name table serves both EaseName and the enum's registration at start-up,
 * while the default ease is a file-level value that tweens read when they are made.
 */
#include "packages/tween/ease.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <tweeny/easing.h>

#include "engine/reflect/value.h"

namespace qf::tween {
namespace {

using E = tweeny::easing;

// Three flashes over a symmetric in-out base: the value darts past its course and back, and the
// curve is point-symmetric about its middle, so closing mirrors opening.
float InOutFlash(float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  float base = E::quadraticInOut.run(t, 0.0f, 1.0f);
  // The factor sin(pi * t) fades the flashes out at both ends, so the curve still starts at 0 and
  // finishes at 1. At t = 0.25 the base is 0.125 and the flash about -0.177, giving -0.052; at t =
  // 0.75 the mirrored sum is 1.052.
  return base + 0.25f * std::sin(6 * pi * t) * std::sin(pi * t);
}

float Curve(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
    case Ease::InBack: return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::InBounce: return E::bounceIn.run(t, 0.0f, 1.0f);
    case Ease::InCirc: return E::circularIn.run(t, 0.0f, 1.0f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::InElastic: return E::elasticIn.run(t, 0.0f, 1.0f);
    case Ease::InExpo: return E::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBounce: return E::bounceInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCirc: return E::circularInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutFlash: return InOutFlash(t);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuart: return E::quarticInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuint: return E::quinticInOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::InQuart: return E::quarticIn.run(t, 0.0f, 1.0f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack: return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::OutCirc: return E::circularOut.run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::OutExpo: return E::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::OutQuart: return E::quarticOut.run(t, 0.0f, 1.0f);
    case Ease::OutQuint: return E::quinticOut.run(t, 0.0f, 1.0f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
  }
  // Reached only by a number that names no member, such as Ease(30); progress then passes through
  // unchanged.
  return t;
}

// Indexed by the enum's number, so the order must match the declaration of Ease exactly. Swapping
// two entries would register and report wrong names, and a missing one would leave a null pointer
// at the end.
constexpr const char* kNames[kEaseCount] = {
    "Linear",      "InBack",      "InBounce",   "InCirc",     "InCubic",    "InElastic",
    "InExpo",      "InOutBack",   "InOutBounce", "InOutCirc", "InOutCubic", "InOutExpo",
    "InOutFlash",  "InOutQuad",   "InOutQuart", "InOutQuint", "InOutSine",  "InQuad",
    "InQuart",     "InSine",      "OutBack",    "OutBounce",  "OutCirc",    "OutCubic",
    "OutElastic",  "OutExpo",     "OutQuad",    "OutQuart",   "OutQuint",   "OutSine"};

// The usual default of tweening libraries: quick start, gentle arrival.
Ease defaultEase = Ease::OutQuad;

// The bool exists to make the lambda run during static initialisation, which registers the names
// without an explicit call.
const bool enumRegistered = [] {
  std::vector<std::pair<std::string, Ease>> members;
  for (int i = 0; i < kEaseCount; ++i) members.emplace_back(kNames[i], Ease(i));
  RegisterEnum<Ease>(std::move(members));
  return true;
}();

}  // namespace

float Evaluate(Ease ease, float progress) {
  // The textbook Expo curves stop a thousandth short of their ends; a panel must land exactly.
  if (progress <= 0) return 0;
  // Progress beyond either end is held too: 1.2 gives 1, not an extrapolated value.
  if (progress >= 1) return 1;
  return Curve(ease, progress);
}

// A number outside the table gives an empty view; the others point at string literals, so the
// result stays valid for the whole run.
std::string_view EaseName(Ease ease) {
  int i = int(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "";
}

void SetDefaultEase(Ease ease) { defaultEase = ease; }
Ease DefaultEase() { return defaultEase; }

}  // namespace qf::tween
