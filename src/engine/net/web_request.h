#pragma once
// HTTP GET for game code (the ad configuration at boot, house-ad pictures and videos).
// Transfers run on one shared worker thread; results come back through MainThread::Post, so
// callbacks and handle state only ever change on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace qf {

struct WebRequestOptions {
  double timeout_seconds = 20;         // the whole transfer, redirects included
  double connect_timeout_seconds = 10;
  size_t max_body_bytes = 16 * 1024 * 1024;  // a larger body fails the transfer
  long max_redirects = 5;                    // one more is an error
  bool keep_body = true;  // false reads the body (the cap still applies) and discards it
};

struct WebResult {
  bool ok = false;   // completed, no error and a 2xx status
  long status = 0;   // of the last response; 0 when none arrived
  std::string body;  // raw bytes; empty after an error or with keep_body off
  std::string error; // why the transfer failed; empty when it completed, whatever its status
};

class WebRequest {
 public:
  using Callback = std::function<void(const WebResult&)>;

  // Starts a transfer; call from the main thread. `on_done` runs there once, when the result
  // arrives. The handle owns the transfer: dropping the last copy before then cancels it.
  [[nodiscard]] static std::shared_ptr<WebRequest> Get(const std::string& url,
                                                       const WebRequestOptions& options = {},
                                                       Callback on_done = {});

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Main thread only. Set together, just before the callback runs.
  bool isDone() const { return done_; }
  const WebResult& result() const { return result_; }

  // Cancels the transfer; the callback never runs. The handle turns done with the error
  // "aborted", so routines waiting on isDone() move on. No effect once done.
  void Abort();

  // Transfers whose completion has not been posted to the main thread yet.
  static size_t InFlight();
  // Blocks until InFlight() is zero or `max_seconds` pass; true when it reached zero.
  // The completions are then waiting in the main-thread queue for MainThread::Drain.
  static bool Settle(double max_seconds);
  // Offline, every Get fails at once with an error and nothing leaves the process. Main thread.
  static void SetOffline(bool offline);
  static bool IsOffline() { return offline; }

  // Stops the worker and drops unfinished transfers without calling back. Also runs at exit;
  // a later Get starts a new worker.
  static void Shutdown();

 private:
  class Worker;
  WebRequest(uint64_t id, Callback on_done) : id_(id), on_done_(std::move(on_done)) {}
  static void Deliver(const std::weak_ptr<WebRequest>& target, WebResult result);

  static inline bool offline = false;
  const uint64_t id_;
  Callback on_done_;
  bool done_ = false;
  WebResult result_;
};

}  // namespace qf
