#pragma once
// The type registry: every component type registers its name, a factory, its fields and its
// operations once, beside the class. The scene loader, delayed calls by name, button wiring and
// the driver all look names up here and nowhere else. Beside them a type declares what it needs
// from the scene it is in (see engine/core/needs.h); loading a scene checks every need.
//
//   QF_REGISTER_TYPE(Constants) {
//     type.field("someField", &Constants::someField);
//     type.op("SetPrefs", &Constants::SetPrefs);
//     type.staticField("counter", &Constants::counter);
//     type.need("someRef", qf::needs::Wired(&Constants::someRef));
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/names.h"
#include "engine/reflect/value.h"

namespace qf {

class Collider;
struct Collision;

struct FieldInfo {
  std::string name;
  std::function<void*(void* owner)> address;  // owner is the component; statics ignore it
  const ValueOps* ops;

  PathNode At(void* owner) const { return {nullptr, nullptr, address(owner), ops}; }
};

// The argument of an operation called by wiring, the driver or a delayed call.
struct OpArg {
  Json value;                   // null for operations without an argument
  GameObject* object = nullptr; // for operations taking an object
};

// What a need found missing, in a few words ("not wired"); empty when the need is met.
using Unmet = std::string;

struct OpInfo {
  std::string name;
  NameId id;            // the name, interned at registration
  std::string argKind;  // "none", "bool", "int", "float", "string" or "object"
  std::function<void(Component&, const OpArg&)> call;
  // The member itself, for operations without an argument: a delayed call makes it directly,
  // with no argument to build and no wrapper between.
  void (Component::*plain)() = nullptr;
  // What a wired call's argument needs from the component it calls (a state the animator has);
  // null when any argument of the kind will do.
  std::function<Unmet(const Component& target, const OpArg&)> argNeed;
};

// Something a component relies on that a scene may fail to give it: a component beside it, a
// wired reference, a list whose positions mean something, a state of its animator.
struct Need {
  std::string field;  // the field the need is about; empty when it is about the object
  std::function<Unmet(const Component&)> check;
};

// The per-frame calls of a component, in the order a frame makes them.
enum FrameHook { kFixedUpdateHook, kUpdateHook, kLateUpdateHook, kGuiHook, kFrameHookCount };

// Makes one frame call on each component of list[begin, end) that is still there (a slot is
// cleared when its component leaves). All of them are of one type, whose own hook is called
// directly: one indirect call a run of components of a type, not one a component.
using HookRun = void (*)(const std::vector<Component*>& list, size_t begin, size_t end);

// The frame calls a type overrides, so the frame loop only visits those that need it; null
// where the type keeps Component's empty hook.
struct FrameHooks {
  HookRun run[kFrameHookCount] = {};
};

// The contact hooks of a component, as bits: physics calls a hook only on the types that
// override it and skips testing pairs nobody hears and nothing pushes.
enum ContactHook : uint8_t {
  kCollisionEnterHook = 1 << 0,
  kCollisionStayHook = 1 << 1,
  kCollisionExitHook = 1 << 2,
  kTriggerEnterHook = 1 << 3,
  kTriggerStayHook = 1 << 4,
  kTriggerExitHook = 1 << 5,
  kAllContactHooks = 0x3f,
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<Need> needs;
  FrameHooks hooks;
  uint8_t contactHooks = 0;  // the ContactHook bits the type overrides
  std::vector<std::string> bases;  // registered base types whose fields and ops are inherited

  const FieldInfo* Field(std::string_view field) const;
  const OpInfo* Op(std::string_view op) const;
  const OpInfo* Op(NameId op) const;
  // Its own needs and those of its registered bases.
  std::vector<const Need*> AllNeeds() const;
};

class Registry {
 public:
  static Registry& Get();

  TypeInfo& Add(std::string name, std::type_index cppType);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index cppType) const;
  template <class T>
  const TypeInfo* Of() const { return Find(std::type_index(typeid(T))); }

  // "Class.field" statics, readable and writable by name (driver, tests).
  void AddStatic(const std::string& owner, FieldInfo field);
  const FieldInfo* FindStatic(std::string_view qualifiedName) const;
  std::vector<std::string> TypeNames() const;

 private:
  // Found by a string_view without building a string: inherited operations ask for their base.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*, TextHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::string, FieldInfo> statics_;
};

