// Driver commands for the pointer, the keyboard and the joystick: real events through the UI's
// rules, so a covered, inactive or non-interactable widget behaves as it would under a finger.
#include <cmath>

#include "app/driver.h"
#include "app/driver_text.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"

namespace qf {
namespace {

using nlohmann::json;

// FindTarget throws rather than return an empty node, so a node without an object has a component
// to ask for its owner. An empty target is caught first, to answer with the command's usage
// instead of "missing target".
GameObject* TargetObject(const std::string& target, const char* usage) {
  if (target.empty()) throw DriverError(usage);
  PathNode node = driver::FindTarget(target);
  return node.object ? node.object : node.component->gameObject();
}

// The centre is in screen coordinates, as the pointer calls below take it; an object that cannot
// be placed has no such point.
Vec2 CentreOf(const std::string& target, const char* usage) {
  auto placed = ui::Place(*TargetObject(target, usage));
  if (!placed) throw DriverError("'" + target + "' is not on a canvas");
  return placed->ToScreen(placed->rect.center());
}

// Runs after the pointer event has been sent, so the error tells that nothing took it, not that it
// was held back. The path returned may be another object's than the target's, as when something
// covers it.
json Receiver(const ui::PointerHit& hit, const std::string& target, Vec2 at) {
  if (GameObject* receiver = hit.receiver()) return receiver->Path();
  throw DriverError("nothing takes touches at the centre of '" + target + "', " + json::array({at.x, at.y}).dump());
}

json Click(Driver&, const std::string& args) {
  Vec2 at = CentreOf(args, "usage: click TARGET");
  return Receiver(ui::Pointer::Click(at), args, at);
}

json Press(Driver&, const std::string& args) {
  Vec2 at = CentreOf(args, "usage: press TARGET");
  return Receiver(ui::Pointer::Down(at), args, at);
}

// A press at the target's centre and a drag DX DY screen pixels (y up) from there, the press
// still held: a joystick's stick, until `release`.
json Drag(Driver&, const std::string& args) {
  const char* usage = "usage: drag TARGET DX DY (screen pixels, y up)";
  auto words = driver::Words(args);
  if (words.size() != 3) throw DriverError(usage);
  Vec2 at = CentreOf(words[0], usage);
  // Both numbers are parsed before the press, so a mistyped DY throws without leaving the pointer
  // down.
  Vec2 by(float(driver::ParseNumber(words[1], "drag DX")), float(driver::ParseNumber(words[2], "drag DY")));
  ui::PointerHit hit = ui::Pointer::Down(at);
  // With the centre at (640, 360), "50 -20" moves the pointer to (690, 340). The answer names what
  // took the press, not what lies under the end point.
  ui::Pointer::Drag(at + by);
  return Receiver(hit, words[0], at);
}

json Release(Driver&, const std::string& args) {
  // The pointer goes up at this target's centre, wherever an earlier drag left it, and the answer
  // names the widget that Up reports.
  Vec2 at = CentreOf(args, "usage: release TARGET");
  ui::PointerHit hit = ui::Pointer::Up(at);
  if (!hit.widget) throw DriverError("no widget was pressed");
  return hit.widget->gameObject()->Path();
}

// Guesses no favourite: a second enabled field on an active object is an error, as the text could
// land in the wrong one.
ui::InputField* OnlyActiveField(World& world) {
  ui::InputField* found = nullptr;
  for (auto& object : world.objects()) {
    if (!object->activeInHierarchy() || object->destroyed()) continue;
    for (auto* field : object->GetComponents<ui::InputField>()) {
      if (!field->isActiveAndEnabled()) continue;
      if (found) throw DriverError("several input fields are active; click one first");
      found = field;
    }
  }
  if (!found) throw DriverError("no active input field");
  return found;
}

json Type(Driver& d, const std::string& args) {
  if (args.empty()) throw DriverError("usage: type TEXT");
  ui::InputField* field = ui::Keyboard::focused();
  // A field that already has the focus keeps it; the search runs just when none has, and its
  // choice stays focused for later commands.
  if (!field) ui::Keyboard::Focus(field = OnlyActiveField(d.world()));
  if (!ui::Keyboard::Type(args)) throw DriverError("'" + field->gameObject()->Path() + "' is not interactable");
  return field->text;
}

json Key(Driver&, const std::string& args) {
  auto [direction, name] = driver::SplitWord(args);
  // SplitWord rather than Words, because key names may hold a blank: "down left shift" must give
  // the name "left shift".
  if ((direction != "down" && direction != "up") || name.empty()) throw DriverError("usage: key down|up NAME");
  if (!(direction == "down" ? ui::Keyboard::KeyDown(name) : ui::Keyboard::KeyUp(name)))
    throw DriverError("unknown key '" + name +
                      "' (lower-case key names: a, 7, escape, return, backspace, space, left shift, f1)");
  return nullptr;
}

json Axis(Driver&, const std::string& args) {
  auto words = driver::Words(args);
  if (words.empty()) return json::array({Input::axis().x, Input::axis().y});
  if (words.size() != 2) throw DriverError("usage: axis [X Y] (each from -1 to 1)");
  double x = driver::ParseNumber(words[0], "axis X"), y = driver::ParseNumber(words[1], "axis Y");
  // Checked as doubles, before the narrowing to float. NaN would pass both comparisons, but
  // ParseNumber has already refused it.
  if (std::fabs(x) > 1 || std::fabs(y) > 1) throw DriverError("axis X Y must each be from -1 to 1");
  Input::SetAxis(Vec2(float(x), float(y)));
  return json::array({x, y});
}

// The commands are registered as a side effect of initialising this constant. The && chain stops
// at the first registration that returns false, leaving out the commands after it.
const bool registered = RegisterDriverCommand("click", Click) && RegisterDriverCommand("press", Press) &&
                        RegisterDriverCommand("drag", Drag) && RegisterDriverCommand("release", Release) &&
                        RegisterDriverCommand("type", Type) &&
                        RegisterDriverCommand("key", Key) && RegisterDriverCommand("axis", Axis);

}  // namespace
}  // namespace qf
