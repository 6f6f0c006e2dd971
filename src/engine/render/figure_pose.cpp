/*
 * Passes a state and phase to the one function registered through SetPoseSource, and mixes two
 * finished poses field by field.
 */
#include "engine/render/figure_pose.h"

namespace qf::render {
namespace {

// Null until a source is set; a later call replaces it, and setting null brings back the resting
// pose.
PoseSource& Source() {
  static PoseSource source = nullptr;
  return source;
}

}  // namespace

void SetPoseSource(PoseSource source) { Source() = source; }

FigurePose PoseFor(std::string_view state, float phase) {
  PoseSource source = Source();
  return source ? source(state, phase) : FigurePose{};
}

FigurePose Blend(const FigurePose& from, const FigurePose& to, float weight) {
  // Linear and not clamped: an elbow going from 20 to 60 at weight 0.25 bends 20 + 40 * 0.25 = 30.
  auto mix = [weight](float a, float b) { return a + (b - a) * weight; };
  FigurePose p;
  for (int s : {0, 1}) {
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
