#include "engine/ui/menu_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/key_bindings.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace qf::ui {
namespace {

Ref<Selectable> focus;
bool keysInUse = false;     // a menu key was pressed: keep a focus on every screen that opens
bool wasEditing = false;    // an input field had the keys at the last frame's read
int64_t lastReadFrame = -1;

bool IsUnder(const GameObject* object, const GameObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

Vec2 Centre(const Placement& placed) { return placed.ToScreen(placed.rect.center()); }

// What a touch at the widget's centre would reach: it, unless covered, hidden or untouchable.
bool Reachable(Selectable& widget) {
  auto placed = Place(*widget.gameObject());
  return placed && Pointer::HitTest(Centre(*placed)).widget == &widget;
}

bool Focusable(Selectable& widget, const MenuScreen& screen) {
  bool kind = dynamic_cast<Button*>(&widget) || dynamic_cast<InputField*>(&widget) || dynamic_cast<Slider*>(&widget);
  return kind && widget.IsInteractable() && IsUnder(widget.gameObject(), screen.gameObject()) && Reachable(widget);
}

// Rows of the reading order: centres this close in height share a row, read left to right.
constexpr float kRowTolerance = 20.0f;

bool ReadsBefore(Vec2 a, Vec2 b) {
  if (std::abs(a.y - b.y) > kRowTolerance) return a.y > b.y;  // y is up: the higher row first
  return a.x < b.x;
}

Vec2 DirectionOf(MenuFocus::Move move) {
  switch (move) {
    case MenuFocus::Move::Up: return {0, 1};
    case MenuFocus::Move::Down: return {0, -1};
    case MenuFocus::Move::Left: return {-1, 0};
    default: return {1, 0};
  }
}

// How far apart two spans are on a line: 0 when they overlap.
float Gap(float minA, float maxA, float minB, float maxB) { return std::max({0.0f, minB - maxA, minA - maxB}); }

// The nearest widget lying that way from `from`: the distance ahead, plus double the sideways
// gap between the two rectangles, so one straight below beats a nearer one off to the side; one
// more aside than ahead is not that way at all.
Selectable* Nearest(const std::vector<Selectable*>& widgets, Selectable* from, Vec2 direction) {
  Rect start = Place(*from->gameObject())->screenRect();
  bool vertical = direction.y != 0;
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* widget : widgets) {
    Rect r = Place(*widget->gameObject())->screenRect();
    float ahead = glm::dot(r.center() - start.center(), direction);
    if (widget == from || ahead <= 1.0f) continue;
    float side = vertical ? Gap(start.min.x, start.max.x, r.min.x, r.max.x)
                          : Gap(start.min.y, start.max.y, r.min.y, r.max.y);
    if (side > ahead) continue;  // more aside than that way
    float score = ahead + 2.0f * side;
    if (score < bestScore) bestScore = score, best = widget;
  }
  return best;
}

void ReadKeys() {
  if (KeyBindings::capturing()) return;  // the controls screen waits for a key to bind
  if (gui::KeysHeld()) return;           // a modal over the menus has them
  bool editing = Keyboard::focused() != nullptr;
  bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
  if (Input::GetKeyDown("tab")) {
    Keyboard::Focus(nullptr);  // Tab leaves a field being typed into, ending its edit
    MenuFocus::MoveFocus(shift ? MenuFocus::Move::Previous : MenuFocus::Move::Next);
  } else if (editing) {
    // The field has the other keys: Return ends its edit, Escape too.
    if (Input::GetKeyDown("escape")) Keyboard::Focus(nullptr);
  } else if (Input::GetKeyDown("escape")) {
    MenuFocus::Back();
  } else if ((Input::GetKeyDown("return") || Input::GetKeyDown("keypad enter")) && !wasEditing) {
    MenuFocus::Press();
  } else {
    using Move = MenuFocus::Move;
    for (auto [key, move] : {std::pair{"up", Move::Up}, {"down", Move::Down}, {"left", Move::Left},
                             {"right", Move::Right}})
      if (Input::GetKeyDown(key)) MenuFocus::MoveFocus(move);
  }
  wasEditing = Keyboard::focused() != nullptr;
}

// A screen opened over the focus, or the focused widget went away: the first of the new screen.
void KeepFocus() {
  if (!keysInUse || MenuFocus::focused()) return;
  std::vector<Selectable*> widgets = MenuFocus::Candidates();
  if (widgets.empty()) return;
  Selectable* first = MenuFocus::TopScreen()->firstSelected.get();
  focus = std::count(widgets.begin(), widgets.end(), first) ? first : widgets.front();
}

}  // namespace

