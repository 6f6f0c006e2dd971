// The floors the engine's figures are read against: heap objects called through a real virtual
// call (the loop is in engine_bench.cpp), a raw binary heap of timed entries and a raw
// coroutine resume.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdint>
#include <queue>
#include <vector>

#include "floors.h"

namespace {

struct PlainTicker : PlainBase {
  int ticks = 0;
  void Update() override { ++ticks; }
};

}  // namespace

std::vector<std::unique_ptr<PlainBase>> MakePlainTickers(int count) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<PlainTicker>());
  return objects;
}

namespace {

// One timed entry pushed and popped, as a delayed call is at its plainest.
void BM_RawHeapPushPop(benchmark::State& state) {
  struct Entry {
    double due;
    uint64_t seq;
    void* owner;
    bool operator<(const Entry& other) const { return due != other.due ? due > other.due : seq > other.seq; }
  };
  std::priority_queue<Entry> heap;
  double now = 0;
  uint64_t seq = 0;
  for (auto _ : state) {
    heap.push({now + 0.5, seq++, &heap});
    now += 0.5;
    benchmark::DoNotOptimize(heap.top());
    heap.pop();
  }
}
BENCHMARK(BM_RawHeapPushPop);

struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

Bare Forever(int& resumes) {
  for (;;) {
    ++resumes;
    co_await std::suspend_always{};
  }
}

void BM_RawCoroutineResume(benchmark::State& state) {
  int resumes = 0;
  Bare routine = Forever(resumes);
  for (auto _ : state) routine.handle.resume();
  benchmark::DoNotOptimize(resumes);
  routine.handle.destroy();
}
BENCHMARK(BM_RawCoroutineResume);

}  // namespace
