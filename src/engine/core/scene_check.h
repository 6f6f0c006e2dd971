#pragma once
// Scene checks: what the components of a scene or resource need (declared beside their
// registration, see needs.h) and did not get. Loading a scene or a resource logs one warning
// for each unmet need; the game's `--check-scenes` checks every shipped file at once.
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace qf {

// One line per unmet need of a component, per wired call whose target lacks the component it
// calls, and per wired argument the called component cannot take:
//   "FILE: object 'PATH': component 'TYPE', field 'FIELD': WHAT"
std::vector<std::string> UnmetNeeds(const BuiltObjects& built, const std::string& label);

// Logs each unmet need as a warning.
void WarnUnmetNeeds(const BuiltObjects& built, const std::string& label);

// Builds every scene of the build list and every resource, and answers one line per file that
// is refused and per unmet need; empty when all is well.
std::vector<std::string> CheckAllScenes();

}  // namespace qf
