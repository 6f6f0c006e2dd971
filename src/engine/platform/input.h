#pragma once
// Keys and the joystick as game code reads them. The window backend (and, headless, the driver)
// reports key events between frames; an edge is seen for the whole of the next frame the world
// runs, so a key pressed and released between two frames still shows both edges once.
//
// Key names are lower case, as SDL names them: "a", "7", "escape", "return", "backspace",
// "space", "left shift". Case does not matter.
#include <string_view>

#include "engine/core/math.h"

namespace qf::Input {

bool IsKey(std::string_view name);       // a name the game knows as a key
bool GetKey(std::string_view name);      // held down now
bool GetKeyDown(std::string_view name);  // went down before this frame, since the previous one
bool GetKeyUp(std::string_view name);    // went up before this frame, since the previous one

// A key event; false (and nothing recorded) for a name that is no key.
bool SetKey(std::string_view name, bool down);

// The on-screen joystick: x to the right, y up, each from -1 to 1.
Vec2 axis();
void SetAxis(Vec2 value);  // clamped to -1..1

// How strongly the on-screen joystick and a controller's stick steer: the axis is their
// deflection times this, at most unit length. 1 until set; from 0.1 to 2.
float stickSensitivity();
void SetStickSensitivity(float sensitivity);
// A stick's deflection (each component -1..1) as the axis, after the sensitivity.
Vec2 SteeredAxis(Vec2 deflection);

// The mouse pointer in screen pixels, x to the right and y up from the bottom-left corner, as the
// window last saw it; off screen (negative) until the mouse moves in.
Vec2 mousePosition();
void SetMousePosition(Vec2 pixels);

// Releases every key without edges, centres the joystick, puts the mouse off screen and the
// stick sensitivity back to 1 (a new run, a test).
void Reset();

}  // namespace qf::Input

namespace qf::Cursor {

// Whether the system's mouse cursor is drawn over the window; the window applies it every frame.
inline bool visible = true;

}  // namespace qf::Cursor
