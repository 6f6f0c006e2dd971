#pragma once
// The fight's keys: W A S D and the arrow keys walk, and a game controller's buttons stand for
// the fighting keys (A punch "j", B kick "k", X and Y the combos "u" and "i", right shoulder
// block "l", left shoulder weapon "o", Start and Back pause "escape") and its d-pad for the
// arrows. Given to the window's input and the headless steering when a run starts.
#include "engine/render/play_input.h"

namespace qf {

render::PlayKeys FightKeys();

}  // namespace qf
