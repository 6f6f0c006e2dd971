/*
 * Post appends to a queue under a mutex; Drain takes the whole queue and runs it on the calling
 * thread.
 */
#include "engine/platform/main_thread.h"

#include <mutex>
#include <vector>

namespace qf::MainThread {
namespace {
std::mutex mutex;
std::vector<std::function<void()>> queue;
}  // namespace

void Post(std::function<void()> work) {
  std::lock_guard lock(mutex);
  queue.push_back(std::move(work));
}

void Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex);
    batch.swap(queue);
  }
  // The lock is released by now, so work may itself call Post.
  for (auto& work : batch) work();
}

size_t Pending() {
  std::lock_guard lock(mutex);
  return queue.size();
}

}  // namespace qf::MainThread
