/*
 * Keeps the tree of scene objects and tells the world what changes in it. SetActive and SetParent
 * both go through RefreshActive, which works out the effective state from parent to child and has
 * the world activate or deactivate each object whose state flips. Until an object is in the world,
 * these calls and Attach only record state. The searches walk the world's lists and skip inactive
 * or destroyed objects.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/core/world.h"
#include "engine/reflect/registry.h"

namespace qf {

Tag& Tag::operator=(std::string_view value) {
  if (value_ == value) return *this;
  // The tag already holds the new value when the index is told; the old one is passed along
  // because it can no longer be read from here.
  std::string from = std::exchange(value_, std::string(value));
  if (owner_.activeInHierarchy_) World::Current().tags().Retagged(owner_, from);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Tag& tag) { return out << tag.value_; }

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}
GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (inWorld_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = inWorld_ && !destroyed_ && activeSelf_ && parentActive;
  // Besides their own flags, children depend on this result alone, so an unchanged state ends the
  // walk for the whole subtree.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World& world = World::Current();
  if (now) world.Activate(*this);
  else world.Deactivate(*this);
  // A hook above may have changed this object's state again; children follow what stands now.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

GameObject* GameObject::Child(std::string_view childName) const {
  for (auto* child : children_)
    if (child->name == childName) return child;
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_ || newParent == this) return;
  // Climbs from the new parent to its root. With B under A, A.SetParent(B) visits B, then A, and
  // leaves the tree as it was; a null parent skips the loop and makes this object a root.
  for (auto* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (inWorld_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

bool GameObject::persistent() const {
  const GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r->persistent_;
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

bool GameObject::HasPath(std::string_view path) const {
  // Path() == path, from the end up, building no string: a search by path asks every object.
  if (!parent_) return path == name;
  // For "Canvas/Panel/Button" (19 characters) and the name "Button" (6) the slash must be at 12,
  // and the parent is asked about "Canvas/Panel". The path must be longer than the name, or the
  // subtraction below would wrap.
  if (path.size() <= name.size() || !path.ends_with(name)) return false;
  const size_t slash = path.size() - name.size() - 1;
  return path[slash] == '/' && parent_->HasPath(path.substr(0, slash));
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  // The exact type is sought in the whole list first, so it wins over a subtype attached earlier.
  for (auto& c : components_) {
    if (c->type() == &type) return c.get();
  }
  // A subtype registered with `base(...)`.
  for (auto& c : components_)
    if (c->type())
      for (auto& baseName : c->type()->bases)
        if (baseName == type.name) return c.get();
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  const TypeInfo* type = Registry::Get().Find(typeName);
  return type ? GetComponent(*type) : nullptr;
}

const TypeInfo* GameObject::TypeOf(const std::type_info& cppType) {
  return Registry::Get().Find(std::type_index(cppType));
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  return type.create ? Attach(type.create(), &type) : nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* c = component.get();
  // Owner, type and list entry are all in place before ComponentAdded gets the component.
  c->owner_ = this;
  c->type_ = type;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  if (inWorld_) World::Current().ComponentAdded(*c);
  return c;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  for (auto& object : World::Current().objects()) {
    if (!object->activeInHierarchy() || object->destroyed()) continue;
    if (isPath ? object->HasPath(nameOrPath) : object->name == nameOrPath) return object.get();
  }
  return nullptr;
}

namespace {
// Whether a search by tag answers `object`; the index may list objects that no longer hold it.
bool Answers(const GameObject& object, std::string_view tag) {
  return object.activeInHierarchy() && !object.destroyed() && object.tag == tag;
}
}  // namespace

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* object : World::Current().tags().Listed(t))
    if (Answers(*object, t)) return object;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> found;
  for (GameObject* object : World::Current().tags().Listed(t))
    if (Answers(*object, t)) found.push_back(object);
  return found;
}

void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetShown(Component* component, bool shown) {
  if (component) component->gameObject()->SetActive(shown);
}

void Destroy(GameObject* object, float delay) {
  if (object) World::Current().RequestDestroy(*object, delay);
}

void Destroy(Component* component) {
  if (component) World::Current().RequestDestroy(*component);
}

void DontDestroyOnLoad(GameObject* object) {
  // The flag sits on the root and persistent() reads it there, so marking a child keeps its whole
  // tree, and an object moved under another root later follows that root's flag.
  if (object) object->root()->persistent_ = true;
}

}  // namespace qf
