#include "engine/render/play_input.h"

#include "engine/platform/sdl_library.h"

#include <cmath>

#include "engine/platform/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/joystick.h"
#include "engine/ui/menu_focus.h"

namespace qf::render {
namespace {

constexpr float kDeadZone = 0.18f;

float StickValue(Sint16 raw) {
  float v = float(raw) / 32767.0f;
  return std::abs(v) < kDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

PlayKeys& Current() {
  static PlayKeys keys;
  return keys;
}

bool Held(const std::vector<std::string>& keys) {
  for (const std::string& key : keys)
    if (Input::GetKey(key)) return true;
  return false;
}

// In a menu A presses the focused button and B goes back (in a fight no menu screen is open, and
// they only punch and kick).
void WorkMenu(int sdlButton) {
  if (sdlButton == SDL_CONTROLLER_BUTTON_A) ui::MenuFocus::Press();
  if (sdlButton == SDL_CONTROLLER_BUTTON_B) ui::MenuFocus::Back();
}

}  // namespace

PlayInput::PlayInput() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }

PlayInput::~PlayInput() {
  if (controller_) SDL_GameControllerClose(controller_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PlayInput::SetKeys(const PlayKeys& keys) { Current() = keys; }

Vec2 PlayInput::KeyAxis() {
  const PlayKeys& keys = Current();
  Vec2 axis(0.0f);
  if (Held(keys.right)) axis.x += 1;
  if (Held(keys.left)) axis.x -= 1;
  if (Held(keys.up)) axis.y += 1;
  if (Held(keys.down)) axis.y -= 1;
  float length = glm::length(axis);
  return length > 1 ? axis / length : axis;
}

std::string PlayInput::KeyForButton(int sdlButton) {
  // By SDL's name, asked only here: a button event means SDL is loaded, and a headless run,
  // which gives the keys too, never loads it.
  const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(sdlButton));
  if (!name) return "";
  for (const auto& [button, key] : Current().buttons)
    if (button == name) return key;
  return "";
}

void PlayInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (!controller_) controller_ = SDL_GameControllerOpen(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && event.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_))) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        stick_ = Vec2(0.0f);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = StickValue(event.caxis.value);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = -StickValue(event.caxis.value);  // SDL's y is down
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      std::string key = KeyForButton(event.cbutton.button);
      if (key.empty()) break;
      event.type == SDL_CONTROLLERBUTTONDOWN ? ui::Keyboard::KeyDown(key) : ui::Keyboard::KeyUp(key);
      if (event.type == SDL_CONTROLLERBUTTONDOWN) WorkMenu(event.cbutton.button);
      break;
    }
    default: break;
  }
}

void KeySteering::Update(Vec2 stick) {
  // The on-screen stick under the pointer owns the axis; it centres the axis when let go, and
  // the keys still held take it back in the next frame.
  if (ui::Joystick::held()) {
    steering_ = false;
    return;
  }
  Vec2 axis = PlayInput::KeyAxis() + Input::SteeredAxis(stick);
  bool steering = axis != Vec2(0.0f);
  if (steering || steering_) Input::SetAxis(axis);  // clamped there
  steering_ = steering;
}

void PlayInput::Update() { keys_.Update(stick_); }

}  // namespace qf::render
