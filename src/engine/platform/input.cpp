#include "engine/platform/input.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "engine/core/world.h"

namespace qf::Input {
namespace {

struct KeyState {
  bool held = false;
  int64_t downFrame = -1;  // the frame that sees the last down edge
  int64_t upFrame = -1;
};

std::unordered_map<std::string, KeyState>& Keys() {
  static std::unordered_map<std::string, KeyState> keys;
  return keys;
}

Vec2 stick{0.0f};
Vec2 mouse{-1.0f};
float sensitivity = 1;

bool KnownKey(const std::string& name) {
  static const char* kNamed[] = {"escape", "return", "keypad enter", "backspace", "tab", "space", "delete",
                                 "up", "down", "left", "right", "left shift", "right shift", "left ctrl",
                                 "right ctrl", "left alt", "right alt"};
  if (name.size() == 1) return std::isalnum(static_cast<unsigned char>(name[0])) != 0;
  if (name.size() <= 3 && name[0] == 'f') {  // f1 to f12
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
      n = n * 10 + (name[i] - '0');
    }
    return n >= 1 && n <= 12 && name[1] != '0';
  }
  return std::any_of(std::begin(kNamed), std::end(kNamed), [&](const char* k) { return name == k; });
}

std::string Lower(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Frame numbers come from the running world; an event arrives between frames (or during one,
// from the backend's poll), so its edge belongs to the frame that runs next.
int64_t ThisFrame() { return World::Exists() ? World::Current().clock.frameCount() : 0; }

const KeyState* Find(std::string_view name) {
  // Until a key is pressed there is nothing to find: headless, the bot never presses one, and
  // the keys' shortcuts and the walk ask for a dozen keys a frame.
  if (Keys().empty()) return nullptr;
  auto it = Keys().find(Lower(name));
  return it == Keys().end() ? nullptr : &it->second;
}

}  // namespace

bool IsKey(std::string_view name) { return KnownKey(Lower(name)); }

bool GetKey(std::string_view name) {
  const KeyState* key = Find(name);
  return key && key->held;
}

bool GetKeyDown(std::string_view name) {
  const KeyState* key = Find(name);
  return key && key->downFrame == ThisFrame();
}

bool GetKeyUp(std::string_view name) {
  const KeyState* key = Find(name);
  return key && key->upFrame == ThisFrame();
}

bool SetKey(std::string_view name, bool down) {
  std::string key = Lower(name);
  if (!KnownKey(key)) return false;
  KeyState& state = Keys()[key];
  if (state.held == down) return true;  // auto-repeat and doubled events are no new edge
  state.held = down;
  (down ? state.downFrame : state.upFrame) = ThisFrame() + 1;
  return true;
}

float stickSensitivity() { return sensitivity; }
void SetStickSensitivity(float value) { sensitivity = std::clamp(value, 0.1f, 2.0f); }

Vec2 SteeredAxis(Vec2 deflection) {
  Vec2 steered = deflection * sensitivity;
  float length = glm::length(steered);
  return length > 1 ? steered / length : steered;
}

Vec2 axis() { return stick; }
void SetAxis(Vec2 value) { stick = glm::clamp(value, Vec2(-1.0f), Vec2(1.0f)); }

Vec2 mousePosition() { return mouse; }
void SetMousePosition(Vec2 pixels) { mouse = pixels; }

void Reset() {
  Keys().clear();
  stick = Vec2(0.0f);
  mouse = Vec2(-1.0f);
  sensitivity = 1;
}

}  // namespace qf::Input
