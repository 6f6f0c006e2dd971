#include "engine/time/invoke.h"

#include <algorithm>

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

void InvokeScheduler::Schedule(Component* owner, const OpInfo* op, double due, double rate) {
  ++live_;
  if (running_) {
    later_.push_back({due, nextSeq_++, owner, op, rate});
    return;
  }
  heap_.push_back({due, nextSeq_++, owner, op, rate});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void InvokeScheduler::Cancel(Component* owner, std::string_view opName) {
  for (auto* list : {&heap_, &later_})
    for (auto& e : *list)
      if (e.owner == owner && e.op->name == opName) {
        e.owner = nullptr;
        --live_;
      }
}

void InvokeScheduler::CancelAll(Component* owner) {
  for (auto* list : {&heap_, &later_})
    for (auto& e : *list)
      if (e.owner == owner) {
        e.owner = nullptr;
        --live_;
      }
}

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view opName) const {
  auto match = [&](const Entry& e) { return e.owner == owner && e.op->name == opName; };
  return std::any_of(heap_.begin(), heap_.end(), match) || std::any_of(later_.begin(), later_.end(), match);
}

bool InvokeScheduler::IsInvoking(const Component* owner) const {
  auto match = [&](const Entry& e) { return e.owner == owner; };
  return std::any_of(heap_.begin(), heap_.end(), match) || std::any_of(later_.begin(), later_.end(), match);
}

void InvokeScheduler::RunDue(double now) {
  // A repeating call fires at most once a frame: its next turn is scheduled before the call
  // (so the call can cancel it), never earlier than now, and waits in later_ for this run to end.
  running_ = true;
  try {
    while (!heap_.empty() && heap_.front().due <= now + kTimeSlack) {
      std::pop_heap(heap_.begin(), heap_.end(), Later{});
      Entry e = heap_.back();
      heap_.pop_back();
      if (!e.owner) continue;
      --live_;
      if (e.rate > 0) Schedule(e.owner, e.op, std::max(e.due + e.rate, now), e.rate);
      e.op->call(*e.owner, OpArg{});
    }
  } catch (...) {
    EndRun();  // a throwing call must not leave later calls parked for good
    throw;
  }
  EndRun();
  // Drop cancelled entries that have sunk to the top so the heap does not hold them forever.
  while (!heap_.empty() && !heap_.front().owner) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    heap_.pop_back();
  }
}

void InvokeScheduler::EndRun() {
  running_ = false;
  for (auto& e : later_)
    if (e.owner) {
      heap_.push_back(e);
      std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
  later_.clear();
}

void InvokeScheduler::Clear() {
  heap_.clear();
  later_.clear();
  live_ = 0;
}

}  // namespace qf
