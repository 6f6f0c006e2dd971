#pragma once
// The game's identity, which each of its programs (the game, the makers' ad tool) and the tests
// give the engine first thing: its name, its reverse-domain id (store page, icon, launcher:
// dist/linux/ and cmake/install.cmake use the same) and the folder name of its data, its
// installed assets and its reminder's timer.
#include "engine/platform/application.h"

namespace qf {

inline Application::Identity ProductIdentity() { return {"Quorbek Fight", "games.quorbek.fight", "quorbek-fight"}; }

}  // namespace qf
