#include "engine/time/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/platform/log.h"
#include "engine/time/clock.h"

namespace qf {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("routine failed");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait.Reset(Time::clock().time() + AsDecimal(seconds));
}

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& wait = h.promise().wait;
  wait.until = -1;
  wait.predicate = std::move(predicate);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

// Inline: the frame's pass over the routines is mostly this, and a call more costs a third of it.
inline void RoutineScheduler::Resume(size_t index, int64_t frame) {
  const Routine::Handle handle = entries_[index].handle;
  ++resuming_;
  handle.resume();  // a failure inside is logged by the promise, never thrown out
  --resuming_;
  Entry& e = entries_[index];  // read again: the routine may have started others
  if (handle.done()) MarkStopped(e);
  else e.notBeforeFrame = frame + 1;
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine, int64_t frame) {
  auto handle = routine.release();
  if (!handle) return 0;
  const RoutineId id = nextId_++;
  entries_.push_back({id, owner, handle});
  Resume(entries_.size() - 1, frame);  // a routine runs at once up to its first wait
  return id;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e.id == id) MarkStopped(e);
  if (!resuming_ && !inPass_) Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
  for (auto& e : entries_)
    if (e.owner == owner) MarkStopped(e);
  if (!resuming_ && !inPass_) Compact();
}

void RoutineScheduler::MarkStopped(Entry& e) {
  e.stopped = true;
  anyStopped_ = true;
}

void RoutineScheduler::RunDue(double now, int64_t frame) {
  // Index loop: routines started while resuming others are appended and wait for their turn
  // in a later frame (their notBeforeFrame says so).
  inPass_ = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.stopped || frame < e.notBeforeFrame) continue;
    auto& wait = e.handle.promise().wait;
    if (wait.predicate ? !wait.predicate() : wait.until > now + kTimeSlack) continue;
    Resume(i, frame);
  }
  inPass_ = false;
  Compact();
}

void RoutineScheduler::Compact() {
  if (!anyStopped_) return;
  anyStopped_ = false;
  auto dead = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e.stopped; });
  for (auto it = dead; it != entries_.end(); ++it) it->handle.destroy();
  entries_.erase(dead, entries_.end());
}

size_t RoutineScheduler::running() const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e.stopped; }));
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_) e.handle.destroy();
  entries_.clear();
  anyStopped_ = false;
}

}  // namespace qf
