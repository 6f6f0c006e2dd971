#pragma once
// `quorbek --check-scenes`: builds every shipped scene and resource and checks what their
// components need (docs/scene-format.md), without running them.
#include <ostream>

#include "app/options.h"

namespace qf {

// Prints one line per refused file and per unmet need; 0 when there is none, 1 otherwise.
int CheckScenes(const Options& options, std::ostream& out);

}  // namespace qf
