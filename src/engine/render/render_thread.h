#pragma once
// The thread that owns the window's GL context for the window's whole life: every GL call of a
// window run is made there. The main thread hands it work one piece at a time: a frame to draw
// (Post, which returns at once, so the next frame's game runs while this one is drawn) or a rare
// call that must finish before the caller goes on (Call). At most one piece is in flight: Post
// and Call first wait for the one before.
#include <condition_variable>
#include <time.h>

#include <functional>
#include <mutex>
#include <thread>

namespace qf::render {

class RenderThread {
 public:
  // `begin` runs first on the new thread (making the context current there), `end` last.
  RenderThread(std::function<void()> begin, std::function<void()> end);
  // Finishes the work handed over, runs `end` and joins.
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  void Post(std::function<void()> work);
  void Call(const std::function<void()>& work);
  // Returns when the work handed over is done.
  void Wait();
  // The CPU time the thread has used so far.
  double cpuSeconds() const;

 private:
  void Run(const std::function<void()>& begin, const std::function<void()>& end);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;  // handed over, not yet done
  bool stopping_ = false;
  std::thread thread_;
  clockid_t clock_{};  // the thread's CPU clock
};

// Runs `work` where the window's GL context is current and waits for it: on the render thread of
// the open window, or right here when already there or when no window has one (the context, if
// any, is then this thread's).
void OnRenderThread(const std::function<void()>& work);
// The render thread OnRenderThread uses; the window sets its own, and null when it closes.
void SetRenderThread(RenderThread* thread);

}  // namespace qf::render
