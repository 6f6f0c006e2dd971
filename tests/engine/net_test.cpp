#include "engine/net/web_request.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "support/test_support.h"

namespace qf {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A raw loopback TCP socket on an ephemeral port, for peers that are not HTTP servers at all.
class LoopbackSocket {
 public:
  // backlog < 0: bound but not listening, so connecting is refused.
  explicit LoopbackSocket(int backlog) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (backlog >= 0 && listen(fd_, backlog) != 0) ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("loopback socket setup failed");
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackSocket() { close(fd_); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_;
  int port_ = 0;
};

// cpp-httplib on 127.0.0.1 with the routes the cases below need.
class TestServer {
 public:
  TestServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello quorbek", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("internal failure", "text/plain");
    });
    // Reads the request, then never answers.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_cv_.wait(lock, [&] { return released_; });
      res.set_content("too late", "text/plain");
    });
    // Promises 1000 bytes, sends 10 and hangs up.
    server_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      auto provider = [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      };
      res.set_content_provider(1000, "application/octet-stream", provider);
    });
    // N bytes with a Content-Length.
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
    });
    // N bytes in chunks, size unknown up front.
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      size_t total = std::stoul(req.matches[1]);
      auto provider = [total](size_t offset, httplib::DataSink& sink) {
        if (offset >= total) {
          sink.done();
          return true;
        }
        std::string piece(std::min<size_t>(256, total - offset), 'c');
        return sink.write(piece.data(), piece.size());
      };
      res.set_chunked_content_provider("application/octet-stream", provider);
    });
    // Streams until the client hangs up.
    server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      auto provider = [](size_t, httplib::DataSink& sink) {
        std::string piece(4096, 'e');
        return sink.write(piece.data(), piece.size());
      };
      res.set_chunked_content_provider("application/octet-stream", provider);
    });
    // A chain of N redirects ending in "arrived".
    server_.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int left = std::stoi(req.matches[1]);
      if (left > 0)
        res.set_redirect("/redirect/" + std::to_string(left - 1));
      else
        res.set_content("arrived", "text/plain");
    });
    server_.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect(req.get_param_value("target"));
    });

    // One request per connection: an idle keep-alive connection would hold up stop().
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server could not bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("test server idle");
      std::this_thread::yield();
    }
  }

  ~TestServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

class WebRequestTest : public ::testing::Test {
 protected:
  // A proxy from the environment would take loopback requests off the machine.
  static void SetUpTestSuite() { setenv("NO_PROXY", "*", 1); }

  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }

  TestServer server_;
};

TEST_F(WebRequestTest, OutcomesOfTransfers) {
  LoopbackSocket refused(-1);
  test::TempDir dir;
  std::string local_file = dir.file("local.txt");
  std::ofstream(local_file) << "not for the network layer";

  WebRequestOptions quick;
  quick.timeout_seconds = 1;
  WebRequestOptions small;
  small.max_body_bytes = 1024;
  // An endless body outlasting the settle bound: only the cap can end it in time.
  WebRequestOptions small_patient = small;
  small_patient.timeout_seconds = 60;
  WebRequestOptions small_patient_discarded = small_patient;
  small_patient_discarded.keep_body = false;
  WebRequestOptions discarded;
  discarded.keep_body = false;
  WebRequestOptions no_redirects;
  no_redirects.max_redirects = 0;

  struct Case {
    std::string name;
    std::string url;
    WebRequestOptions options;
    bool ok;
    long status;
    std::string body;
    std::string error;  // a fragment of the expected error; empty when none is expected
  };
  const std::string over_limit = "over the limit of 1024 bytes";
  // Every URL is distinct so the log check below can tell the cases apart.
  const std::vector<Case> cases = {
      {"success", server_.Url("/hello"), {}, true, 200, "hello quorbek", ""},
      {"not found", server_.Url("/missing"), {}, false, 404, "no such page", ""},
      {"server error", server_.Url("/broken"), {}, false, 500, "internal failure", ""},
      {"body not kept", server_.Url("/hello?discard"), discarded, true, 200, "", ""},
      {"never answers", server_.Url("/stall"), quick, false, 0, "", "timed out"},
      {"closed mid-body", server_.Url("/truncated"), {}, false, 200, "", "closed"},
      {"refused", refused.Url("/refused"), {}, false, 0, "", "connect"},
      {"body at the cap", server_.Url("/bytes/1024"), small, true, 200, std::string(1024, 'b'), ""},
      {"declared body over the cap", server_.Url("/bytes/1025"), small, false, 200, "", over_limit},
      {"chunked body at the cap", server_.Url("/chunked/1024"), small, true, 200,
       std::string(1024, 'c'), ""},
      {"endless body over the cap", server_.Url("/endless"), small_patient, false, 200, "",
       over_limit},
      {"discarded endless body over the cap", server_.Url("/endless?discard"),
       small_patient_discarded, false, 200, "", over_limit},
      {"redirects up to the limit", server_.Url("/redirect/5"), {}, true, 200, "arrived", ""},
      {"redirects beyond the limit", server_.Url("/redirect/6"), {}, false, 302, "", "redirects"},
      {"redirect with none allowed", server_.Url("/redirect/1"), no_redirects, false, 302, "",
       "redirects"},
      {"file scheme", "file://" + local_file, {}, false, 0, "", "file"},
      {"redirect to a file", server_.Url("/to?target=file://" + local_file), {}, false, 302, "",
       "file"},
      {"redirect to ftp", server_.Url("/to?target=ftp://127.0.0.1:" +
                                      std::to_string(refused.port()) + "/"),
       {}, false, 302, "", "ftp"},
  };

  struct Outcome {
    std::optional<WebResult> seen;
    bool done_when_called = false;
    std::thread::id thread;
    int calls = 0;
  };
  std::vector<Outcome> outcomes(cases.size());
  std::vector<std::shared_ptr<WebRequest>> requests;
  // All at once: the worker juggles them together, and each result must reach its own handle.
  for (size_t i = 0; i < cases.size(); ++i) {
    requests.push_back(WebRequest::Get(cases[i].url, cases[i].options, [&, i](const WebResult& r) {
      outcomes[i].seen = r;
      outcomes[i].done_when_called = requests[i]->isDone();
      outcomes[i].thread = std::this_thread::get_id();
      ++outcomes[i].calls;
    }));
  }
  ASSERT_TRUE(WebRequest::Settle(20));
  MainThread::Drain();

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const WebRequest& request = *requests[i];
    ASSERT_TRUE(request.isDone());
    const WebResult& result = request.result();
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
    if (c.error.empty())
      EXPECT_THAT(result.error, IsEmpty());
    else
      EXPECT_THAT(result.error, HasSubstr(c.error));
    // Transport failures are worth a warning; an HTTP status is the caller's business.
    EXPECT_EQ(Log::Contains(c.url), !c.error.empty());

    const Outcome& outcome = outcomes[i];
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.seen.has_value());
    EXPECT_EQ(outcome.seen->ok, result.ok);
    EXPECT_EQ(outcome.seen->body, result.body);
    EXPECT_TRUE(outcome.done_when_called);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
  }
}

