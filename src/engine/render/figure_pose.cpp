#include "engine/render/figure_pose.h"

#include <algorithm>
#include <cmath>

namespace qf::render {
namespace {

constexpr float kPi = 3.14159265f;
enum Side { kRight = 0, kLeft = 1 };

// A strike's reach: out within a few hundredths of the clip from `on`, held, and back after
// `off`. The windows match the strike events of the animators, so a fist or foot meets its
// target only while its strike is live.
float Reach(float phase, float on, float off) {
  float out = std::clamp((phase - on) / 0.06f, 0.0f, 1.0f);
  float back = std::clamp(1 - (phase - off) / 0.12f, 0.0f, 1.0f);
  return out * back;
}

FigurePose Guard() {
  FigurePose p;
  for (int s : {kRight, kLeft}) {
    p.shoulderPitch[s] = 25;
    p.elbow[s] = 110;
  }
  return p;
}

void Stride(FigurePose& p, float phase, float amplitude) {
  float swing = std::sin(phase * 2 * kPi) * amplitude;
  p.hipPitch[kRight] = swing;
  p.hipPitch[kLeft] = -swing;
  p.knee[kRight] = std::max(0.0f, -swing) * 0.8f;
  p.knee[kLeft] = std::max(0.0f, swing) * 0.8f;
  p.shoulderPitch[kRight] = -swing * 0.7f;
  p.shoulderPitch[kLeft] = swing * 0.7f;
  p.elbow[kRight] = p.elbow[kLeft] = 25;
  p.bob = std::abs(std::sin(phase * 2 * kPi)) * 0.04f;
}

void Punch(FigurePose& p, int side, float reach) {
  p.shoulderPitch[side] += (90 - p.shoulderPitch[side]) * reach;
  p.elbow[side] *= 1 - reach;
  p.lean += 10 * reach;
}

void Kick(FigurePose& p, int side, float reach) {
  p.hipPitch[side] = 95 * reach;
  p.knee[side] = 10 * reach;
  p.hipPitch[1 - side] = -10 * reach;
  p.lean -= 15 * reach;
}

// The right leg swings out to the side and the body turns to the left with it, so the foot
// comes round to the front a third of the way through the strike's window.
void RoundKick(FigurePose& p, float phase, float reach) {
  p.hipOut[kRight] = 80 * reach;
  p.hipPitch[kRight] = 40 * reach;
  p.spin = -360 * std::clamp(phase * 1.4f - 0.2f, 0.0f, 1.0f);
}

}  // namespace

FigurePose PoseFor(std::string_view state, float phase) {
  FigurePose p = Guard();
  if (state == "Walk") Stride(p, phase, 30);
  else if (state == "Run") Stride(p, phase, 50);
  else if (state == "Punch" || state == "Attack1") Punch(p, kRight, Reach(phase, state == "Punch" ? 0.22f : 0.3f, state == "Punch" ? 0.67f : 0.6f));
  else if (state == "Kick" || state == "Attack2" || state == "Kick1") Kick(p, kRight, state == "Kick1" ? Reach(phase, 0.1f, 0.7f) : Reach(phase, 0.32f, 0.64f));
  else if (state == "RoundKick") RoundKick(p, phase, Reach(phase, 0.39f, 0.67f));
  else if (state == "Combo1") {
    Punch(p, kRight, Reach(phase, 0.125f, 0.25f));
    Punch(p, kLeft, Reach(phase, 0.3f, 0.42f));
    Kick(p, kRight, Reach(phase, 0.5f, 0.83f));
  } else if (state == "Combo2") {
    Kick(p, kLeft, Reach(phase, 0.14f, 0.5f));
    RoundKick(p, (phase - 0.5f) / 0.5f, Reach(phase, 0.57f, 0.86f));
  } else if (state == "WeaponSwing") {
    float t = Reach(phase, 0.05f, 0.8f);
    p.shoulderPitch[kRight] = 160 - 100 * std::clamp((phase - 0.25f) / 0.35f, 0.0f, 1.0f) * t;
    p.elbow[kRight] = 20;
  } else if (state == "Block") {
    for (int s : {kRight, kLeft}) {
      p.shoulderPitch[s] = 100;
      p.elbow[s] = 130;
      p.shoulderOut[s] = 15;
    }
  } else if (state == "Victory") {
    for (int s : {kRight, kLeft}) {
      p.shoulderPitch[s] = 0;
      p.shoulderOut[s] = 160;
      p.elbow[s] = 10;
    }
    p.bob = std::abs(std::sin(phase * 6 * kPi)) * 0.15f;
  } else if (state == "Thrown") {
    p.fall = 60 * Reach(phase, 0.0f, 0.8f);
  } else if (state == "Dead") {
    p.fall = 90 * std::clamp(phase * 1.5f, 0.0f, 1.0f);
    for (int s : {kRight, kLeft}) p.shoulderPitch[s] = p.elbow[s] = 0;
    p.shoulderOut[kRight] = p.shoulderOut[kLeft] = 60;
  } else {  // Idle and anything else: a breathing guard
    p.bob = std::sin(phase * 2 * kPi) * 0.015f;
  }
  return p;
}

FigurePose Blend(const FigurePose& from, const FigurePose& to, float weight) {
  auto mix = [weight](float a, float b) { return a + (b - a) * weight; };
  FigurePose p;
  for (int s : {kRight, kLeft}) {
    p.shoulderPitch[s] = mix(from.shoulderPitch[s], to.shoulderPitch[s]);
    p.shoulderOut[s] = mix(from.shoulderOut[s], to.shoulderOut[s]);
    p.elbow[s] = mix(from.elbow[s], to.elbow[s]);
    p.hipPitch[s] = mix(from.hipPitch[s], to.hipPitch[s]);
    p.hipOut[s] = mix(from.hipOut[s], to.hipOut[s]);
    p.knee[s] = mix(from.knee[s], to.knee[s]);
  }
  p.lean = mix(from.lean, to.lean);
  p.fall = mix(from.fall, to.fall);
  p.spin = mix(from.spin, to.spin);
  p.bob = mix(from.bob, to.bob);
  return p;
}

}  // namespace qf::render
