#pragma once
// The window's movement keys and game controllers. The game's movement keys, or a controller's
// left stick and pad, steer the joystick axis; a controller's buttons stand for game keys, so
// that each works its on-screen button through that button's KeyShortcut. Which keys those are
// is the game's (PlayKeys, given by the program at start). In a menu A also presses the focused
// button and B goes back (menu_focus.h); the d-pad moves the focus as the arrows do.
//
// The axis is written only while a key or the stick is deflected, and once more when it comes
// back, so a driven session's `axis` is left alone; and not at all while the pointer holds the
// on-screen joystick (ui::Joystick), which steers it then.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace qf::render {

// The game's keys by their names (ui::Keyboard): any key of a direction steers that way.
struct PlayKeys {
  std::vector<std::string> right, left, up, down;
  // A controller button by SDL's name ("a", "rightshoulder", "dpup") and the key it stands for.
  std::vector<std::pair<std::string, std::string>> buttons;
};

// The movement keys' half, without SDL, so that a headless run (the driver's `key down w`)
// steers the same way: it writes the axis from the held keys plus `stick` while either is
// deflected, and once more when they come back; not while the pointer holds the on-screen
// joystick.
class KeySteering {
 public:
  void Update(Vec2 stick = Vec2(0.0f));

 private:
  bool steering_ = false;
};

class PlayInput {
 public:
  PlayInput();
  ~PlayInput();
  PlayInput(const PlayInput&) = delete;
  PlayInput& operator=(const PlayInput&) = delete;

  // The keys every PlayInput and KeySteering reads from now on.
  static void SetKeys(const PlayKeys& keys);

  void Handle(const SDL_Event& event);
  // After the frame's events: writes the axis when something steers it.
  void Update();

  // The axis the movement keys ask for: unit length at most, y up (forward).
  static Vec2 KeyAxis();
  // A controller button's key name, empty for buttons without one.
  static std::string KeyForButton(int sdlButton);

 private:
  SDL_GameController* controller_ = nullptr;
  Vec2 stick_{0.0f};
  KeySteering keys_;
};

}  // namespace qf::render
