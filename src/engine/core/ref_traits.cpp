/*
 * Turns a key of a field path into a PathNode, a pointer paired with the table of functions that
 * read, write and step further from it. StepInto picks the node for an object or a component.
 * Plain members such as the name use the reflected operations of their type, while values behind
 * accessors use tables built here, so that a write goes through the setter. A component passes
 * keys it does not know on to its object. The detail functions at the end convert between
 * references in JSON and objects, for the Ref traits.
 */
#include "engine/core/ref_traits.h"

#include "engine/core/world.h"

namespace qf {
namespace {

// Values computed from an object rather than stored in it.
template <class Get, class Set>
const ValueOps* ComputedOps(const char* name, Get, Set) {
  // One table exists for each pair of Get and Set types, and it keeps the name given at its first
  // use. The functors carry no state: the lambdas make a fresh one at each call. The void pointer
  // must be the GameObject itself, not one of its members.
  static const ValueOps ops{name,
                            [](const void* v) { return Get{}(*static_cast<const GameObject*>(v)); },
                            [](void* v, const Json& j, RefResolver&) { Set{}(*static_cast<GameObject*>(v), j); },
                            [](void*, std::string_view) { return PathNode{}; }};
  return &ops;
}

struct GetActiveSelf { Json operator()(const GameObject& o) const { return o.activeSelf(); } };
struct SetActiveSelf {
  void operator()(GameObject& o, const Json& j) const {
    // The value is read into a local first, so one that the reader refuses by throwing leaves the
    // object as it was.
    bool active = false;
    detail::NoRefs none;
    ValueTraits<bool>::Set(active, j, none);
    o.SetActive(active);
  }
};
struct GetTag { Json operator()(const GameObject& o) const { return o.tag.str(); } };
struct SetTag {
  void operator()(GameObject& o, const Json& j) const {
    std::string tag;
    detail::NoRefs none;
    ValueTraits<std::string>::Set(tag, j, none);
    o.tag = tag;
  }
};
struct GetActiveInHierarchy { Json operator()(const GameObject& o) const { return o.activeInHierarchy(); } };
struct ReadOnly {
  void operator()(GameObject&, const Json&) const { throw FieldError("read-only"); }
};

// Reads as a list of the children's names, refuses writes, and steps by position: the key becomes
// an index checked against the number of children, and a key that gives none ends the path with an
// empty node.
const ValueOps* ChildrenOps() {
  static const ValueOps ops{
      "children",
      [](const void* v) {
        Json names = Json::array();
        for (auto* child : static_cast<const GameObject*>(v)->children()) names.push_back(child->name);
        return names;
      },
      [](void*, const Json&, RefResolver&) { throw FieldError("read-only"); },
      [](void* v, std::string_view key) {
        auto& children = static_cast<GameObject*>(v)->children();
        auto index = detail::PathIndex(key, children.size());
        return index ? PathNode::Of(children[*index]) : PathNode{};
      }};
  return &ops;
}

// A vector of a transform, read and written through its accessors (a write is a change the
// transform must count).
template <Vec3 (Transform::*get)() const, void (Transform::*set)(const Vec3&)>
const ValueOps* TransformVec3Ops() {
  // The accessors are template arguments rather than parameters, so each pair gets its own static
  // table and the lambdas need no capture.
  static const ValueOps ops{"vec3",
                            [](const void* p) { return ValueTraits<Vec3>::Get((static_cast<const Transform*>(p)->*get)()); },
                            [](void* p, const Json& j, RefResolver& r) {
                              Vec3 value{};
                              ValueTraits<Vec3>::Set(value, j, r);
                              (static_cast<Transform*>(p)->*set)(value);
                            },
                            [](void*, std::string_view) { return PathNode{}; }};
  return &ops;
}

const ValueOps* TransformOps() {
  static const ValueOps ops{
      "transform",
      [](const void* v) {
        auto& t = *static_cast<const Transform*>(v);
        // Read as a whole, a transform gives world position and angles beside local position and
        // scale. Writing happens one member at a time, through the nodes below.
        return Json{{"position", ValueTraits<Vec3>::Get(t.position())},
                    {"localPosition", ValueTraits<Vec3>::Get(t.localPosition())},
                    {"eulerAngles", ValueTraits<Vec3>::Get(t.eulerAngles())},
                    {"localScale", ValueTraits<Vec3>::Get(t.localScale())}};
      },
      [](void*, const Json&, RefResolver&) { throw FieldError("set a member: position, localPosition, localScale"); },
      [](void* v, std::string_view key) {
        auto& t = *static_cast<Transform*>(v);
        if (key == "localPosition") return PathNode{nullptr, nullptr, &t, TransformVec3Ops<&Transform::localPosition, &Transform::setLocalPosition>()};
        if (key == "localScale") return PathNode{nullptr, nullptr, &t, TransformVec3Ops<&Transform::localScale, &Transform::setLocalScale>()};
        // This is the world position. A scene file's "position" is the local one (see
        // ReadTransform in scene.cpp), so the same word moves a child differently in the two
        // places.
        if (key == "position") return PathNode{nullptr, nullptr, &t, TransformVec3Ops<&Transform::position, &Transform::setPosition>()};
        return PathNode{};
      }};
  return &ops;
}

// The node must hold a Component pointer, not one to the derived type, because the lambdas cast
// the void pointer straight back to Component.
const ValueOps* EnabledOps() {
  static const ValueOps ops{"bool",
                            [](const void* v) { return Json(static_cast<const Component*>(v)->enabled()); },
                            [](void* v, const Json& j, RefResolver& r) {
                              bool on = false;
                              ValueTraits<bool>::Set(on, j, r);
                              static_cast<Component*>(v)->setEnabled(on);
                            },
                            [](void*, std::string_view) { return PathNode{}; }};
  return &ops;
}

}  // namespace

// Fixed names are tried before component types, so a component type called "name" or "children"
// could not be reached by that key. Each pointer has to match its table: the string itself for
// "name", but the whole object for "tag", whose functions take a GameObject.
PathNode StepInto(GameObject* o, std::string_view key) {
  if (!o) return {};
  if (key == "gameObject") return PathNode::Of(o);
  if (key == "name") return {nullptr, nullptr, &o->name, OpsOf<std::string>()};
  if (key == "tag") return {nullptr, nullptr, o, ComputedOps("string", GetTag{}, SetTag{})};
  if (key == "layer") return {nullptr, nullptr, &o->layer, OpsOf<int>()};
  if (key == "activeSelf") return {nullptr, nullptr, o, ComputedOps("bool", GetActiveSelf{}, SetActiveSelf{})};
  if (key == "activeInHierarchy") return {nullptr, nullptr, o, ComputedOps("bool", GetActiveInHierarchy{}, ReadOnly{})};
  if (key == "children") return {nullptr, nullptr, o, ChildrenOps()};
  if (key == "transform") return {nullptr, nullptr, &o->transform, TransformOps()};
  if (Component* c = o->GetComponent(key)) return PathNode::Of(c);
  return {};
}

// The order decides which value a key means: "enabled", then a reflected field, then whatever the
// object makes of it. A component with a field "tag" shows that field; one without shows its
// object's tag.
PathNode StepInto(Component* c, std::string_view key) {
  if (!c) return {};
  if (key == "enabled") return {nullptr, nullptr, c, EnabledOps()};
  if (c->type())
    if (const FieldInfo* field = c->type()->Field(key)) return field->At(c);
  return StepInto(c->gameObject(), key);
}

namespace detail {

GameObject* ResolveOrThrow(const Json& j, RefResolver& refs) {
  const Json* id = &j;
  if (j.is_object()) {
    // Looking up an absent key in a const JSON object is undefined, so its presence is tested
    // first.
    if (!j.contains("ref")) Mismatch("a reference {\"ref\": id}", j);
    id = &j["ref"];
  }
  if (!id->is_string()) Mismatch("a reference {\"ref\": id}", j);
  GameObject* object = refs.Resolve(*id);
  if (!object) throw FieldError("no object with id '" + id->get<std::string>() + "'");
  return object;
}

// The result for a live object is itself a JSON object, which lets the component traits add their
// "component" key to it.
Json RefToJson(const GameObject* object) {
  if (!object) return nullptr;
  return Json{{"ref", object->Path()}};
}

}  // namespace detail
}  // namespace qf
