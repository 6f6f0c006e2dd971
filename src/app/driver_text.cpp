/*
 * Turns the text of driver commands into targets and values, and engine state back into JSON
 * answers. FindTarget picks an object or a component in the current World, Walk steps from there
 * along a dotted field path, and the node it reaches goes to ToJson to be read or to Assign to be
 * written. Nodes hold plain pointers into live objects, so they must not outlive them. Input that
 * cannot be used is thrown as a DriverError worded for whoever typed it.
 */
#include "app/driver_text.h"

#include <cmath>

#include "app/driver.h"
#include "engine/core/ref_traits.h"
#include "engine/core/world.h"
#include "engine/json/parse.h"

namespace qf::driver {

using nlohmann::json;

// Blanks are spaces and tabs. The rest keeps its inner and trailing blanks, so "down left shift"
// splits into "down" and "left shift". Blank text gives two empty strings, and the empty word is
// what stops the loop in Words.
std::pair<std::string, std::string> SplitWord(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {"", ""};
  size_t end = text.find_first_of(" \t", start);
  std::string word(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  if (end == std::string_view::npos) return {word, ""};
  size_t rest = text.find_first_not_of(" \t", end);
  return {word, rest == std::string_view::npos ? "" : std::string(text.substr(rest))};
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (auto [w, rest] = SplitWord(text); !w.empty(); std::tie(w, rest) = SplitWord(rest)) words.push_back(w);
  return words;
}

json ParseValue(std::string_view text) {
  qf::json::ParseError error;
  auto value = qf::json::Parse(text, &error);
  if (value) return *value;
  // Nesting past the parser's limit is an error of its own; falling through would set the whole
  // JSON text as a string.
  if (error.tooDeep) throw DriverError("the value is " + error.message());
  return json(std::string(text));
}

double ParseNumber(const std::string& text, const char* what) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (...) {
    throw DriverError(std::string(what) + " must be a number, got '" + text + "'");
  }
  // stod stops at the first character it cannot use, so "12abc" gives 12 with 2 characters used.
  // It also reads "inf" and "nan", which isfinite turns away.
  if (used != text.size() || !std::isfinite(value)) throw DriverError(std::string(what) + " must be a number, got '" + text + "'");
  return value;
}

namespace {
// Roots may share a name, so a root that lacks the rest of the path does not end the search; the
// next one of that name is tried. Inactive objects are found too.
GameObject* FindByPath(const std::string& path) {
  auto& objects = World::Current().objects();
  size_t slash = path.find('/');
  std::string rootName = path.substr(0, slash);
  for (auto& object : objects) {
    if (object->parent() || object->destroyed() || object->name != rootName) continue;
    GameObject* node = object.get();
    size_t start = slash;
    while (node && start != std::string::npos) {
      // In "Canvas/Panel/Button" start is 6 and next is 12, so the name is the 5 characters of
      // "Panel". For "Button" next is npos, which takes the remainder and ends the loop.
      size_t next = path.find('/', start + 1);
      node = node->Child(path.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
      start = next;
    }
    if (node) return node;
  }
  // A bare name also finds a child object, the first of that name.
  if (slash == std::string::npos)
    for (auto& object : objects)
      if (!object->destroyed() && object->name == path) return object.get();
  return nullptr;
}
}  // namespace

PathNode FindTarget(const std::string& target) {
  if (target.empty()) throw DriverError("missing target");
  if (target[0] == '@') {
    std::string typeName = target.substr(1);
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) throw DriverError("unknown component type '" + typeName + "'");
    // The first match in the world's object order wins. The object must be active in the
    // hierarchy, but the component's own enabled flag is not checked here.
    for (auto& object : World::Current().objects())
      if (object->activeInHierarchy() && !object->destroyed())
        if (Component* c = object->GetComponent(*type)) return PathNode::Of(c);
    throw DriverError("no active " + typeName);
  }
  GameObject* object = FindByPath(target);
  if (!object) throw DriverError("no object '" + target + "'");
  return PathNode::Of(object);
}

PathNode Walk(PathNode node, std::string_view path) {
  std::string walked;
  while (!path.empty()) {
    size_t dot = path.find('.');
    std::string_view key = path.substr(0, dot);
    PathNode next;
    if (node.component) next = StepInto(node.component, key);
    else if (node.object) next = StepInto(node.object, key);
    else if (node.value) next = node.ops->step(node.value, key);
    if (next.empty())
      throw DriverError("no '" + std::string(key) + "'" + (walked.empty() ? "" : " after '" + walked + "'"));
    node = next;
    walked += (walked.empty() ? "" : ".") + std::string(key);
    // The last key leaves an empty path, which ends the loop: "levels.3.interactable" is stepped
    // as "levels", "3" and "interactable".
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return node;
}

json ToJson(const PathNode& node) {
  if (node.value) return node.ops->get(node.value);
  if (node.component) {
    Component* c = node.component;
    json fields = json::object();
    // Written before the declared fields, so a declared field called "enabled" would replace it.
    fields["enabled"] = c->enabled();
    if (c->type())
      for (auto& f : c->type()->fields) fields[f.name] = f.ops->get(f.address(c));
    return {{"type", c->type() ? c->type()->name : "?"}, {"object", c->gameObject()->Path()}, {"fields", fields}};
  }
  if (node.object) {
    GameObject* o = node.object;
    json components = json::array();
    for (auto& c : o->components()) components.push_back(c->type() ? c->type()->name : "?");
    return {{"name", o->name}, {"path", o->Path()}, {"tag", o->tag}, {"layer", o->layer},
            {"activeSelf", o->activeSelf()}, {"activeInHierarchy", o->activeInHierarchy()},
            {"components", components}};
  }
  return nullptr;
}

namespace {
// References typed on a command line name objects by path.
class PathRefs : public RefResolver {
 public:
  // Gives null both for JSON that is not a string and for a path that finds nothing; it does not
  // throw.
  GameObject* Resolve(const json& ref) override {
    if (!ref.is_string()) return nullptr;
    return FindByPath(ref.get<std::string>());
  }
};
}  // namespace

void Assign(const PathNode& node, const json& value) {
  if (!node.value) throw DriverError("only a value can be set, not an object or a component");
  PathRefs refs;
  try {
    // Field errors are rethrown as DriverError, the type the driver's commands use for their own
    // failures.
    node.ops->set(node.value, value, refs);
  } catch (const FieldError& e) {
    throw DriverError(e.what());
  }
}

}  // namespace qf::driver
