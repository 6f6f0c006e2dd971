#pragma once
// A component: behaviour attached to a scene object. The world calls its lifecycle hooks by the
// rules in docs/architecture.md; override only those you need (the frame loop visits a type's
// Update, FixedUpdate, LateUpdate and OnGUI only when the type overrides them).
#include <cstddef>
#include <new>
#include <string_view>

#include "engine/core/object.h"
#include "engine/time/routine.h"

namespace qf {

class Collider;
struct Collision;
class GameObject;
class Transform;
struct TypeInfo;
class World;

class Component : public Object {
 public:
  ~Component() override = default;

  // Components come from slabs kept per size (see component.cpp), so that the components of a
  // type lie side by side in the order they were made and a frame's pass over them reads memory
  // in order. Over-aligned types use the ordinary heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* address, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  // The global deletes without the size: clang declares the sized ones only with
  // -fsized-deallocation.
  static void operator delete(void* address, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(address, align);
  }

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  const TypeInfo* type() const { return type_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Contacts of this object's colliders, delivered to the live components of both objects at
  // each physics step: Enter at the first step of a contact, Stay at each later one, Exit once it
  // ends (also when a collider is disabled or destroyed while touching). `Collision` describes
  // the other side; a trigger hook receives the other object's collider.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

  // Delayed calls of this component's registered operations, on scaled game time.
  void Invoke(std::string_view op, float delay);
  void InvokeRepeating(std::string_view op, float firstDelay, float rate);
  void CancelInvoke(std::string_view op);
  void CancelInvoke();
  bool IsInvoking(std::string_view op) const;
  bool IsInvoking() const;

  // Timed routines; they stop when this object is deactivated or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

 private:
  friend class GameObject;
  friend class World;
  friend class SceneBuilder;

  // The flags are bits and come last, so that this header ends 57 bytes in and a derived type's
  // first small fields share the cache line of the vtable pointer, which the frame loop reads
  // anyway: a trivial Update then touches one line, not two.
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  int frameSlots_[4] = {-1, -1, -1, -1};  // positions in the world's per-hook lists
  bool enabled_ : 1 = true;
  bool awoken_ : 1 = false;
  bool started_ : 1 = false;
  bool startQueued_ : 1 = false;
  bool live_ : 1 = false;       // OnEnable has run and OnDisable has not: enabled in an active object
  bool destroyed_ : 1 = false;  // Destroy was called; gone at the end of the frame
};

}  // namespace qf
