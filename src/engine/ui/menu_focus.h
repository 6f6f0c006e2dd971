#pragma once
// Menus played with keys or a game controller. A `MenuScreen` marks a screen or a pop-up; the
// top-most active one in drawing order owns the keys. The arrows (a controller's d-pad) move the
// focus to the nearest button, slider or input field in that direction (left and right move a
// focused slider's value instead), Tab and Shift+Tab through them in reading order; Return (the
// controller's A) presses the focused button or field with a click at its centre,
// through the pointer's rules; Escape (B, Start, Back) presses the screen's `cancelButton`, or runs
// `onCancel` when it has none. Only widgets a touch at their centre would reach take the focus, so
// a covered, hidden or disabled one is skipped. The focus appears with the first of these keys and
// moves to the first widget (or `firstSelected`) of a screen that opens over it; the renderer tints the focused widget.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref_traits.h"
#include "engine/core/wiring.h"
#include "engine/ui/controls.h"

namespace qf::ui {

class MenuScreen : public Component {
 public:
  Ref<Button> cancelButton;  // what Escape presses: the screen's back or close button
  Wiring onCancel;           // run by Escape instead when there is no cancelButton
  Ref<Selectable> firstSelected;  // takes the focus when the screen opens; else the first in reading order

  // Reads the menu keys, once a frame whichever screen runs first.
  void Update() override;
};

namespace MenuFocus {

enum class Move { Up, Down, Left, Right, Next, Previous };

// The top-most active MenuScreen, null when no menu is open.
MenuScreen* TopScreen();
// The focusable widgets of the top-most screen, in reading order (top row first, left to right).
std::vector<Selectable*> Candidates();
// The focused widget while it can still take the focus, else null.
Selectable* focused();

// Each answers whether it did anything.
bool MoveFocus(Move move);
bool Press();  // clicks the focused widget
bool Back();   // the top-most screen's cancel
void Clear();  // forgets the focus and that the keys were in use

}  // namespace MenuFocus

}  // namespace qf::ui
