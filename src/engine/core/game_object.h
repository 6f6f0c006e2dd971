#pragma once
// A scene object: name, tag, layer, active state, a transform, children and components.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace qf {

struct TypeInfo;
class GameObject;
class TagIndex;
void DontDestroyOnLoad(GameObject* object);

// An object's tag. It reads as a string; setting it keeps the world's index of active objects by
// tag (see tag_index.h) up to date, so a search by tag reads only the shown objects holding it.
class Tag {
 public:
  explicit Tag(GameObject& owner) : owner_(owner) {}
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag& other) { return *this = std::string_view(other.value_); }
  Tag& operator=(std::string_view value);
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  friend bool operator==(const Tag& tag, std::string_view value) { return tag.value_ == value; }
  friend std::ostream& operator<<(std::ostream& out, const Tag& tag);

 private:
  GameObject& owner_;
  std::string value_ = "Untagged";
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  std::string name;
  Tag tag{*this};
  int layer = 0;
  Transform transform{*this};

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* Child(std::string_view childName) const;
  void SetParent(GameObject* newParent);
  GameObject* root();
  bool persistent() const;
  bool destroyed() const { return destroyed_; }
  // Grows in the order objects come into the world (the order of World::objects()).
  uint64_t worldOrder() const { return worldOrder_; }
  std::string Path() const;  // "Canvas/Panel/Button"
  bool HasPath(std::string_view path) const;  // Path() == path, without building it

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // New whenever a component is added or removed: what was derived from the list still holds
  // while it stays the same.
  uint64_t componentsVersion() const { return componentsVersion_; }
  Component* GetComponent(const TypeInfo& type) const;  // exact type or a registered subtype
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
  }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(Attach(std::unique_ptr<Component>(new T()), TypeOf(typeid(T))));
  }
  Component* AddComponent(const TypeInfo& type);

  // Finds, among active objects of the scene and the persistent ones.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class SceneBuilder;
  friend class Tag;
  friend class TagIndex;
  friend void DontDestroyOnLoad(GameObject* object);
  Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type);
  static const TypeInfo* TypeOf(const std::type_info& cppType);
  // The component as a T, or null. For a final T the types are compared: a dynamic_cast walks
  // the class tree, and figures and their bones ask for their Animator every frame.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
  }
  void RefreshActive(bool parentActive);  // recompute activeInHierarchy down the tree

  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the object is in the world
  bool inWorld_ = false;
  bool persistent_ = false;
  bool destroyed_ = false;
  uint64_t worldOrder_ = 0;  // when it came into the world: the world's objects are in this order
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t componentsVersion_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// Destroys at the end of the frame (with its children); a delay defers it on scaled game time.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component);
// Shows or hides an object the scene may have left unset (or that is gone): nothing happens
// then. With a component, the object it sits on.
void SetShown(GameObject* object, bool shown);
void SetShown(Component* component, bool shown);
template <class T>
void SetShown(const Ref<T>& object, bool shown) {
  SetShown(object.get(), shown);
}

// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* object);

// The first component of type T on an active object (scene order), or null; with `include` on,
// hidden objects are searched too.
struct IncludeInactive {
  bool include = false;
};
template <class T>
T* FindObjectOfType(IncludeInactive inactive = {});

}  // namespace qf
