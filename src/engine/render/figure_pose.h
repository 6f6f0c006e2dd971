#pragma once
// The pose of an articulated figure (torso, head, two arms, two legs) from its animator's state.
// Angles are degrees: a positive shoulder or hip pitch swings the limb forward (90 points it
// straight ahead), a positive elbow or knee bends it; `fall` tips the whole figure backwards
// about its feet (90 lies on its back), `spin` turns it about its vertical.
//
// How each state looks is the game's: it registers a pose source at start, and `PoseFor` asks
// it. The engine names no state.
#include <string_view>

namespace qf::render {

struct FigurePose {
  float shoulderPitch[2] = {0, 0};  // 0 right, 1 left
  float shoulderOut[2] = {8, 8};    // away from the body, sideways
  float elbow[2] = {0, 0};
  float hipPitch[2] = {0, 0};
  float hipOut[2] = {0, 0};
  float knee[2] = {0, 0};
  float lean = 0;  // torso forward
  float fall = 0;
  float spin = 0;
  float bob = 0;  // metres up or down
};

// The pose of a state at `phase` (0 to 1 through its clip).
using PoseSource = FigurePose (*)(std::string_view state, float phase);
void SetPoseSource(PoseSource source);

// The registered source's pose; without one the figure stands at rest (a default FigurePose).
FigurePose PoseFor(std::string_view state, float phase);
// `weight` of `to` mixed over `from`.
FigurePose Blend(const FigurePose& from, const FigurePose& to, float weight);

}  // namespace qf::render
