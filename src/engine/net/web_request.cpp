#include "engine/net/web_request.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/curl_library.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace qf {
namespace {

// What the worker owns for one transfer. Holds the handle only weakly: the game may drop it
// at any time, and only the main thread ever touches the handle itself.
struct Transfer {
  uint64_t id = 0;
  std::weak_ptr<WebRequest> target;
  std::string url;
  size_t max_body = 0;
  bool keep_body = true;
  size_t received = 0;
  bool over_limit = false;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
  CURL* easy = nullptr;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { curl_easy_cleanup(easy); }
};

size_t OnBody(char* data, size_t, size_t size, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // MAXFILESIZE only catches a declared Content-Length; chunked or undeclared bodies stop here,
  // before the buffer grows past the cap.
  transfer.received += size;
  if (transfer.received > transfer.max_body) {
    transfer.over_limit = true;
    return 0;
  }
  if (transfer.keep_body) transfer.body.append(data, size);
  return size;
}

long Millis(double seconds) { return static_cast<long>(seconds * 1000); }

std::unique_ptr<Transfer> MakeTransfer(uint64_t id, std::weak_ptr<WebRequest> target,
                                       const std::string& url, const WebRequestOptions& options) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = id;
  transfer->target = std::move(target);
  transfer->url = url;
  transfer->max_body = options.max_body_bytes;
  transfer->keep_body = options.keep_body;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) throw std::bad_alloc();

  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(options.timeout_seconds));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connect_timeout_seconds));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(options.max_body_bytes));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.max_redirects);
  // Ad servers hand out URLs we do not control: a redirect must not reach file:, ftp: and the like.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  return transfer;
}

std::string ErrorText(const Transfer& transfer, CURLcode code) {
  if (transfer.over_limit || code == CURLE_FILESIZE_EXCEEDED)
    return "response body is over the limit of " + std::to_string(transfer.max_body) + " bytes";
  if (code == CURLE_OK) return {};
  return transfer.error[0] ? transfer.error : curl_easy_strerror(code);
}

// Runs WebRequest::Shutdown during static teardown. Created on the first start, so it is
// destroyed before the main-thread queue and the log that the worker still uses.
struct ShutdownAtExit {
  ~ShutdownAtExit() { WebRequest::Shutdown(); }
};

}  // namespace

class WebRequest::Worker {
 public:
  // Never destroyed: a handle kept in a static may be released after the exit-time shutdown
  // and still needs a live mutex to find that nothing runs.
  static Worker& Instance() {
    static Worker& worker = *new Worker;
    return worker;
  }

  uint64_t NextId() { return next_id_++; }

