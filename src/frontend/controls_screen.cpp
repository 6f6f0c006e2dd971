/*
 * Each row shows the key bound to its move and can take a new one. Rebind marks the row as waiting
 * and leaves a callback with KeyBindings; the key that arrives goes to Take, which binds or
 * ignores it, and Refresh then rewrites the labels and the hint from the bindings. `gameKeys` and
 * `keyLabels` are matched by position.
 */
#include "frontend/controls_screen.h"

#include <algorithm>
#include <cctype>

#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/key_bindings.h"
#include "frontend/menu_calls.h"

namespace KeyBindings = qf::ui::KeyBindings;

namespace {

// The unsigned char parameter matters: toupper is undefined for the negative values a plain char
// can hold.
std::string Shown(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return key;
}

}  // namespace

void ControlsScreen::OnEnable() { Refresh(); }

// A screen closed while waiting leaves the keyboard to the game.
void ControlsScreen::OnDisable() { KeyBindings::CancelCapture(); }

void ControlsScreen::Rebind(int row) {
  // Take indexes `gameKeys` with this row and does no check of its own.
  if (row < 0 || size_t(row) >= gameKeys.size()) return;
  MenuCalls::PlayButtonSound();
  // Puts back the label of a row still showing "..." from an earlier click.
  Refresh();
  if (size_t(row) < keyLabels.size() && keyLabels[size_t(row)]) keyLabels[size_t(row)]->text = "...";
  if (hint) hint->text = "PRESS A KEY (ESCAPE: KEEP " + Shown(KeyBindings::KeyFor(gameKeys[size_t(row)])) + ")";
  // The callback holds a Ref, so a key that arrives after the screen is gone is dropped.
  KeyBindings::Capture([ref = qf::Ref<ControlsScreen>(this), row](const std::string& key) {
    if (ControlsScreen* screen = ref.get()) screen->Take(row, key);
  });
}

void ControlsScreen::Take(int row, const std::string& key) {
  // Escape stays the back key; a name the game does not know as a key cannot be bound.
  if (key != "escape" && qf::Input::IsKey(key)) KeyBindings::Bind(gameKeys[size_t(row)], key);
  Refresh();
}

void ControlsScreen::ResetKeys() {
  MenuCalls::PlayButtonSound();
  // Ends the wait first, so the next key pressed does not change the reset bindings.
  KeyBindings::CancelCapture();
  KeyBindings::Reset();
  Refresh();
}

void ControlsScreen::Refresh() {
  // Stops at the shorter of the two lists.
  for (size_t i = 0; i < gameKeys.size() && i < keyLabels.size(); ++i)
    if (keyLabels[i]) keyLabels[i]->text = Shown(KeyBindings::KeyFor(gameKeys[i]));
  if (hint) hint->text = idleHint;
}

QF_REGISTER_TYPE(ControlsScreen) {
  type.field("gameKeys", &ControlsScreen::gameKeys);
  type.field("keyLabels", &ControlsScreen::keyLabels);
  type.field("hint", &ControlsScreen::hint);
  type.field("idleHint", &ControlsScreen::idleHint);
  type.op("Rebind", &ControlsScreen::Rebind);
  type.op("ResetKeys", &ControlsScreen::ResetKeys);
  type.need("keyLabels", qf::needs::Wired(&ControlsScreen::keyLabels));
  type.need("hint", qf::needs::Wired(&ControlsScreen::hint));
}
