#include "app/check_scenes.h"

#include "engine/core/scene_check.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"

namespace qf {

int CheckScenes(const Options& options, std::ostream& out) {
  if (!options.assets.empty()) Assets::SetRoot(options.assets);
  Log::SetEcho(false);  // what a build logs on the way is not the check's answer
  World world;          // components are built as for a load, in a world that never runs
  auto lines = CheckAllScenes();
  for (auto& line : lines) out << line << "\n";
  if (lines.empty()) out << "every scene and resource has what its components need\n";
  return lines.empty() ? 0 : 1;
}

}  // namespace qf
