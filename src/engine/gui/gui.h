#pragma once
// The immediate-mode GUI: controls drawn by calls made every frame from components' OnGUI hook.
// Coordinates are window pixels from the top-left corner, y down.
//
// Every pass (the OnGUI hooks of one frame) is recorded: what was drawn, where, at what font size
// and under which transform. Headless, that record is all there is, and a press of a button is
// asked for by label (the driver's `gui press`): the next pass's Button with that label answers
// true, once. In the window the same calls also go to the painter (Dear ImGui), whose clicks
// count as presses too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace qf::gui {

// A rectangle in GUI pixels: its top-left corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The 2D transform applied to what is drawn, as a 3x3 affine matrix acting on GUI points.
using Matrix = glm::mat3;

inline constexpr int kDefaultFontSize = 14;

struct Style {
  int fontSize = kDefaultFontSize;  // pixels
};

// The style of every Button drawn after a change.
Style& ButtonStyle();
void SetButtonFontSize(int pixels);

// True in the pass in which the button is pressed.
bool Button(Rect rect, std::string_view label);
void Label(Rect rect, std::string_view text, int fontSize = kDefaultFontSize);
// A picture from ui::Textures, by name, stretched over `rect`; sprites are looked up too.
void DrawTexture(Rect rect, std::string_view textureName);
// Keeps the pointer over `rect` from the canvases below (a modal's backdrop); draws nothing and is
// not recorded. Call it after the buttons it lies under: those drawn before it still take presses.
void BlockPointer(Rect rect);

// A modal drawn in this pass (a full-screen test ad) holds the keys for itself: the menu keys and
// the buttons' key shortcuts act on nothing under it while a pass before this frame drew it.
void HoldKeys();
bool KeysHeld();

const Matrix& GetMatrix();
void SetMatrix(const Matrix& matrix);
// Turns what is drawn next by `degrees` (clockwise on the screen) around `pivot`, in GUI pixels.
void RotateAroundPivot(float degrees, Vec2 pivot);

// The window's size in pixels; headless, the UI screen size, else 1280x720.
Vec2 ScreenSize();

// --- The record -------------------------------------------------------------------------------

struct Drawn {
  enum class Kind { Button, Label, Texture };
  Kind kind = Kind::Label;
  Rect rect;
  std::string text;  // the label, or the texture's name
  int fontSize = kDefaultFontSize;
  Matrix matrix{1.0f};
};

// What the last finished pass drew, in order; empty when the last frame drew nothing.
const std::vector<Drawn>& LastPass();
// The labels of the last pass's buttons, in order.
std::vector<std::string> LastButtons();

// Makes the next pass's Button labelled `label` answer true once. Refused (an error naming the
// labels drawn) when the last pass drew no such button.
std::optional<std::string> Press(std::string_view label);

// Forgets the record, pending presses, the style and the transform (a new run, a test).
void Reset();

// --- The window's side -----------------------------------------------------------------------

// Draws the calls on screen. Button answers whether the user pressed it there.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual bool Button(const Drawn& button) = 0;
  virtual void Label(const Drawn& label) = 0;
  virtual void Texture(const Drawn& texture) = 0;
  virtual void Block(const Drawn& /*area*/) {}
};

// The painter in use while the window runs; null (headless) records only.
void SetPainter(Painter* painter);
// The window's size, for ScreenSize(); zero when there is no window.
void SetWindowSize(Vec2 pixels);

}  // namespace qf::gui
