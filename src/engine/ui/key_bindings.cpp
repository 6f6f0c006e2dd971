#include "engine/ui/key_bindings.h"

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/ui/controls.h"

namespace qf::ui::KeyBindings {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;  // a few dozen bindings need far less

// Keyboard key to the game key it works; keys that are themselves are left out, so the map is
// always a permutation of the keys it names.
std::map<std::string, std::string, std::less<>> routes;
std::function<void(const std::string&)> capture;
std::string file;  // where changes are kept; none until Open

void Store() {
  if (file.empty()) return;
  nlohmann::json bindings = nlohmann::json::object();
  for (auto& [key, game] : routes) bindings[key] = game;
  if (std::string error; !Assets::WriteText(file, nlohmann::json{{"bindings", bindings}}.dump(2) + "\n", error))
    Log::Warning("key bindings: " + error);
}

std::string Route(std::string_view key) {
  auto it = routes.find(key);
  return it == routes.end() ? std::string(key) : it->second;
}

void SetRoute(const std::string& key, const std::string& gameKey) {
  if (key == gameKey) routes.erase(key);
  else routes[key] = gameKey;
}

}  // namespace

std::string KeyFor(std::string_view gameKey) {
  for (auto& [key, game] : routes)
    if (game == gameKey) return key;
  return std::string(gameKey);
}

void Bind(std::string_view gameKey, std::string_view key) {
  std::string previousKey = KeyFor(gameKey);
  std::string displaced = Route(key);
  SetRoute(std::string(key), std::string(gameKey));
  if (previousKey != key) SetRoute(previousKey, displaced);
  Store();
}

void Reset() {
  routes.clear();
  Store();
}

bool Open(const std::string& path, std::string& error) {
  file = path;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    routes.clear();
    return true;
  }
  if (std::filesystem::file_size(path, ec) > kMaxFileBytes) {
    error = path + ": larger than a key bindings file can be";
    return false;
  }
  auto doc = Assets::ReadJson(path, &error);
  if (!doc) return false;
  const nlohmann::json* bindings = doc->is_object() ? &(*doc)["bindings"] : nullptr;
  if (!bindings || !bindings->is_object()) {
    error = path + ": no \"bindings\" object";
    return false;
  }
  std::map<std::string, std::string, std::less<>> read;
  std::set<std::string> keys, works;
  for (auto& [key, game] : bindings->items()) {
    if (!game.is_string() || key.empty() || game.get<std::string>().empty()) {
      error = path + ": the binding of \"" + key + "\" is not a key name";
      return false;
    }
    keys.insert(key);
    works.insert(game.get<std::string>());
    if (key != game.get<std::string>()) read[key] = game.get<std::string>();
  }
  // Each key works one game key and each game key is worked by one key, as Bind keeps them.
  if (keys != works || works.size() != bindings->size()) {
    error = path + ": the bindings leave a game key without a key or give it two";
    return false;
  }
  routes = std::move(read);
  return true;
}

void Press(std::string_view key, bool down) {
  if (down && capture) {
    std::exchange(capture, nullptr)(std::string(key));
    return;
  }
  std::string gameKey = Route(key);
  down ? Keyboard::KeyDown(gameKey) : Keyboard::KeyUp(gameKey);
}

void Capture(std::function<void(const std::string& key)> onKey) { capture = std::move(onKey); }
void CancelCapture() { capture = nullptr; }
bool capturing() { return bool(capture); }

}  // namespace qf::ui::KeyBindings
