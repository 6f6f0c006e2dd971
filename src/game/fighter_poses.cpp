// How the fighter and the enemies look in each state of their animators (assets/animators/):
// the pose source the 3D view's figures and their bones are posed from, registered at start.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/figure_pose.h"

namespace {

using qf::render::FigurePose;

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

void WeaponSwing(FigurePose& p, float phase) {
  float t = Reach(phase, 0.05f, 0.8f);
  p.shoulderPitch[kRight] = 160 - 100 * std::clamp((phase - 0.25f) / 0.35f, 0.0f, 1.0f) * t;
  p.elbow[kRight] = 20;
}

void Block(FigurePose& p) {
  for (int s : {kRight, kLeft}) {
    p.shoulderPitch[s] = 100;
    p.elbow[s] = 130;
    p.shoulderOut[s] = 15;
  }
}

void Victory(FigurePose& p, float phase) {
  for (int s : {kRight, kLeft}) {
    p.shoulderPitch[s] = 0;
    p.shoulderOut[s] = 160;
    p.elbow[s] = 10;
  }
  p.bob = std::abs(std::sin(phase * 6 * kPi)) * 0.15f;
}

void Dead(FigurePose& p, float phase) {
  p.fall = 90 * std::clamp(phase * 1.5f, 0.0f, 1.0f);
  for (int s : {kRight, kLeft}) p.shoulderPitch[s] = p.elbow[s] = 0;
  p.shoulderOut[kRight] = p.shoulderOut[kLeft] = 60;
}

// Each state over the guard, with its strike windows (fractions of the state's clip).
struct StatePose {
  std::string_view state;
  void (*pose)(FigurePose& p, float phase);
};
constexpr StatePose kPoses[] = {
    {"Walk", [](FigurePose& p, float t) { Stride(p, t, 30); }},
    {"Run", [](FigurePose& p, float t) { Stride(p, t, 50); }},
    {"Punch", [](FigurePose& p, float t) { Punch(p, kRight, Reach(t, 0.22f, 0.67f)); }},
    {"Attack1", [](FigurePose& p, float t) { Punch(p, kRight, Reach(t, 0.3f, 0.6f)); }},
    {"Kick", [](FigurePose& p, float t) { Kick(p, kRight, Reach(t, 0.32f, 0.64f)); }},
    {"Attack2", [](FigurePose& p, float t) { Kick(p, kRight, Reach(t, 0.32f, 0.64f)); }},
    {"Kick1", [](FigurePose& p, float t) { Kick(p, kRight, Reach(t, 0.1f, 0.7f)); }},
    {"RoundKick", [](FigurePose& p, float t) { RoundKick(p, t, Reach(t, 0.39f, 0.67f)); }},
    {"Combo1",
     [](FigurePose& p, float t) {
       Punch(p, kRight, Reach(t, 0.125f, 0.25f));
       Punch(p, kLeft, Reach(t, 0.3f, 0.42f));
       Kick(p, kRight, Reach(t, 0.5f, 0.83f));
     }},
    {"Combo2",
     [](FigurePose& p, float t) {
       Kick(p, kLeft, Reach(t, 0.14f, 0.5f));
       RoundKick(p, (t - 0.5f) / 0.5f, Reach(t, 0.57f, 0.86f));  // in the second half of the clip
     }},
    {"WeaponSwing", WeaponSwing},
    {"Block", [](FigurePose& p, float) { Block(p); }},
    {"Victory", Victory},
    {"Thrown", [](FigurePose& p, float t) { p.fall = 60 * Reach(t, 0.0f, 0.8f); }},
    {"Dead", Dead},
};

FigurePose FighterPose(std::string_view state, float phase) {
  FigurePose p = Guard();
  auto known = std::ranges::find(kPoses, state, &StatePose::state);
  if (known != std::end(kPoses)) known->pose(p, phase);
  else p.bob = std::sin(phase * 2 * kPi) * 0.015f;  // Idle and anything else: a breathing guard
  return p;
}

const bool kRegistered = [] {
  qf::render::SetPoseSource(FighterPose);
  return true;
}();

}  // namespace