void MenuScreen::Update() {
  int64_t frame = World::Current().clock.frameCount();
  if (frame == lastReadFrame) return;
  lastReadFrame = frame;
  ReadKeys();
  KeepFocus();
}

namespace MenuFocus {

MenuScreen* TopScreen() {
  MenuScreen* top = nullptr;
  for (const Placement& placed : LayoutScreen())
    if (auto* screen = placed.object->GetComponent<MenuScreen>(); screen && screen->isActiveAndEnabled()) top = screen;
  return top;
}

std::vector<Selectable*> Candidates() {
  MenuScreen* screen = TopScreen();
  if (!screen) return {};
  std::vector<std::pair<Vec2, Selectable*>> found;
  for (const Placement& placed : LayoutScreen()) {
    auto* widget = placed.object->GetComponent<Selectable>();
    if (widget && Focusable(*widget, *screen)) found.push_back({Centre(placed), widget});
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return ReadsBefore(a.first, b.first); });
  std::vector<Selectable*> widgets;
  for (auto& [centre, widget] : found) widgets.push_back(widget);
  return widgets;
}

Selectable* focused() {
  Selectable* widget = focus.get();
  MenuScreen* screen = widget ? TopScreen() : nullptr;
  return screen && Focusable(*widget, *screen) ? widget : nullptr;
}

bool MoveFocus(Move move) {
  keysInUse = true;
  // Left and right move a focused slider's value, a tenth of its range a step.
  if (auto* slider = dynamic_cast<Slider*>(focused()); slider && (move == Move::Left || move == Move::Right)) {
    float step = (slider->maxValue - slider->minValue) / 10;
    slider->SetValue(slider->value + (move == Move::Right ? step : -step));
    return true;
  }
  std::vector<Selectable*> widgets = Candidates();
  if (widgets.empty()) return false;
  auto at = std::find(widgets.begin(), widgets.end(), focus.get());
  Selectable* next = nullptr;
  if (at == widgets.end()) {
    focus = nullptr;
    KeepFocus();  // the first key shows the screen's first widget
    return bool(focus);
  }
  if (move == Move::Next) next = at + 1 == widgets.end() ? widgets.front() : *(at + 1);
  else if (move == Move::Previous) next = at == widgets.begin() ? widgets.back() : *(at - 1);
  else next = Nearest(widgets, *at, DirectionOf(move));
  if (!next) return false;
  focus = next;
  return true;
}

bool Press() {
  keysInUse = true;
  Selectable* widget = focused();
  if (dynamic_cast<Slider*>(widget)) return false;  // a click would set it to its middle
  return widget && Pointer::ClickObject(widget->gameObject()).widget == widget;
}

bool Back() {
  keysInUse = true;
  MenuScreen* screen = TopScreen();
  if (!screen) return false;
  if (Button* cancel = screen->cancelButton.get()) return Pointer::ClickObject(cancel->gameObject()).widget == cancel;
  if (screen->onCancel.empty()) return false;
  screen->onCancel.Invoke();
  return true;
}

void Clear() {
  focus = nullptr;
  keysInUse = false;
  wasEditing = false;
  lastReadFrame = -1;
}

}  // namespace MenuFocus

QF_REGISTER_TYPE(MenuScreen) {
  type.field("cancelButton", &MenuScreen::cancelButton);
  type.field("onCancel", &MenuScreen::onCancel);
  type.field("firstSelected", &MenuScreen::firstSelected);
}

}  // namespace qf::ui