namespace detail {

template <class A>
struct ArgKindOf;
template <> struct ArgKindOf<bool> { static constexpr const char* kind = "bool"; };
template <> struct ArgKindOf<int> { static constexpr const char* kind = "int"; };
template <> struct ArgKindOf<float> { static constexpr const char* kind = "float"; };
template <> struct ArgKindOf<std::string> { static constexpr const char* kind = "string"; };
template <> struct ArgKindOf<GameObject*> { static constexpr const char* kind = "object"; };

class NoRefs : public RefResolver {
 public:
  GameObject* Resolve(const Json&) override { return nullptr; }
};

template <class A>
A ConvertArg(const OpArg& arg) {
  if constexpr (std::is_same_v<A, GameObject*>) {
    return arg.object;
  } else {
    A out{};
    NoRefs none;
    ValueTraits<A>::Set(out, arg.value, none);
    return out;
  }
}

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class V>
  TypeBuilder& field(std::string name, V T::*member) {
    info_.fields.push_back({std::move(name),
                            [member](void* owner) -> void* { return &(static_cast<T*>(static_cast<Component*>(owner))->*member); },
                            OpsOf<V>()});
    return *this;
  }

  template <class V>
  TypeBuilder& staticField(std::string name, V* address) {
    Registry::Get().AddStatic(info_.name, {std::move(name), [address](void*) -> void* { return address; }, OpsOf<V>()});
    return *this;
  }

