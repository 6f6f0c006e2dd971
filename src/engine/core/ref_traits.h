#pragma once
// Object and component references as reflected values: {"ref": "id"} in files, optionally with
// "component": "Type"; the driver walks through them to the object or component they name.
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace qf {

// One step of a field path from an object or a component: "name", "tag", "layer",
// "activeSelf", "activeInHierarchy", "gameObject", "children", "transform", "enabled", a
// component's type name, or a reflected field of the component.
PathNode StepInto(GameObject* object, std::string_view key);
PathNode StepInto(Component* component, std::string_view key);

namespace detail {
GameObject* ResolveOrThrow(const Json& j, RefResolver& refs);
Json RefToJson(const GameObject* object);
}  // namespace detail

template <>
struct ValueTraits<Ref<GameObject>> {
  static constexpr const char* name = "object";
  static Json Get(const Ref<GameObject>& v) { return detail::RefToJson(v.get()); }
  static void Set(Ref<GameObject>& v, const Json& j, RefResolver& refs) {
    v = j.is_null() ? nullptr : detail::ResolveOrThrow(j, refs);
  }
  static PathNode Step(void* value, std::string_view key) {
    auto* object = static_cast<Ref<GameObject>*>(value)->get();
    return object ? StepInto(object, key) : PathNode{};
  }
};

template <class T>
struct ValueTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* name = "component";
  static Json Get(const Ref<T>& v) {
    T* c = v.get();
    if (!c) return nullptr;
    Json out = detail::RefToJson(c->gameObject());
    if (c->type()) out["component"] = c->type()->name;
    return out;
  }
  static void Set(Ref<T>& v, const Json& j, RefResolver& refs) {
    if (j.is_null()) { v = nullptr; return; }
    GameObject* object = detail::ResolveOrThrow(j, refs);
    Component* found = nullptr;
    if (j.is_object() && j.contains("component")) {
      if (!j["component"].is_string()) detail::Mismatch("a component type name", j["component"]);
      found = object->GetComponent(j["component"].get<std::string>());
    } else {
      found = object->GetComponent<T>();
    }
    T* typed = dynamic_cast<T*>(found);
    if (!typed) throw FieldError("object '" + object->name + "' has no matching component for " + detail::Describe(j));
    v = typed;
  }
  static PathNode Step(void* value, std::string_view key) {
    T* c = static_cast<Ref<T>*>(value)->get();
    return c ? StepInto(static_cast<Component*>(c), key) : PathNode{};
  }
};

}  // namespace qf
