#include "engine/time/invoke.h"

#include <algorithm>
#include <utility>

#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

namespace qf {
namespace {
struct Later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};
}  // namespace

// Entries are built in place and the heap is climbed by hand: an entry built aside and copied in
// whole, as std::push_heap moves it, is read back before its parts have landed and stalls the
// processor; on the usual heap of a call or two that was most of the cost of a delayed call.
void InvokeScheduler::SiftUp() {
  for (size_t i = heap_.size() - 1; i > 0;) {
    const size_t parent = (i - 1) / 2;
    if (!Later{}(heap_[parent], heap_[i])) break;
    std::swap(heap_[parent], heap_[i]);
    i = parent;
  }
}

void InvokeScheduler::PopFront() {
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  heap_.pop_back();
}

void InvokeScheduler::Schedule(Component* owner, const OpInfo* op, double due, double rate) {
  if (running_) {
    later_.emplace_back(due, nextSeq_++, owner, op, rate);
    return;
  }
  heap_.emplace_back(due, nextSeq_++, owner, op, rate);
  SiftUp();
}

void InvokeScheduler::Cancel(Component* owner, NameId op) {
  for (auto* list : {&heap_, &later_})
    for (auto& e : *list)
      if (e.owner == owner && e.op->id == op) e.owner = nullptr;
}

void InvokeScheduler::CancelAll(Component* owner) {
  for (auto* list : {&heap_, &later_})
    for (auto& e : *list)
      if (e.owner == owner) e.owner = nullptr;
}

bool InvokeScheduler::IsInvoking(const Component* owner, NameId op) const {
  auto match = [&](const Entry& e) { return e.owner == owner && e.op->id == op; };
  return std::any_of(heap_.begin(), heap_.end(), match) || std::any_of(later_.begin(), later_.end(), match);
}

bool InvokeScheduler::IsInvoking(const Component* owner) const {
  auto match = [&](const Entry& e) { return e.owner == owner; };
  return std::any_of(heap_.begin(), heap_.end(), match) || std::any_of(later_.begin(), later_.end(), match);
}

size_t InvokeScheduler::pending() const {
  auto live = [](const Entry& e) { return e.owner != nullptr; };
  return size_t(std::count_if(heap_.begin(), heap_.end(), live) + std::count_if(later_.begin(), later_.end(), live));
}

void InvokeScheduler::RunDue(double now) {
  // Cancelled entries that have sunk to the top go first, so the heap does not hold them forever
  // and most frames end at the check after.
  while (!heap_.empty() && !heap_.front().owner) PopFront();
  if (heap_.empty() || heap_.front().due > now + kTimeSlack) return;
  // A repeating call fires at most once a frame: its next turn is scheduled before the call
  // (so the call can cancel it), never earlier than now, and waits in later_ for this run to end.
  running_ = true;
  try {
    while (!heap_.empty() && heap_.front().due <= now + kTimeSlack) {
      const Entry& top = heap_.front();  // read field by field, for the reason SiftUp gives
      Component* const owner = top.owner;
      const OpInfo* const op = top.op;
      const double due = top.due, rate = top.rate;
      PopFront();
      if (!owner) continue;
      if (rate > 0) Schedule(owner, op, std::max(due + rate, now), rate);
      if (op->plain) (owner->*op->plain)();
      else op->call(*owner, OpArg{});
    }
  } catch (...) {
    EndRun();  // a throwing call must not leave later calls parked for good
    throw;
  }
  EndRun();
}

void InvokeScheduler::EndRun() {
  running_ = false;
  for (const Entry& e : later_)
    if (e.owner) {
      heap_.push_back(e);
      SiftUp();
    }
  later_.clear();
}

void InvokeScheduler::Clear() {
  heap_.clear();
  later_.clear();
}

}  // namespace qf
