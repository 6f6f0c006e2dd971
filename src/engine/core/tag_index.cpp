/*
 * Keeps one list of objects per tag, sorted by the number Joined hands out. Shown inserts at once,
 * while Hidden and Retagged only mark the old list stale, and Compact later sweeps the marked
 * lists.
 */
#include "engine/core/tag_index.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace qf {

TagIndex::List* TagIndex::Find(std::string_view tag) {
  auto it = lists_.find(tag);
  return it == lists_.end() ? nullptr : &it->second;
}

void TagIndex::MarkStale(std::string_view tag) {
  // A tag with no list has nothing to drop, so neither flag is set.
  if (List* list = Find(tag)) list->stale = stale_ = true;
}

void TagIndex::Joined(GameObject& object) { object.worldOrder_ = nextOrder_++; }

void TagIndex::Shown(GameObject& object) {
  const std::string& tag = object.tag.str();
  List* list = Find(tag);
  if (!list) list = &lists_[tag];
  // In its place by world order; it may be there still, from before it was hidden or retagged.
  auto& objects = list->objects;
  auto at = std::lower_bound(objects.begin(), objects.end(), object.worldOrder_,
                             [](const GameObject* o, uint64_t order) { return o->worldOrder_ < order; });
  // With orders 3, 7, 9 listed, showing 7 again lands on itself and adds nothing, while 8 goes in
  // before 9.
  if (at == objects.end() || *at != &object) objects.insert(at, &object);
}

void TagIndex::Hidden(const GameObject& object) { MarkStale(object.tag.str()); }

void TagIndex::Retagged(GameObject& object, std::string_view from) {
  MarkStale(from);
  Shown(object);
}

void TagIndex::Compact() {
  if (!stale_) return;
  for (auto& entry : lists_) {
    const std::string& tag = entry.first;
    List& list = entry.second;
    if (!list.stale) continue;
    // Reads each listed object, so they must not be freed yet.
    std::erase_if(list.objects, [&](const GameObject* o) { return !o->activeInHierarchy_ || o->tag != tag; });
    list.stale = false;
  }
  stale_ = false;
}

const std::vector<GameObject*>& TagIndex::Listed(std::string_view tag) const {
  static const std::vector<GameObject*> none;
  auto it = lists_.find(tag);
  return it == lists_.end() ? none : it->second.objects;
}

}  // namespace qf
