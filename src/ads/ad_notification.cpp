/*
 * Runs listeners from a shared list that is never edited in place.
 */
#include "ads/ad_notification.h"

void AdNotification::Add(const void* owner, Listener listener) {
  auto next = std::make_shared<std::vector<Entry>>(*listeners_);
  next->push_back({owner, std::move(listener)});
  listeners_ = std::move(next);
}

void AdNotification::Remove(const void* owner) {
  auto next = std::make_shared<std::vector<Entry>>(*listeners_);
  std::erase_if(*next, [&](const Entry& e) { return e.owner == owner; });
  listeners_ = std::move(next);
}

void AdNotification::Raise() const {
  // This second pointer keeps the list alive when a listener's Add, Remove or Clear replaces
  // listeners_ during the loop.
  auto snapshot = listeners_;
  for (auto& entry : *snapshot) entry.listener();
}

void AdNotification::Clear() { listeners_ = std::make_shared<std::vector<Entry>>(); }
