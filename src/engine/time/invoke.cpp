#include "engine/time/invoke.h"

#include <algorithm>

#include "engine/reflect/registry.h"

namespace qf {
namespace {
struct Later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};
}  // namespace

void InvokeScheduler::Schedule(Component* owner, const OpInfo* op, double due, double rate) {
  heap_.push_back({due, nextSeq_++, owner, op, rate});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
  ++live_;
}

void InvokeScheduler::Cancel(Component* owner, std::string_view opName) {
  for (auto& e : heap_)
    if (e.owner == owner && e.op->name == opName) {
      e.owner = nullptr;
      --live_;
    }
}

void InvokeScheduler::CancelAll(Component* owner) {
  for (auto& e : heap_)
    if (e.owner == owner) {
      e.owner = nullptr;
      --live_;
    }
}

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view opName) const {
  return std::any_of(heap_.begin(), heap_.end(),
                     [&](const Entry& e) { return e.owner == owner && e.op->name == opName; });
}

bool InvokeScheduler::IsInvoking(const Component* owner) const {
  return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) { return e.owner == owner; });
}

void InvokeScheduler::RunDue(double now) {
  const uint64_t firstLater = nextSeq_;
  // Nothing scheduled during this loop fires in it, and a repeating call fires at most once a
  // frame. Its next turn is queued before the call (so the call can cancel it) and never
  // earlier than now, so it cannot stand before older calls that are still due.
  while (!heap_.empty() && heap_.front().due <= now && heap_.front().seq < firstLater) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    Entry e = heap_.back();
    heap_.pop_back();
    if (!e.owner) continue;
    --live_;
    if (e.rate > 0) Schedule(e.owner, e.op, std::max(e.due + e.rate, now), e.rate);
    e.op->call(*e.owner, OpArg{});
  }
  // Drop cancelled entries that have sunk to the top so the heap does not hold them forever.
  while (!heap_.empty() && !heap_.front().owner) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    heap_.pop_back();
  }
}

void InvokeScheduler::Clear() {
  heap_.clear();
  live_ = 0;
}

}  // namespace qf
