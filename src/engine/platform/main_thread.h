#pragma once
// Work that other threads (web requests, SDK callbacks) hand to the game loop. Everything that
// touches game state runs on the main thread; other threads only Post.
#include <functional>

namespace qf::MainThread {

// Queue `work` to run on the main thread at the start of the next frame. Safe from any thread.
void Post(std::function<void()> work);

// Run everything posted so far, in posting order. Called by the frame loop (and by tests).
// Work posted while draining runs at the next drain.
void Drain();

// Number of items waiting; for tests and the driver.
size_t Pending();

}  // namespace qf::MainThread
