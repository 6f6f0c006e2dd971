#pragma once
// The widgets that answer the pointer: buttons, sliders and input fields, plus the on/off
// highlight animation of a button. A touch reaches the top-most raycast target under it and goes
// to the nearest of these on that object or above it (pointer.h).
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref_traits.h"
#include "engine/core/wiring.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace qf::ui {

class Selectable : public Component {
 public:
  ~Selectable() override;
  bool interactable = true;  // off: the widget still takes the touch (nothing below gets it) but does nothing

  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  // From the pointer. A widget that took a press gets its release, wherever the pointer is then;
  // a click is a press and a release on the same widget. While the press is held, every move of
  // the pointer comes as a drag, wherever it goes.
  virtual void OnPointerDown(Vec2 /*screenPoint*/) {}
  virtual void OnPointerDrag(Vec2 /*screenPoint*/) {}
  virtual void OnPointerUp() {}
  virtual void OnPointerClick() {}
};

// onClick runs on a click; onPointerDown and onPointerUp serve hold-type buttons (block while
// held). A press taken while interactable always gets its onPointerUp, even if the button
// stopped being interactable meanwhile, so a hold never sticks.
class Button : public Selectable {
 public:
  Wiring onClick;
  Wiring onPointerDown;
  Wiring onPointerUp;

  void OnPointerDown(Vec2 screenPoint) override;
  void OnPointerUp() override;
  void OnPointerClick() override;

 private:
  bool held_ = false;
};

// A horizontal slider, left to right from minValue to maxValue. A press sets the value under
// the pointer. Layout stretches `fillRect` from the left to the value and stands `handleRect`
// at it (both by their anchors).
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  Wiring onValueChanged{"float"};  // calls that give no arg receive the new value
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  // Clamps to the range; runs onValueChanged when the value changes (Unity's `value =`).
  // Writing the `value` field directly changes it without the event.
  void SetValue(float newValue);
  float normalizedValue() const;
  void OnPointerDown(Vec2 screenPoint) override;
  void OnPointerDrag(Vec2 screenPoint) override { OnPointerDown(screenPoint); }  // the handle follows
  void UpdateVisuals();  // called by layout
};

// A one-line text field. A press focuses it (ending the edit of another); typed text goes to
// the focused field (see Keyboard) and the Enter key ends its edit, which runs onEndEdit with
// the text, as does a press anywhere else. A field that goes inactive loses the focus quietly.
class InputField : public Selectable {
 public:
  std::string text;
  Wiring onEndEdit{"string"};  // calls that give no arg receive the text
  Ref<Text> textComponent;     // the label that shows `text`, kept in step by edits and layout

  bool isFocused() const;
  void OnPointerDown(Vec2 screenPoint) override;
  void OnDisable() override;
  void UpdateLabel();
};

// The keyboard as the input fields see it. The window backend (and the driver) send key events
// and typed text here.
namespace Keyboard {

// A key event: recorded for Input::GetKey and its edges; for the focused input field,
// "backspace" deletes the last character and "return" or "keypad enter" ends the edit.
// False for a name that is no key.
bool KeyDown(std::string_view name);
bool KeyUp(std::string_view name);
// Typed text (UTF-8) into the focused input field; false when no field takes it.
bool Type(std::string_view text);

InputField* focused();
// Focuses `field` (null: none), ending the edit of the one focused before.
void Focus(InputField* field);

}  // namespace Keyboard

// The on/off animation of a button (the highlight of the level to play next): while the
// component is enabled, `isOn` flips every `interval` seconds of real time, starting on; on
// shows `onObject`, hides `offObject` and tints `graphic` with `onColor`, off the reverse.
// Disabled, it rests off. Any of the three targets may be left out.
class AnimationToggle : public Component {
 public:
  bool isOn = false;
  float interval = 0.5f;
  Ref<GameObject> onObject;
  Ref<GameObject> offObject;
  Ref<Graphic> graphic;
  Vec4 onColor{1.0f};
  Vec4 offColor{1.0f};

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Show(bool on);
  float elapsed_ = 0;
};

}  // namespace qf::ui
