// The driver's `sounds` command: the sounds started since the previous call, in order, as
// [{"clip": "button"}, {"clip": "menu_music", "music": "start"}, ...].
#include "app/driver.h"
#include "engine/audio/audio.h"

namespace qf {
namespace {

using nlohmann::json;

json Sounds(Driver&, const std::string&) {
  json sounds = json::array();
  for (auto& played : Audio::TakeNew()) {
    json entry = {{"clip", played.clip}};
    if (!played.music.empty()) entry["music"] = played.music;
    sounds.push_back(entry);
  }
  return sounds;
}

const bool registered = RegisterDriverCommand("sounds", Sounds);

}  // namespace
}  // namespace qf