  void Add(uint64_t id, std::weak_ptr<WebRequest> target, const std::string& url,
           const WebRequestOptions& options) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) StartLocked();
    added_.push_back(MakeTransfer(id, std::move(target), url, options));
    ++in_flight_;
    curl_multi_wakeup(multi_);
  }

  void Cancel(uint64_t id) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    cancelled_.push_back(id);
    curl_multi_wakeup(multi_);
  }

  size_t InFlight() {
    std::lock_guard lock(mutex_);
    return in_flight_;
  }

  bool Settle(double max_seconds) {
    std::unique_lock lock(mutex_);
    return settled_.wait_for(lock, std::chrono::duration<double>(max_seconds),
                             [&] { return in_flight_ == 0; });
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      stopping_ = true;
      curl_multi_wakeup(multi_);
      thread = std::move(thread_);
    }
    thread.join();
    std::lock_guard lock(mutex_);
    added_.clear();
    cancelled_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    curl_global_cleanup();
    stopping_ = false;
    in_flight_ = 0;
    settled_.notify_all();
  }

 private:
  void StartLocked() {
    static ShutdownAtExit shutdown_at_exit;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    if (!multi_) throw std::bad_alloc();
    thread_ = std::thread([this] { Run(); });
  }

  void Run() {
    // NOSIGNAL leaves SIGPIPE to us; a write to a closed socket must not kill the game.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> added;
      std::vector<uint64_t> cancelled;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        added.swap(added_);
        cancelled.swap(cancelled_);
      }
      // A cancel is always queued after its add, so adding first never misses one.
      for (auto& transfer : added) {
        if (CURLMcode code = curl_multi_add_handle(multi_, transfer->easy); code != CURLM_OK) {
          Complete(*transfer, curl_multi_strerror(code));
          continue;
        }
        uint64_t id = transfer->id;
        active.emplace(id, std::move(transfer));
      }
      size_t dropped = 0;
      for (uint64_t id : cancelled) {
        auto it = active.find(id);
        if (it == active.end()) continue;  // finished before the cancel arrived
        curl_multi_remove_handle(multi_, it->second->easy);
        active.erase(it);
        ++dropped;
      }
      if (dropped) Finished(dropped);

      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode code = message->data.result;  // `message` dies with the removal below
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        curl_multi_remove_handle(multi_, easy);
        auto node = active.extract(transfer->id);
        Complete(*node.mapped(), ErrorText(*node.mapped(), code));
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, transfer] : active) curl_multi_remove_handle(multi_, transfer->easy);
  }

  void Complete(Transfer& transfer, std::string error) {
    WebResult result;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.status);
    if (error.empty()) {
      result.body = std::move(transfer.body);
      result.ok = result.status >= 200 && result.status < 300;
    } else {
      // Information only: the caller knows what the failure means and warns when it matters.
      Log::Info("web request " + transfer.url + " failed: " + error);
      result.error = std::move(error);
    }
    MainThread::Post([target = std::move(transfer.target), result = std::move(result)]() mutable {
      Deliver(target, std::move(result));
    });
    Finished(1);
  }

  void Finished(size_t count) {
    std::lock_guard lock(mutex_);
    in_flight_ -= count;
    if (in_flight_ == 0) settled_.notify_all();
  }

  std::atomic<uint64_t> next_id_{1};
  std::mutex mutex_;
  std::condition_variable settled_;
  std::thread thread_;
  CURLM* multi_ = nullptr;  // lives from start to the end of Stop; wakeup needs it from any thread
  bool stopping_ = false;
  std::vector<std::unique_ptr<Transfer>> added_;
  std::vector<uint64_t> cancelled_;
  size_t in_flight_ = 0;
};

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url,
                                            const WebRequestOptions& options, Callback on_done) {
  Worker& worker = Worker::Instance();
  std::shared_ptr<WebRequest> request(new WebRequest(worker.NextId(), std::move(on_done)));
  // libcurl is loaded here, by the first request sent, not at start.
  if (offline || !curl::Load()) {
    // Fails as a transfer without a network would, on the main thread after the call returns.
    WebResult refused;
    refused.error = offline ? "offline: no request is sent" : "no libcurl: no request is sent";
    MainThread::Post([target = std::weak_ptr<WebRequest>(request), refused]() { Deliver(target, refused); });
    return request;
  }
  worker.Add(request->id_, request, url, options);
  return request;
}

void WebRequest::SetOffline(bool on) { offline = on; }

WebRequest::~WebRequest() {
  if (!done_) Worker::Instance().Cancel(id_);
}

void WebRequest::Abort() {
  if (done_) return;
  done_ = true;
  result_ = WebResult();
  result_.error = "aborted";
  on_done_ = nullptr;
  Worker::Instance().Cancel(id_);
}

void WebRequest::Deliver(const std::weak_ptr<WebRequest>& target, WebResult result) {
  std::shared_ptr<WebRequest> request = target.lock();
  if (!request || request->done_) return;  // dropped or aborted after the worker finished
  request->result_ = std::move(result);
  request->done_ = true;
  // Taken out first so a callback that captures its own handle does not keep it alive forever.
  if (Callback on_done = std::exchange(request->on_done_, nullptr)) on_done(request->result_);
}

size_t WebRequest::InFlight() { return Worker::Instance().InFlight(); }
bool WebRequest::Settle(double max_seconds) { return Worker::Instance().Settle(max_seconds); }
void WebRequest::Shutdown() { Worker::Instance().Stop(); }

}  // namespace qf
