#pragma once
// Delayed and repeating calls of a component's operation by its registered name. They run on
// scaled game time, keep running while their component is disabled or its object inactive, and
// die with the component.
#include <cstdint>
#include <vector>

#include "engine/reflect/names.h"

namespace qf {

class Component;
struct OpInfo;

class InvokeScheduler {
 public:
  // `op` is one of the owner's operations; those without an argument are called directly.
  void Schedule(Component* owner, const OpInfo* op, double due, double rate);
  void Cancel(Component* owner, NameId op);  // every pending call of that op
  void CancelAll(Component* owner);
  bool IsInvoking(const Component* owner, NameId op) const;
  bool IsInvoking(const Component* owner) const;
  // Runs every call due at `now` (within kTimeSlack), in due order (ties in scheduling order).
  // Calls scheduled while running wait for the next frame even when already due.
  void RunDue(double now);
  size_t pending() const;
  void Clear();

 private:
  struct Entry {
    // Spelled out, as clang before 16 builds no aggregate from parentheses (emplace_back).
    Entry(double due, uint64_t seq, Component* owner, const OpInfo* op, double rate)
        : due(due), seq(seq), owner(owner), op(op), rate(rate) {}
    double due;
    uint64_t seq;
    Component* owner;  // null once cancelled
    const OpInfo* op;
    double rate;       // > 0 repeats
  };
  void SiftUp();
  void PopFront();
  void EndRun();
  // A binary min-heap on (due, seq), kept by hand so cancel can scan it in place.
  std::vector<Entry> heap_;
  // Calls scheduled while RunDue runs; they join the heap when it ends, so that a new call
  // (due at once, or a repeat's next turn) never stands in front of older calls still due.
  std::vector<Entry> later_;
  bool running_ = false;
  uint64_t nextSeq_ = 0;
};

}  // namespace qf
