#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink() {
//     co_await WaitForSeconds{0.5f};   // scaled game time; stands still while paused
//     co_await NextFrame{};
//     WaitUntil ready{[this] { return isReady; }};
//     co_await ready;                  // a named awaiter: see WaitUntil
//   }
//   StartCoroutine(Blink());
//
// A routine runs at once up to its first wait, is resumed by the frame loop after Update, and
// stops when its object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qf {

class Component;

// What a suspended routine waits for; set by the awaitables below. It is never resumed in the
// frame it suspended in: the scheduler sees to that.
struct RoutineWait {
  double until = 0;                 // scaled time, for WaitForSeconds
  std::function<bool()> predicate;  // for WaitUntil
  // A new wait; the predicate of an earlier WaitUntil is dropped only when there is one, as
  // assigning an empty std::function costs more than the rest of a resume.
  void Reset(double untilTime) {
    if (predicate) predicate = nullptr;
    until = untilTime;
  }
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait.Reset(-1); }
  void await_resume() const noexcept {}
};

// g++ 12 may destroy a temporary awaiter twice (`co_await WaitUntil{...}`), which releases the
// predicate's captures twice. The predicate is moved out when the routine suspends, so the
// awaiter holds nothing by then; still, prefer a named awaiter for predicates that own things.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// The world's running routines.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineId Start(Component* owner, Routine routine, int64_t frame);
  void Stop(RoutineId id);
  void StopAll(Component* owner);
  // Resumes every routine whose wait is over.
  void RunDue(double now, int64_t frame);
  size_t running() const;
  void Clear();

 private:
  struct Entry {
    RoutineId id;
    Component* owner;
    Routine::Handle handle;
    int64_t notBeforeFrame = 0;  // the frame after the one it last suspended in
    bool stopped = false;
  };
  void Resume(size_t index, int64_t frame);
  void MarkStopped(Entry& e);
  void Compact();  // drops stopped routines, when there are any

  // Entries stay in place while a resume or a pass runs (compaction waits), so an index stays
  // good across a resume that starts other routines, which only appends.
  std::vector<Entry> entries_;
  RoutineId nextId_ = 1;
  int resuming_ = 0;         // resumes under way (a routine may start another); stopping waits
  bool inPass_ = false;      // RunDue is walking the entries; compaction waits for its end
  bool anyStopped_ = false;  // an entry is stopped and waits for compaction
};

}  // namespace qf
