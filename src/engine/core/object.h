#pragma once
// The base of scene objects and components, and Ref<T>: a reference that reads as null once
// its object has been destroyed, so a stale reference never dangles.
#include <memory>
#include <vector>

namespace qf {

class Object {
 public:
  Object() : alive_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::weak_ptr<void> lifetime() const { return alive_; }

 private:
  std::shared_ptr<void> alive_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { *this = object; }
  Ref& operator=(T* object) {
    ptr_ = object;
    alive_ = object ? object->lifetime() : std::weak_ptr<void>();
    return *this;
  }

  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> alive_;
};

// The entry at `index` of a list the scene fills, or null when the scene gave none there or it
// is gone: scene data decides the lists, so any index may miss.
template <class T>
T* ItemAt(const std::vector<Ref<T>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

}  // namespace qf
