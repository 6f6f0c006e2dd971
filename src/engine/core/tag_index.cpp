#include "engine/core/tag_index.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace qf {

TagIndex::List* TagIndex::Find(std::string_view tag) {
  auto it = lists_.find(tag);
  return it == lists_.end() ? nullptr : &it->second;
}

TagIndex::List& TagIndex::ListOf(std::string_view tag) {
  if (List* list = Find(tag)) return *list;
  return lists_[std::string(tag)];
}

void TagIndex::Joined(GameObject& object) {
  object.worldOrder_ = nextOrder_++;
  ListOf(object.tag.str()).objects.push_back(&object);
}

void TagIndex::Retagged(GameObject& object, std::string_view from) {
  if (List* old = Find(from)) old->stale = stale_ = true;
  // In its place by world order; it may be there still, from before a change away and back.
  auto& objects = ListOf(object.tag.str()).objects;
  auto at = std::lower_bound(objects.begin(), objects.end(), object.worldOrder_,
                             [](const GameObject* o, uint64_t order) { return o->worldOrder_ < order; });
  if (at == objects.end() || *at != &object) objects.insert(at, &object);
}

void TagIndex::Left(const GameObject& object) {
  if (List* list = Find(object.tag.str())) list->stale = stale_ = true;
}

void TagIndex::Compact() {
  if (!stale_) return;
  for (auto& [tag, list] : lists_) {
    if (!list.stale) continue;
    std::erase_if(list.objects, [&](const GameObject* o) { return !o->inWorld_ || o->tag != tag; });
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
