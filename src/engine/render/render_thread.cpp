/*
 * Runs closures on one worker thread through a single slot, work_, which stays filled until its
 * closure has returned, so an empty slot means idle. Callers and worker sleep on one condition
 * variable, each rechecking its own condition. A global pointer and a per-thread flag choose
 * between handing work over and running it in place.
 */
#include "engine/render/render_thread.h"

#include <pthread.h>

#include <atomic>

namespace qf::render {
namespace {

std::atomic<RenderThread*> theRenderThread{nullptr};
thread_local bool onRenderThread = false;

}  // namespace

// The members Run uses are declared before thread_, so they exist before it starts.
RenderThread::RenderThread(std::function<void()> begin, std::function<void()> end)
    : thread_([this, begin = std::move(begin), end = std::move(end)] { Run(begin, end); }) {
  pthread_getcpuclockid(thread_.native_handle(), &clock_);
}

RenderThread::~RenderThread() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !work_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RenderThread::Run(const std::function<void()>& begin, const std::function<void()>& end) {
  onRenderThread = true;
  begin();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return work_ || stopping_; });
    if (!work_) break;
    // The lock is dropped but work_ stays set, so Post cannot replace the closure while it runs.
    lock.unlock();
    work_();
    lock.lock();
    work_ = nullptr;
    changed_.notify_all();
  }
  end();
}

void RenderThread::Post(std::function<void()> work) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !work_; });
    work_ = std::move(work);
  }
  changed_.notify_all();
}

void RenderThread::Call(const std::function<void()>& work) {
  Post([&work] { work(); });
  Wait();
}

void RenderThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !work_; });
}

double RenderThread::cpuSeconds() const {
  timespec t{};
  if (clock_gettime(clock_, &t) != 0) return 0;
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void OnRenderThread(const std::function<void()>& work) {
  RenderThread* thread = theRenderThread.load();
  // On the render thread itself, Call would wait forever for the slot its own caller still fills.
  if (thread && !onRenderThread) thread->Call(work);
  else work();
}

void SetRenderThread(RenderThread* thread) { theRenderThread.store(thread); }

}  // namespace qf::render