TEST_F(WebRequestTest, ResultLandsWithTheMainThreadDrain) {
  int calls = 0;
  std::thread::id called_on;
  auto request = WebRequest::Get(server_.Url("/hello"), {}, [&](const WebResult&) {
    ++calls;
    called_on = std::this_thread::get_id();
  });

  ASSERT_TRUE(WebRequest::Settle(10));
  EXPECT_EQ(WebRequest::InFlight(), 0u);
  // Finished on the worker, but nothing is visible until the main thread drains.
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(calls, 0);
  EXPECT_GE(MainThread::Pending(), 1u);

  MainThread::Drain();
  EXPECT_TRUE(request->isDone());
  EXPECT_TRUE(request->result().ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(called_on, std::this_thread::get_id());
}

TEST_F(WebRequestTest, CancelledTransfersNeverCallBack) {
  enum class Cancel { Abort, DropHandle };
  struct Case {
    std::string name;
    std::string path;
    bool settle_first;  // the result is already waiting in the main-thread queue
    Cancel how;
  };
  const Case cases[] = {
      {"abort while running", "/stall", false, Cancel::Abort},
      {"abort with the result queued", "/hello", true, Cancel::Abort},
      {"drop while running", "/stall", false, Cancel::DropHandle},
      {"drop with the result queued", "/hello", true, Cancel::DropHandle},
  };
  // Far beyond the settle bound: only the cancel itself can end a stalled transfer in time.
  WebRequestOptions patient;
  patient.timeout_seconds = 60;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool called = false;
    auto request =
        WebRequest::Get(server_.Url(c.path), patient, [&](const WebResult&) { called = true; });
    if (c.settle_first)
      ASSERT_TRUE(WebRequest::Settle(10));
    else
      EXPECT_GE(WebRequest::InFlight(), 1u);

    if (c.how == Cancel::Abort) {
      request->Abort();
      EXPECT_TRUE(request->isDone());
      EXPECT_FALSE(request->result().ok);
      EXPECT_EQ(request->result().error, "aborted");
    } else {
      request.reset();
    }
    ASSERT_TRUE(WebRequest::Settle(10));
    MainThread::Drain();
    EXPECT_FALSE(called);
    if (request) {
      EXPECT_EQ(request->result().error, "aborted");  // a queued result must not overwrite it
    }
  }
}

TEST_F(WebRequestTest, ConnectTimeoutBoundsAnUnreachablePeer) {
  // A listener whose accept queue is full drops new connection attempts unanswered.
  LoopbackSocket listener(0);
  int filler = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(listener.port());
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  WebRequestOptions options;
  options.connect_timeout_seconds = 1;
  options.timeout_seconds = 60;  // past the settle bound: only the connect time-out ends it
  auto request = WebRequest::Get(listener.Url("/"), options);
  EXPECT_TRUE(WebRequest::Settle(20));
  MainThread::Drain();
  close(filler);
  ASSERT_TRUE(request->isDone());
  EXPECT_FALSE(request->result().ok);
  EXPECT_THAT(request->result().error, HasSubstr("Failed to connect"));
}

TEST_F(WebRequestTest, ShutdownDropsUnfinishedTransfersAndRestarts) {
  WebRequestOptions patient;
  patient.timeout_seconds = 60;
  bool called = false;
  auto stalled =
      WebRequest::Get(server_.Url("/stall"), patient, [&](const WebResult&) { called = true; });

  WebRequest::Shutdown();
  EXPECT_EQ(WebRequest::InFlight(), 0u);
  MainThread::Drain();
  EXPECT_FALSE(called);
  EXPECT_FALSE(stalled->isDone());

  auto next = WebRequest::Get(server_.Url("/hello"));
  ASSERT_TRUE(WebRequest::Settle(10));
  MainThread::Drain();
  ASSERT_TRUE(next->isDone());
  EXPECT_TRUE(next->result().ok);
}

TEST(WebRequestExitTest, ExitWithATransferInFlight) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("NO_PROXY", "*", 1);
        LoopbackSocket silent(8);  // accepts nothing, answers nothing
        // Declared before the first request, so it is destroyed after the exit-time shutdown.
        static std::shared_ptr<WebRequest> kept;
        kept = WebRequest::Get(silent.Url("/"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qf
