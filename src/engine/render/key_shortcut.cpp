/*
 * Lets a key press the ui::Button beside it by sending the button the same calls a pointer would,
 * with held_ marking a press not yet released.
 */
#include "engine/render/key_shortcut.h"

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/gui/gui.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace qf::render {
namespace {

bool Went(std::string_view key, bool down) {
  if (key.empty()) return false;
  return down ? Input::GetKeyDown(key) : Input::GetKeyUp(key);
}

}  // namespace

void KeyShortcut::Update() {
  // Either key starts the press and either key going up ends it, even if the other is still down.
  if (!held_ && (Went(key, true) || Went(alternateKey, true))) Press();
  else if (held_ && (Went(key, false) || Went(alternateKey, false))) Release();
}

void KeyShortcut::OnDisable() {
  if (held_) Release();
}

void KeyShortcut::Press() {
  if (gui::KeysHeld()) return;  // a modal over the button has the keys
  auto* button = GetComponent<ui::Button>();
  auto placed = ui::Place(*gameObject());
  if (!button || !placed) return;
  Vec2 centre = placed->ToScreen(placed->rect.center());
  if (ui::Pointer::HitTest(centre).widget != button) return;  // covered, hidden or untouchable
  held_ = true;
  button->OnPointerDown(centre);
  // Without hold, down, up and click all happen in this one update, and the key's later release is
  // ignored.
  if (!hold) Release();
}

void KeyShortcut::Release() {
  // Cleared before the button is told, so a click that disables this component does not release it
  // a second time.
  held_ = false;
  auto* button = GetComponent<ui::Button>();
  if (!button) return;
  button->OnPointerUp();
  button->OnPointerClick();
}

QF_REGISTER_TYPE(KeyShortcut) {
  type.field("key", &KeyShortcut::key);
  type.field("alternateKey", &KeyShortcut::alternateKey);
  type.field("hold", &KeyShortcut::hold);
  type.need("", needs::Beside<ui::Button>("the key presses it"));
}

}  // namespace qf::render
