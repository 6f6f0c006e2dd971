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

namespace {
// A new wait from the next frame on; the predicate of an earlier WaitUntil is dropped only when
// there is one, as assigning an empty std::function costs more than the rest of a resume.
RoutineWait& NewWait(Routine::Handle h, const Clock& clock, double until) {
  auto& wait = h.promise().wait;
  if (wait.predicate) wait.predicate = nullptr;
  wait.until = until;
  wait.notBeforeFrame = clock.frameCount() + 1;
  return wait;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  const Clock& clock = Time::clock();
  NewWait(h, clock, clock.time() + AsDecimal(seconds));
}

void NextFrame::await_suspend(Routine::Handle h) const { NewWait(h, Time::clock(), -1); }

void WaitUntil::await_suspend(Routine::Handle h) { NewWait(h, Time::clock(), -1).predicate = std::move(predicate); }

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineId RoutineScheduler::Start(Component* owner, Routine routine, int64_t) {
  auto handle = routine.release();
  if (!handle) return 0;
  auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, handle});
  Entry* e = entry.get();
  entries_.push_back(std::move(entry));
  Resume(*e);  // a routine runs at once up to its first wait
  return e->id;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) MarkStopped(*e);
  if (!current_ && !inPass_) Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) MarkStopped(*e);
  if (!current_ && !inPass_) Compact();
}

void RoutineScheduler::MarkStopped(Entry& e) {
  e.stopped = true;
  anyStopped_ = true;
}

void RoutineScheduler::Resume(Entry& e) {
  Entry* outer = current_;
  current_ = &e;
  e.handle.resume();
  current_ = outer;
  if (e.handle.done()) MarkStopped(e);
}

void RoutineScheduler::RunDue(double now, int64_t frame) {
  // Index loop: routines started while resuming others are appended and wait for their turn
  // in a later frame (their notBeforeFrame says so).
  inPass_ = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped) continue;
    auto& wait = e.handle.promise().wait;
    if (frame < wait.notBeforeFrame) continue;
    if (wait.predicate ? !wait.predicate() : wait.until > now + kTimeSlack) continue;
    Resume(e);
  }
  inPass_ = false;
  Compact();
}

void RoutineScheduler::Compact() {
  if (!anyStopped_) return;
  anyStopped_ = false;
  auto dead = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; });
  for (auto it = dead; it != entries_.end(); ++it) (*it)->handle.destroy();
  entries_.erase(dead, entries_.end());
}

size_t RoutineScheduler::running() const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; }));
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_) e->handle.destroy();
  entries_.clear();
  anyStopped_ = false;
}

}  // namespace qf
