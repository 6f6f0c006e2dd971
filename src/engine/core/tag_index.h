#pragma once
// The world's active objects by tag, so a search by tag reads only the shown objects holding it.
// Each list is in world order (the order objects came into the world), the order a search
// answers in.
//
// Entries are dropped lazily: an object hidden, gone or retagged stays on its old list until
// Compact, which the world runs at the end of each frame and before it frees objects. A search
// checks each entry it reads, as a search of the whole world would.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qf {

class GameObject;

class TagIndex {
 public:
  // `object` came into the world, after every object already in it.
  void Joined(GameObject& object);
  // `object` became active in the hierarchy.
  void Shown(GameObject& object);
  // `object` is no longer active in the hierarchy (hidden, or leaving the world).
  void Hidden(const GameObject& object);
  // `object`, active, had the tag `from` and now has another.
  void Retagged(GameObject& object, std::string_view from);
  // Drops the entries of objects no longer active or holding another tag now.
  void Compact();

  // Every active object of the world holding `tag`, in world order, and perhaps objects that
  // held it or were active since the last Compact.
  const std::vector<GameObject*>& Listed(std::string_view tag) const;

 private:
  struct List {
    std::vector<GameObject*> objects;
    bool stale = false;  // may hold objects that no longer belong
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  List* Find(std::string_view tag);
  void MarkStale(std::string_view tag);

  std::unordered_map<std::string, List, Hash, std::equal_to<>> lists_;
  bool stale_ = false;  // some list is
  // Counted over the whole run, so no order is given twice, not even by another world.
  static inline uint64_t nextOrder_ = 0;
};

}  // namespace qf
