#pragma once
// The base of a persistent singleton component (T is a registered component type):
// `T::Instance()` finds the one T of the world or creates it on first use, and it lives across
// scene loads. A T that appears while another one lives (a scene that carries its own copy)
// destroys its object.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"

template <class T>
class GenericSingletonClass : public qf::Component {
 public:
  // A Ref, so an instance whose object was destroyed reads as unset.
  static inline qf::Ref<T> instance;

  static T* Instance() {
    if (!Live()) instance = qf::FindObjectOfType<T>();
    if (!Live()) {
      // T's registered name is its class name without namespace: "AnalyticsManager".
      qf::GameObject* object = qf::World::Current().CreateObject(qf::Registry::Get().Of<T>()->name);
      instance = object->AddComponent<T>();
    }
    return instance.get();
  }

  // Runs when a T component is created.
  void Awake() override {
    qf::DontDestroyOnLoad(gameObject());
    if (Live()) qf::Destroy(gameObject());
    else instance = static_cast<T*>(this);
  }

 protected:
  static bool Live() { return instance && !instance->gameObject()->destroyed(); }
};