  TypeBuilder& op(std::string name, void (T::*method)()) {
    const NameId id = InternName(name);
    info_.ops.push_back({std::move(name), id, "none", [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); },
                         static_cast<void (Component::*)()>(method), {}});
    return *this;
  }

  template <class A>
  TypeBuilder& op(std::string name, void (T::*method)(A)) {
    using Plain = std::remove_cvref_t<A>;
    const NameId id = InternName(name);
    info_.ops.push_back({std::move(name), id, detail::ArgKindOf<Plain>::kind, [method](Component& c, const OpArg& arg) {
                           (static_cast<T&>(c).*method)(detail::ConvertArg<Plain>(arg));
                         }, nullptr, {}});
    return *this;
  }

  // A need of the component (see engine/core/needs.h for the usual ones); `check` takes the
  // component as a `const T&` and answers what is missing.
  template <class Check>
  TypeBuilder& need(std::string field, Check check) {
    info_.needs.push_back({std::move(field), [check](const Component& c) -> Unmet {
                             return check(static_cast<const T&>(c));
                           }});
    return *this;
  }

  // What the argument of a wired call to operation `name` needs; `check(const T&, const OpArg&)`.
  template <class Check>
  TypeBuilder& argNeed(const std::string& name, Check check) {
    for (auto& o : info_.ops)
      if (o.name == name)
        o.argNeed = [check](const Component& c, const OpArg& arg) -> Unmet { return check(static_cast<const T&>(c), arg); };
    return *this;
  }

  // Inherit the fields and operations registered for a base class.
  TypeBuilder& base(std::string baseName) {
    info_.bases.push_back(std::move(baseName));
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Detects whether T itself (or a base between it and Component) overrides a frame hook.
#define QF_DETAIL_OVERRIDES(T, hook) (!std::is_same_v<decltype(&T::hook), void (::qf::Component::*)()>)
#define QF_DETAIL_OVERRIDES_CONTACT(T, hook, Arg, bit) \
  (std::is_same_v<decltype(&T::hook), void (::qf::Component::*)(Arg)> ? 0 : (bit))

namespace detail {

// A HookRun for components whose class is exactly T: the qualified call binds at compile time
// (and inlines a short hook), which the world relies on only after checking the class.
template <class T, FrameHook hook>
void RunHookOf(const std::vector<Component*>& list, size_t begin, size_t end) {
  for (size_t i = begin; i < end && i < list.size(); ++i)
    if (Component* c = list[i]) {
      T& t = static_cast<T&>(*c);
      if constexpr (hook == kFixedUpdateHook) t.T::FixedUpdate();
      else if constexpr (hook == kUpdateHook) t.T::Update();
      else if constexpr (hook == kLateUpdateHook) t.T::LateUpdate();
      else t.T::OnGUI();
    }
}

// Through the vtable: for components whose class is not their registered type (a subclass), and
// for abstract types, whose hooks only a subclass can run.
template <FrameHook hook, class Base = Component>  // Base: complete where this is instantiated
void RunHookVirtually(const std::vector<Base*>& list, size_t begin, size_t end) {
  for (size_t i = begin; i < end && i < list.size(); ++i)
    if (Base* c = list[i]) {
      if constexpr (hook == kFixedUpdateHook) c->FixedUpdate();
      else if constexpr (hook == kUpdateHook) c->Update();
      else if constexpr (hook == kLateUpdateHook) c->LateUpdate();
      else c->OnGUI();
    }
}

template <class T, FrameHook hook>
constexpr HookRun RunIfOverridden(bool overridden) {
  if (!overridden) return nullptr;
  if constexpr (std::is_abstract_v<T>) return &RunHookVirtually<hook>;
  else return &RunHookOf<T, hook>;
}

}  // namespace detail

template <class T>
TypeInfo& RegisterType(const char* name) {
  TypeInfo& info = Registry::Get().Add(name, typeid(T));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.hooks.run[kFixedUpdateHook] = detail::RunIfOverridden<T, kFixedUpdateHook>(QF_DETAIL_OVERRIDES(T, FixedUpdate));
  info.hooks.run[kUpdateHook] = detail::RunIfOverridden<T, kUpdateHook>(QF_DETAIL_OVERRIDES(T, Update));
  info.hooks.run[kLateUpdateHook] = detail::RunIfOverridden<T, kLateUpdateHook>(QF_DETAIL_OVERRIDES(T, LateUpdate));
  info.hooks.run[kGuiHook] = detail::RunIfOverridden<T, kGuiHook>(QF_DETAIL_OVERRIDES(T, OnGUI));
  info.contactHooks = uint8_t(QF_DETAIL_OVERRIDES_CONTACT(T, OnCollisionEnter, const Collision&, kCollisionEnterHook) |
                      QF_DETAIL_OVERRIDES_CONTACT(T, OnCollisionStay, const Collision&, kCollisionStayHook) |
                      QF_DETAIL_OVERRIDES_CONTACT(T, OnCollisionExit, const Collision&, kCollisionExitHook) |
                      QF_DETAIL_OVERRIDES_CONTACT(T, OnTriggerEnter, Collider&, kTriggerEnterHook) |
                      QF_DETAIL_OVERRIDES_CONTACT(T, OnTriggerStay, Collider&, kTriggerStayHook) |
                      QF_DETAIL_OVERRIDES_CONTACT(T, OnTriggerExit, Collider&, kTriggerExitHook));
  return info;
}

#define QF_DETAIL_CAT2(a, b) a##b
#define QF_DETAIL_CAT(a, b) QF_DETAIL_CAT2(a, b)

// Registers a component type under its C++ name; the body receives `type`, a TypeBuilder<T>.
#define QF_REGISTER_TYPE(T) QF_REGISTER_TYPE_AS(T, #T, QF_DETAIL_CAT(T, _registration))
#define QF_REGISTER_TYPE_AS(T, NAME, ID)                                           \
  static void QF_DETAIL_CAT(ID, _body)(::qf::TypeBuilder<T>& type);                               \
  static const bool QF_DETAIL_CAT(ID, _done) = [] {                                               \
    ::qf::TypeBuilder<T> builder(::qf::RegisterType<T>(NAME));                     \
    QF_DETAIL_CAT(ID, _body)(builder);                                                            \
    return true;                                                                   \
  }();                                                                             \
  static void QF_DETAIL_CAT(ID, _body)([[maybe_unused]] ::qf::TypeBuilder<T>& type)

// Statics of a class that is not a component (run state such as the ad state).
class StaticsBuilder {
 public:
  explicit StaticsBuilder(std::string owner) : owner_(std::move(owner)) {}
  template <class V>
  StaticsBuilder& staticField(std::string name, V* address) {
    Registry::Get().AddStatic(owner_, {std::move(name), [address](void*) -> void* { return address; }, OpsOf<V>()});
    return *this;
  }

 private:
  std::string owner_;
};

#define QF_REGISTER_STATICS(T) QF_REGISTER_STATICS_AS(T, QF_DETAIL_CAT(T, _statics))
#define QF_REGISTER_STATICS_AS(T, ID)                          \
  static void QF_DETAIL_CAT(ID, _body)(::qf::StaticsBuilder& type);           \
  static const bool QF_DETAIL_CAT(ID, _done) = [] {                           \
    ::qf::StaticsBuilder builder(#T);                          \
    QF_DETAIL_CAT(ID, _body)(builder);                                        \
    return true;                                               \
  }();                                                         \
  static void QF_DETAIL_CAT(ID, _body)([[maybe_unused]] ::qf::StaticsBuilder& type)

}  // namespace qf
