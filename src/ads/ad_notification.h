#pragma once
// A run-wide notification without arguments: a list of listeners raised in the order they were
// added. Adding or removing replaces the list as a whole, so a notification being raised runs
// the list it started with, whatever its listeners add or remove meanwhile.
#include <functional>
#include <memory>
#include <vector>

class AdNotification {
 public:
  using Listener = std::function<void()>;

  // `owner` names the listener for Remove (a component adds at most one listener to each).
  void Add(const void* owner, Listener listener);
  void Remove(const void* owner);
  void Raise() const;
  bool empty() const { return listeners_->empty(); }
  size_t size() const { return listeners_->size(); }
  void Clear();

 private:
  struct Entry {
    const void* owner;
    Listener listener;
  };
  std::shared_ptr<const std::vector<Entry>> listeners_ = std::make_shared<std::vector<Entry>>();
};
