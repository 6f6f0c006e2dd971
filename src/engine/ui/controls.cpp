/*
 * Turns presses, key events and typed text into widget state and wired events. A single focus
 * reference ties the input fields to the Keyboard functions: a press focuses a field, KeyDown and
 * Type edit the focused field's text and refresh its label, and moving the focus through
 * Keyboard::Focus ends the earlier edit. A slider press goes through SetValue, while the fill and
 * handle are set separately from the stored value. The registrations at the end give the fields
 * their names in the reflection registry.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cctype>

#include "engine/core/needs.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/layout.h"

namespace qf::ui {

Selectable::~Selectable() = default;

void Button::OnPointerDown(Vec2) {
  if (!IsInteractable()) return;
  // Set before the event runs, so a release that comes from inside a handler still finds a press
  // to end.
  held_ = true;
  onPointerDown.Invoke();
}

void Button::OnPointerUp() {
  if (!held_) return;
  // Cleared before the event, so a handler that leads back here cannot run onPointerUp twice for
  // one press.
  held_ = false;
  onPointerUp.Invoke();
}

// Checked afresh at the click and not tied to held_: a button switched off during the press still
// gets its onPointerUp, but no onClick.
void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

void Slider::SetValue(float newValue) {
  // The ends are sorted first because std::clamp is undefined when the low bound exceeds the high
  // one; a slider from 10 down to 0 clamps to 0..10.
  float v = std::clamp(newValue, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (v == value) return;
  // Stored before the event, so handlers read the new value, and one that sets the same value
  // again stops at the test above.
  value = v;
  onValueChanged.Invoke(Json(v));
}

// Works for reversed ranges too: from 10 to 0 with value 2.5 it gives -7.5 / -10 = 0.75. The clamp
// matters because a direct write to `value` may lie outside the range.
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::OnPointerDown(Vec2 screenPoint) {
  if (!IsInteractable()) return;
  auto placed = Place(*gameObject());
  if (!placed || placed->rect.width() <= 0) return;
  // Back from screen pixels to the slider's own space, so a scaled or rotated slider reads
  // correctly. With a rectangle from x -100 to 100, a local x of 50 gives t = 150 / 200 = 0.75,
  // which is 7.5 on a range of 0 to 10.
  Vec2 local(glm::inverse(placed->toScreen) * glm::vec4(screenPoint, 0.0f, 1.0f));
  float t = std::clamp((local.x - placed->rect.min.x) / placed->rect.width(), 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin = Vec2(0.0f);
    fill->anchorMax = Vec2(t, 1.0f);
  }
  if (RectTransform* handle = handleRect.get()) {
    // Both anchors share one x, so the handle stands at a point, whereas the fill's anchors span
    // everything from 0 to t.
    handle->anchorMin = Vec2(t, 0.0f);
    handle->anchorMax = Vec2(t, 1.0f);
  }
}

namespace {

Ref<InputField> focus;

// Only `name` is lowered, so `key` must be given in lower case. Names of different length compare
// unequal, and the cast keeps negative chars out of tolower, where they are undefined.
bool Named(std::string_view name, std::string_view key) {
  return std::equal(name.begin(), name.end(), key.begin(), key.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Removes one whole code point, not one byte: for "é", stored as C3 A9, the loop steps back from
// A9 to C3 and both go.
void EraseLastCharacter(std::string& text) {
  if (text.empty()) return;
  size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;  // UTF-8 continuation bytes
  text.erase(at);
}

}  // namespace

bool InputField::isFocused() const { return focus.get() == this; }

void InputField::OnPointerDown(Vec2) {
  if (IsInteractable()) Keyboard::Focus(this);
}

void InputField::OnDisable() {
  // Assigned directly, because Keyboard::Focus would run onEndEdit.
  if (isFocused()) focus = nullptr;
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) label->text = text;
}

namespace Keyboard {

bool KeyDown(std::string_view name) {
  // Recorded before any field is looked at, so Input knows of the key even while a field is being
  // edited.
  if (!Input::SetKey(name, true)) return false;
  InputField* field = focused();
  if (!field || !field->IsInteractable()) return true;
  if (Named(name, "backspace")) {
    EraseLastCharacter(field->text);
    field->UpdateLabel();
  } else if (Named(name, "return") || Named(name, "keypad enter")) {
    Focus(nullptr);
  }
  return true;
}

bool KeyUp(std::string_view name) { return Input::SetKey(name, false); }

bool Type(std::string_view text) {
  InputField* field = focused();
  if (!field || !field->IsInteractable()) return false;
  field->text += text;
  field->UpdateLabel();
  return true;
}

InputField* focused() { return focus.get(); }

void Focus(InputField* field) {
  InputField* previous = focus.get();
  // Pressing the field that already has the focus must not end its edit.
  if (previous == field) return;
  focus = field;
  // The focus moves first, so that the end-of-edit calls already see the new one.
  if (previous) previous->onEndEdit.Invoke(Json(previous->text));
}

}  // namespace Keyboard

void AnimationToggle::OnEnable() {
  elapsed_ = 0;
  Show(true);
}

void AnimationToggle::Update() {
  // Also protects the loop below, which would never finish with an interval of zero or less.
  if (interval <= 0) return;
  elapsed_ += Time::unscaledDeltaTime();  // a highlight on a paused screen still blinks
  bool on = isOn;
  // Catches up after a long frame and keeps the remainder: with interval 0.5 and 1.2 elapsed it
  // flips twice and leaves 0.2. The state is then unchanged, so Show is not called.
  for (; elapsed_ >= interval; elapsed_ -= interval) on = !on;
  if (on != isOn) Show(on);
}

void AnimationToggle::OnDisable() { Show(false); }

void AnimationToggle::Show(bool on) {
  isOn = on;
  if (GameObject* o = onObject.get()) o->SetActive(on);
  if (GameObject* o = offObject.get()) o->SetActive(!on);
  if (Graphic* g = graphic.get()) g->color = on ? onColor : offColor;
}

namespace {
template <class T>
void SelectableFields(TypeBuilder<T>& type) {
  // The member is inherited, so the pointer's type names Selectable and not T; `bool` is therefore
  // spelled out.
  type.template field<bool>("interactable", &T::interactable);
}
}  // namespace

QF_REGISTER_TYPE(Button) {
  SelectableFields(type);
  type.field("onClick", &Button::onClick);
  type.field("onPointerDown", &Button::onPointerDown);
  type.field("onPointerUp", &Button::onPointerUp);
}

QF_REGISTER_TYPE(Slider) {
  SelectableFields(type);
  type.field("minValue", &Slider::minValue);
  type.field("maxValue", &Slider::maxValue);
  type.field("value", &Slider::value);
  type.field("onValueChanged", &Slider::onValueChanged);
  type.field("fillRect", &Slider::fillRect);
  type.field("handleRect", &Slider::handleRect);
  type.op("SetValue", &Slider::SetValue);
  // Filed under fillRect but met by either reference, since one visible part is enough to show the
  // value.
  type.need("fillRect", [](const Slider& s) -> Unmet {
    return s.fillRect || s.handleRect ? "" : "neither fillRect nor handleRect wired: the value never shows";
  });
}

QF_REGISTER_TYPE(InputField) {
  SelectableFields(type);
  type.field("text", &InputField::text);
  type.field("onEndEdit", &InputField::onEndEdit);
  type.field("textComponent", &InputField::textComponent);
  type.need("textComponent", needs::Wired(&InputField::textComponent));
}

QF_REGISTER_TYPE(AnimationToggle) {
  type.field("isOn", &AnimationToggle::isOn);
  type.field("interval", &AnimationToggle::interval);
  type.field("onObject", &AnimationToggle::onObject);
  type.field("offObject", &AnimationToggle::offObject);
  type.field("graphic", &AnimationToggle::graphic);
  type.field("onColor", &AnimationToggle::onColor);
  type.field("offColor", &AnimationToggle::offColor);
}

}  // namespace qf::ui
