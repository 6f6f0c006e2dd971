#include "ads/ad_loader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "adconfig/ads.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/web_request.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/notifications.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "state/constants.h"
#include "support/test_support.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
// The served document is told apart from the shipped one by its package name.
constexpr const char* kShippedPackage = "games.quorbek.fight";
constexpr const char* kServedPackage = "games.quorbek.fight.served";

const std::vector<std::string> kReminderTexts = {
    "Some Enemies Attacked The City Go and Kill Them", "Play Challeneging levels In Free Time",
    "Come Into Game And Clear The Area From Enemies", "Time To Show Your Skills"};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ShippedDocument() { return ReadFile(qf::test::TestAssets() + "/config/androidJson.json"); }

// The shipped document with the values a server would change.
json ServedJson() {
  json document = json::parse(ShippedDocument());
  document["appLink"] = kServedPackage;
  document["onRewarded"] = "12+9+8";
  document["adsSwitch"] = "0";
  return document;
}
std::string ServedDocument() { return ServedJson().dump(2); }

// Error lines containing `fragment`.
std::vector<std::string> ErrorsWith(const std::string& fragment) {
  std::vector<std::string> errors;
  for (auto& line : qf::Log::Lines())
    if (line.level == qf::LogLevel::Error && line.text.find(fragment) != std::string::npos) errors.push_back(line.text);
  return errors;
}
// What the loader says when a document fails it: a refusal, and the fallback to the defaults.
std::vector<std::string> ConfigurationErrors() { return ErrorsWith("ad configuration"); }
// One a refused document.
std::vector<std::string> RefusalLines() { return ErrorsWith("cannot be applied"); }

// A loopback port with nothing listening: connecting is refused.
class RefusingPort {
 public:
  RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("loopback socket setup failed");
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/androidJson.json"; }

 private:
  int fd_;
  int port_ = 0;
};

// How one path of the configuration server answers.
struct Answer {
  enum class Kind {
    Whole,      // `body` with `status`
    CutShort,   // promises `body`, sends half of it and hangs up
    Declared,   // a valid document of `size` bytes, its length announced up front
    Streamed,   // the same, in chunks with no length announced
  };
  Kind kind = Kind::Whole;
  int status = 200;
  std::string body;
  size_t size = 0;
  bool held = false;  // waits for Release before answering
};

// A configuration server on 127.0.0.1. Every path answers as set with Set; a held path keeps
// its request waiting until the test releases it, so the answer lands at a chosen game time.
class ConfigServer {
 public:
  ConfigServer() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Serve(req.matches[1], res); });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("configuration server could not bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("configuration server idle");
      std::this_thread::yield();
    }
  }
  ~ConfigServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

  void Set(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{std::move(answer), std::make_shared<std::atomic<size_t>>(0)};
  }
  void Release(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      routes_.at(path).answer.held = false;
    }
    released_.notify_all();
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  // The request may still be on its way when the simulated game is already far ahead.
  bool WaitForHits(const std::string& path, int hits) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Hits(path) < hits) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  int TotalHits() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (auto& [path, hits] : hits_) total += hits;
    return total;
  }
  // Body bytes the server managed to hand to the connection for a generated answer.
  size_t BytesSent(const std::string& path) {
    std::lock_guard lock(mutex_);
    return routes_.at(path).sent->load();
  }

 private:
  struct Route {
    Answer answer;
    std::shared_ptr<std::atomic<size_t>> sent;
  };

  // Byte `i` of a generated document of `size` bytes: {"appLink":"...","Extras_key":"xxx...x"}
  static void Generate(size_t offset, size_t size, std::string& out) {
    static const std::string head = std::string(R"({"appLink":")") + kServedPackage + R"(","Extras_key":")";
    static const std::string tail = R"("})";
    out.clear();
    for (size_t i = offset; i < size && out.size() < 64 * 1024; ++i)
      out += i < head.size() ? head[i] : i >= size - tail.size() ? tail[i - (size - tail.size())] : 'x';
  }

  void Serve(const std::string& path, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++hits_[path];
    if (!routes_.count(path)) {
      res.status = 404;
      return;
    }
    released_.wait(lock, [&] { return stopping_ || !routes_.at(path).answer.held; });
    if (stopping_) return;
    Route route = routes_.at(path);
    lock.unlock();

    const Answer& answer = route.answer;
    res.status = answer.status;
    switch (answer.kind) {
      case Answer::Kind::Whole:
        res.set_content(answer.body, "application/json");
        break;
      case Answer::Kind::CutShort: {
        std::string body = answer.body;
        res.set_content_provider(body.size(), "application/json", [body](size_t, size_t, httplib::DataSink& sink) {
          sink.write(body.data(), body.size() / 2);
          return false;
        });
        break;
      }
      case Answer::Kind::Declared:
        res.set_content_provider(answer.size, "application/json",
                                 [size = answer.size, sent = route.sent](size_t offset, size_t, httplib::DataSink& sink) {
                                   std::string piece;
                                   Generate(offset, size, piece);
                                   if (!sink.write(piece.data(), piece.size())) return false;
                                   *sent += piece.size();
                                   return true;
                                 });
        break;
      case Answer::Kind::Streamed:
        res.set_chunked_content_provider("application/json",
                                         [size = answer.size, sent = route.sent](size_t offset, httplib::DataSink& sink) {
                                           if (offset >= size) {
                                             sink.done();
                                             return true;
                                           }
                                           std::string piece;
                                           Generate(offset, size, piece);
                                           if (!sink.write(piece.data(), piece.size())) return false;
                                           *sent += piece.size();
                                           return true;
                                         });
        break;
    }
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

struct LoaderSetup {
  bool local = false;
  std::string shipped;  // the text of the shipped document
  std::string url;      // the server's address
};

// One launch: a world of its own with the boot object, run frame by frame while recording when
// the document was applied, the dispatcher object created, the load status reported and the
// menu scene requested. Runs stop at that request: the boot scene, the loader with it, is over
// once the menu scene loads.
class Launch {
 public:
  explicit Launch(const LoaderSetup& setup) {
    qf::GameObject* object = world.CreateObject("AdLoader");
    loader = object->AddComponent<AdloadPlistJsonData>();
    loader->jsonfile.path = "config/androidJson.json";
    loader->jsonfile.text = setup.shipped;
    loader->isLocalJson = setup.local;
    loader->androidLinkJson = setup.url;
  }

  // The first frame, in which the boot object starts; times below count from it.
  void Start() {
    Frame();
    startedAt = now();
  }
  void Frame() {
    world.Frame(kFrame);
    const double time = now();
    // Every document, shipped, served or the defaults, carries a non-empty rewarded list.
    if (!appliedAt && !AdConstants::onRewardedValues.empty()) appliedAt = time;
    const int controllers = ControllerCount();
    if (!createdAt && controllers > 0) createdAt = time;
    maxControllers = std::max(maxControllers, controllers);
    for (auto& event : qf::Analytics::TakeNew()) {
      if (event.name == "AdsLoadStatus" && !reportedAt) reportedAt = time;
      events.push_back(std::move(event));
    }
    if (!menuRequestedAt && world.scenes.loading()) menuRequestedAt = time;
  }
  // Runs until `seconds` after the start, or until the menu scene is asked for.
  void RunUntil(double seconds) {
    while (!menuRequestedAt && now() + qf::kTimeSlack < startedAt + seconds) Frame();
  }
  // Runs until the menu scene is asked for, or gives up at `limit` seconds after the start.
  bool RunUntilMenu(double limit) {
    RunUntil(limit);
    return menuRequestedAt.has_value();
  }
  double now() const { return world.clock.time(); }
  double Since(std::optional<double> at) const { return at ? *at - startedAt : -1; }

  // Live objects tagged "UI": the dispatcher's object, and nothing else carries the tag.
  int ControllerCount() const {
    int count = 0;
    for (auto& object : world.objects())
      if (!object->destroyed() && object->CompareTag("UI")) ++count;
    return count;
  }
  json CompactEvents() const {
    json out = json::array();
    for (auto& event : events) {
      json params = json::object();
      for (auto& param : event.params) params[param.name] = qf::Analytics::ToJson(param.value);
      out.push_back({event.name, params});
    }
    return out;
  }

  qf::World world;
  AdloadPlistJsonData* loader = nullptr;
  double startedAt = 0;
  std::optional<double> appliedAt, createdAt, reportedAt, menuRequestedAt;
  int maxControllers = 0;
  std::vector<qf::Analytics::Event> events;
};

// Each launch of the boot starts from a fresh process state: the statics, the log, the
// analytics capture, and a data folder and preference store of its own.
class AdLoaderTest : public ::testing::Test {
 protected:
  // A proxy from the environment would take loopback requests off the machine.
  static void SetUpTestSuite() { setenv("NO_PROXY", "*", 1); }

  void SetUp() override {
    qf::Log::SetEcho(false);
    savedDataPath_ = qf::Application::persistentDataPath();
    savedAssets_ = qf::Assets::Root();
    qf::Application::SetPersistentDataPath(data_.path().string());
    qf::Assets::SetRoot(qf::test::TestAssets());
    qf::Prefs::Open("");
    AdloadPlistJsonData::commandLineMode.reset();
    NewLaunch();
  }
  void TearDown() override {
    NewLaunch();
    qf::Prefs::Open("");
    qf::Assets::SetRoot(savedAssets_);
    qf::Application::SetPersistentDataPath(savedDataPath_);
    qf::Log::SetEcho(true);
  }
  // What a new process would start from (the data folder stays).
  static void NewLaunch() {
    qf::test::ResetLaunchState();
    qf::Log::Clear();
    qf::Analytics::TakeNew();
    qf::MainThread::Drain();
  }

  qf::test::TempDir data_;
  std::string savedDataPath_, savedAssets_;
  const std::string shipped_ = ShippedDocument();
};

// The document that AdConstants shows, by its package name ("" for the record's defaults).
std::string AppliedPackage() { return AdConstants::packageName; }

json LoadStatusEvents(const std::string& adstate) {
  return json::array({{"AdsLoadStatus", {{"state_" + qf::Application::version(), adstate}}},
                      {"GameStart", {{"State", "Started"}}}});
}

// ---------------------------------------------------------------------------------------------
// When each step of the boot happens, in game time from the start of the boot object.

TEST_F(AdLoaderTest, BootTimings) {
  ConfigServer server;
  struct Case {
    std::string name;
    bool local;
    Answer answer;
    std::optional<double> answerAt;  // when the server is let answer; none: never
    double applied, created, menu;   // after the answer when there is one, else after the start
    std::string adstate;
    bool connected;
    std::string package;
    bool rateMenu;
    int waitForSceneLoad;
    std::vector<std::string> logged;
  };
  const Answer served{Answer::Kind::Whole, 200, ServedDocument(), 0, true};
  const Answer failing{Answer::Kind::Whole, 500, "internal failure", 0, true};
  const std::vector<Case> cases = {
      {"local document", true, served, std::nullopt, 0.5, 2.5, 3.5, "LOCAL", false, kShippedPackage, false, 2,
       {"local fetching", "state: LOCAL"}},
      {"server answers at once", false, served, 0.0, 0.5, 1.5, 2.5, "ONLINE", true, kServedPackage, true, 1,
       {"state: ONLINE"}},
      {"server answers at 4 s", false, served, 4.0, 0.5, 1.5, 2.5, "ONLINE", true, kServedPackage, true, 1,
       {"state: ONLINE"}},
      {"server answers at 10.5 s, inside the time-out", false, served, 10.5, 0.5, 1.5, 2.5, "ONLINE", true,
       kServedPackage, true, 1, {"state: ONLINE"}},
      {"server fails at 3 s", false, failing, 3.0, 0.5, 1.5, 2.5, "LOCAL", false, kShippedPackage, false, 1,
       {"state: LOCAL"}},
      {"server fails at 10.5 s", false, failing, 10.5, 0.5, 1.5, 2.5, "LOCAL", false, kShippedPackage, false, 1,
       {"state: LOCAL"}},
      {"server silent", false, served, std::nullopt, 11.5, 12.5, 13.5, "LOCAL", false, kShippedPackage, false, 1,
       {"loaded 100%", "state: LOCAL"}},
  };

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NewLaunch();
    const std::string path = "timings/" + std::to_string(i);
    server.Set(path, c.answer);
    Launch launch({c.local, shipped_, server.Url(path)});
    launch.Start();

    double origin = launch.startedAt;
    if (c.answerAt) {
      launch.RunUntil(*c.answerAt);
      server.Release(path);
      ASSERT_TRUE(qf::WebRequest::Settle(10));
      origin = launch.now();
    }
    ASSERT_TRUE(launch.RunUntilMenu(20)) << "the menu scene was never asked for";
    ASSERT_TRUE(launch.appliedAt.has_value());
    ASSERT_TRUE(launch.createdAt.has_value());
    // Due on the frame the wait ends, or the next one when the answer lands between frames.
    const double slack = 2 * kFrame + qf::kTimeSlack;
    EXPECT_GE(*launch.appliedAt - origin, c.applied - qf::kTimeSlack);
    EXPECT_LE(*launch.appliedAt - origin, c.applied + slack);
    EXPECT_GE(*launch.createdAt - origin, c.created - qf::kTimeSlack);
    EXPECT_LE(*launch.createdAt - origin, c.created + slack);
    EXPECT_GE(*launch.menuRequestedAt - origin, c.menu - qf::kTimeSlack);
    EXPECT_LE(*launch.menuRequestedAt - origin, c.menu + slack);
    EXPECT_EQ(launch.reportedAt, launch.createdAt) << "the load status goes out as the dispatcher is created";

    EXPECT_EQ(launch.ControllerCount(), 1);
    EXPECT_EQ(launch.maxControllers, 1);
    qf::GameObject* controller = qf::GameObject::FindWithTag("UI");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->name, "AdController");
    EXPECT_TRUE(controller->persistent());

    EXPECT_EQ(launch.loader->adstate, c.adstate);
    EXPECT_EQ(AdConstants::isInternetConnected, c.connected);
    EXPECT_EQ(AppliedPackage(), c.package);
    EXPECT_EQ(AdConstants::shouldShowRateMenu, c.rateMenu);
    EXPECT_EQ(launch.loader->waitForSceneLoad, c.waitForSceneLoad);
    EXPECT_EQ(launch.CompactEvents(), LoadStatusEvents(c.adstate));
    for (const std::string& text : c.logged) EXPECT_TRUE(qf::Log::Contains(text)) << text;
    EXPECT_EQ(qf::Log::Contains("loaded 100%"), !c.local && !c.answerAt) << "only the time-out logs it";
    EXPECT_EQ(qf::Log::Contains("local fetching"), c.local);
    EXPECT_THAT(ConfigurationErrors(), ::testing::IsEmpty());

    if (c.local) {
      EXPECT_EQ(launch.loader->www, nullptr);
      EXPECT_EQ(server.Hits(path), 0) << "local mode makes no request";
    } else {
      EXPECT_TRUE(server.WaitForHits(path, 1));
      EXPECT_EQ(server.Hits(path), 1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Servers that misbehave: the boot goes on with the right document, once.

TEST_F(AdLoaderTest, ServerFaultsFallBackToTheShippedDocument) {
  ConfigServer server;
  RefusingPort refusing;
  constexpr size_t k50MB = 50u << 20;
  // A valid document a little under the loader's cap, to show the cap leaves real documents be.
  json large = ServedJson();
  large["Extras_key"] = std::string(900 * 1024, 'x');

  enum class Where { Served, Refusing, NoUrl, FileUrl };
  struct Case {
    std::string name;
    Answer answer;
    std::optional<double> answerAt;  // none: the server never answers
    Where where;
    std::string adstate;
    bool connected;  // AdConstants.isInternetConnected at the end
    std::string package;
    std::string transferError;  // a fragment of the request's error; empty: none checked
  };
  const auto whole = [](int status, std::string body) { return Answer{Answer::Kind::Whole, status, body, 0, true}; };
  const std::vector<Case> cases = {
      {"never answers", whole(200, ServedDocument()), std::nullopt, Where::Served, "LOCAL", false, kShippedPackage, ""},
      {"answers after 12 s", whole(200, ServedDocument()), 12.0, Where::Served, "LOCAL", true, kShippedPackage, ""},
      {"fails after 12 s", whole(500, "internal failure"), 12.0, Where::Served, "LOCAL", false, kShippedPackage, ""},
      {"answers 500", whole(500, ServedDocument()), 0.0, Where::Served, "LOCAL", false, kShippedPackage, ""},
      {"answers 404", whole(404, ServedDocument()), 0.0, Where::Served, "LOCAL", false, kShippedPackage, ""},
      {"answers 200 with an empty body", whole(200, ""), 0.0, Where::Served, "LOCAL", true, kShippedPackage, ""},
      {"closes the connection mid-body", {Answer::Kind::CutShort, 200, ServedDocument(), 0, true}, 0.0,
       Where::Served, "LOCAL", false, kShippedPackage, "closed"},
      {"sends 50 MB, length announced", {Answer::Kind::Declared, 200, "", k50MB, true}, 0.0, Where::Served, "LOCAL",
       false, kShippedPackage, "over the limit"},
      {"streams 50 MB", {Answer::Kind::Streamed, 200, "", k50MB, true}, 0.0, Where::Served, "LOCAL", false,
       kShippedPackage, "over the limit"},
      {"refuses the connection", {}, 0.0, Where::Refusing, "LOCAL", false, kShippedPackage, ""},
      {"no server address", {}, 0.0, Where::NoUrl, "LOCAL", false, kShippedPackage, ""},
      {"an address that is not http", {}, 0.0, Where::FileUrl, "LOCAL", false, kShippedPackage, ""},
      {"answers a document of 900 KB", whole(200, large.dump()), 0.0, Where::Served, "ONLINE", true, kServedPackage,
       ""},
  };

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NewLaunch();
    const std::string path = "faults/" + std::to_string(i);
    std::string url;
    switch (c.where) {
      case Where::Served:
        server.Set(path, c.answer);
        url = server.Url(path);
        break;
      case Where::Refusing: url = refusing.Url(); break;
      case Where::NoUrl: url = ""; break;
      case Where::FileUrl: url = "file://" + qf::test::TestAssets() + "/config/androidJson.json"; break;
    }
    Launch launch({false, shipped_, url});
    launch.Start();

    if (c.answerAt && c.where == Where::Served) {
      launch.RunUntil(*c.answerAt);
      server.Release(path);
    }
    if (c.answerAt) {
      ASSERT_TRUE(qf::WebRequest::Settle(10)) << "the transfer must end on its own";
    }
    // A late answer (12 s) lands before the menu scene is asked for (13.5 s).
    ASSERT_TRUE(launch.RunUntilMenu(20)) << "the menu scene was never asked for";

    if (c.answerAt.value_or(11.5) >= 11.5) {
      // The time-out applied the shipped document; the answer changed nothing after that.
      EXPECT_NEAR(launch.Since(launch.appliedAt), 11.5, 2 * kFrame);
      EXPECT_TRUE(qf::Log::Contains("loaded 100%"));
    }
    EXPECT_EQ(launch.ControllerCount(), 1);
    EXPECT_EQ(launch.maxControllers, 1);
    EXPECT_EQ(launch.loader->adstate, c.adstate);
    EXPECT_EQ(AdConstants::isInternetConnected, c.connected);
    EXPECT_EQ(AppliedPackage(), c.package);
    EXPECT_EQ(AdConstants::shouldShowRateMenu, c.adstate == "ONLINE");
    EXPECT_EQ(launch.CompactEvents(), LoadStatusEvents(c.adstate)) << "one load status a launch";
    EXPECT_THAT(ConfigurationErrors(), ::testing::IsEmpty()) << "no document was refused";

    ASSERT_NE(launch.loader->www, nullptr);
    EXPECT_EQ(launch.loader->www->isDone(), c.answerAt.has_value());
    if (!c.transferError.empty()) {
      EXPECT_THAT(launch.loader->www->result().error, HasSubstr(c.transferError));
    }
    if (c.answer.kind == Answer::Kind::Declared || c.answer.kind == Answer::Kind::Streamed) {
      // The client hung up near the cap: what left the server is the cap plus the socket buffers.
      EXPECT_LT(server.BytesSent(path), k50MB / 2);
      EXPECT_TRUE(launch.loader->www->result().body.empty());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Documents that cannot be applied: one error naming the key and the value, then the next
// document in line (server -> shipped -> the record's defaults), and the boot goes on.

TEST_F(AdLoaderTest, DocumentsThatCannotBeAppliedFallBack) {
  ConfigServer server;
  struct Bad {
    std::string name;
    std::string document;
    std::vector<std::string> named;  // what the error line must name
  };
  const auto with = [](const char* key, json value) {
    json document = ServedJson();
    document[key] = std::move(value);
    return document.dump();
  };
  const std::vector<Bad> documents = {
      {"not JSON", R"({"appLink": "games.quorbek.fight.served", "adsSwitch": "1",)", {"not valid JSON", "line 1"}},
      {"not an object", R"(["games.quorbek.fight.served"])", {"not a JSON object"}},
      {"a number where a string goes", with("adsSwitch", 1), {"adsSwitch", "1"}},
      {"null where a string goes", with("appLink", nullptr), {"appLink", "null"}},
      {"adsSwitch not an integer", with("adsSwitch", "on"), {"adsSwitch", "\"on\""}},
      {"adAfterPlay not an integer", with("adAfterPlay", "2x"), {"adAfterPlay", "\"2x\""}},
      {"TimetoDelayAdinSeconds a fraction", with("TimetoDelayAdinSeconds", "10.5"), {"TimetoDelayAdinSeconds", "10.5"}},
      {"shouldbanneradshowinmatch empty", with("shouldbanneradshowinmatch", ""), {"shouldbanneradshowinmatch", "\"\""}},
      {"onMoreGames starts with a letter", with("onMoreGames", "x1"), {"onMoreGames", "\"x1\""}},
      {"onMoreGames empty", with("onMoreGames", ""), {"onMoreGames", "\"\""}},
      {"crossPromoArray a string", with("crossPromoArray", "banner.png"), {"crossPromoArray", "\"banner.png\""}},
      {"crossPromoArray null", with("crossPromoArray", nullptr), {"crossPromoArray", "null"}},
      {"crossPromoVideoAd of numbers", with("crossPromoVideoAd", {1, 2, 3}), {"crossPromoVideoAd", "[1,2,3]"}},
  };
  enum class Source { ShippedInLocalMode, Served, ServedAndShipped };
  const Ads defaults;

  for (const Bad& bad : documents) {
    for (Source source : {Source::ShippedInLocalMode, Source::Served, Source::ServedAndShipped}) {
      SCOPED_TRACE(bad.name + (source == Source::ShippedInLocalMode ? " / shipped, local mode"
                               : source == Source::Served           ? " / served"
                                                                    : " / served, and shipped too"));
      NewLaunch();
      const bool local = source == Source::ShippedInLocalMode;
      const std::string path = "bad/" + std::to_string(&bad - documents.data()) + "/" + std::to_string(int(source));
      server.Set(path, {Answer::Kind::Whole, 200, bad.document, 0, false});
      const bool shippedGood = source == Source::Served;
      Launch launch({local, shippedGood ? shipped_ : bad.document, server.Url(path)});
      launch.Start();
      if (!local) {
        ASSERT_TRUE(qf::WebRequest::Settle(10));
      }
      ASSERT_TRUE(launch.RunUntilMenu(20)) << "the menu scene was never asked for";

      // One refusal a refused document, each naming what stopped it.
      const std::vector<std::string> refusals = RefusalLines();
      ASSERT_EQ(refusals.size(), source == Source::ServedAndShipped ? 2u : 1u) << ::testing::PrintToString(refusals);
      for (const std::string& line : refusals)
        for (const std::string& fragment : bad.named) EXPECT_THAT(line, HasSubstr(fragment));
      if (!local) {
        EXPECT_THAT(refusals.front(), HasSubstr("server"));
      }

      EXPECT_EQ(launch.loader->adstate, "LOCAL");
      EXPECT_FALSE(AdConstants::shouldShowRateMenu);
      EXPECT_EQ(AdConstants::isInternetConnected, !local);
      EXPECT_EQ(launch.ControllerCount(), 1);
      EXPECT_EQ(launch.maxControllers, 1);
      EXPECT_EQ(launch.CompactEvents(), LoadStatusEvents("LOCAL"));
      // The refused document left nothing of its own behind.
      EXPECT_NE(AdConstants::onRewardedValues, "12+9+8");
      if (shippedGood) {
        EXPECT_EQ(AppliedPackage(), kShippedPackage);
        EXPECT_EQ(AdConstants::admobAppID, "ca-app-pub-3940256099942544~3347511713");
      } else {
        EXPECT_EQ(AppliedPackage(), defaults.appLink);
        EXPECT_EQ(AdConstants::onMainMenuValues, defaults.onMainMenu);
        EXPECT_EQ(AdConstants::fbAppID, defaults.fbAppID);
        EXPECT_EQ(AdConstants::crossPromoArray, defaults.crossPromoArray);
        EXPECT_EQ(AdConstants::adSwitch, 1);
        EXPECT_TRUE(qf::Log::Contains("built-in defaults"));
      }
      // Local mode applies at 0.5 s and waits 2 s; the server mode waits 1 s, fallback or not.
      EXPECT_NEAR(*launch.createdAt - *launch.appliedAt, local ? 2.0 : 1.0, 1.5 * kFrame);
    }
  }
}

// A document that leaves out keys, the arrays among them, applies: each missing key keeps the
// record's value.
TEST_F(AdLoaderTest, MissingKeysKeepTheRecordValues) {
  ConfigServer server;
  json partial = ServedJson();
  partial.erase("crossPromoArray");
  partial.erase("crossPromoVideoAd");
  partial.erase("fbAppID");
  server.Set("partial", {Answer::Kind::Whole, 200, partial.dump(), 0, false});
  Launch launch({false, shipped_, server.Url("partial")});
  launch.Start();
  ASSERT_TRUE(qf::WebRequest::Settle(10));
  ASSERT_TRUE(launch.RunUntilMenu(5));

  const Ads defaults;
  EXPECT_EQ(launch.loader->adstate, "ONLINE");
  EXPECT_EQ(AppliedPackage(), kServedPackage);
  EXPECT_EQ(AdConstants::crossPromoArray, defaults.crossPromoArray);
  EXPECT_EQ(AdConstants::crossPromoVideoAd, defaults.crossPromoVideoAd);
  EXPECT_EQ(AdConstants::fbAppID, defaults.fbAppID);
  EXPECT_THAT(ConfigurationErrors(), ::testing::IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Every document of the JSON parsing test suite, shipped (local mode) and served. Files named
// y_ are valid JSON, n_ invalid, i_ left to the parser.

TEST_F(AdLoaderTest, JsonTestSuiteDocuments) {
  const std::filesystem::path folder = "/work/shared/testdata/JSONTestSuite/test_parsing";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no JSON test suite at " << folder;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 300u);

  ConfigServer server;
  const Ads defaults;
  for (size_t index = 0; index < files.size(); ++index) {
    const auto& file = files[index];
    const std::string name = file.filename().string();
    const std::string path = "suite/" + std::to_string(index);  // names hold '#' and the like
    const std::string text = ReadFile(file);
    const char group = name[0];
    // Valid objects: none of them carries a key of the ad record, so they apply as defaults.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const bool object = first != std::string::npos && text[first] == '{';
    server.Set(path, {Answer::Kind::Whole, 200, text, 0, false});

    for (bool local : {true, false}) {
      SCOPED_TRACE(name + (local ? " / shipped, local mode" : " / served"));
      NewLaunch();
      Launch launch({local, local ? text : shipped_, server.Url(path)});
      launch.Start();
      if (!local) {
        ASSERT_TRUE(qf::WebRequest::Settle(10));
      }
      ASSERT_TRUE(launch.RunUntilMenu(5)) << "the menu scene was never asked for";

      const bool refused = !RefusalLines().empty();
      // An empty answer is no document at all: the shipped one serves, and nothing is refused.
      const bool noText = !local && text.empty();
      if (group == 'n') {
        EXPECT_EQ(refused, !noText);
      }
      if (group == 'y') {
        EXPECT_EQ(refused, !object);
      }
      EXPECT_LE(RefusalLines().size(), 1u);

      EXPECT_EQ(launch.ControllerCount(), 1);
      const bool appliedServed = !local && !refused && !noText;
      EXPECT_EQ(launch.loader->adstate, appliedServed ? "ONLINE" : "LOCAL");
      EXPECT_EQ(launch.CompactEvents(), LoadStatusEvents(appliedServed ? "ONLINE" : "LOCAL"));
      // What is applied: the suite's own document (no ad keys, so the defaults), the shipped
      // document after a served one was refused, or the defaults after a shipped one was.
      const bool shippedApplied = !local && !appliedServed;
      EXPECT_EQ(AppliedPackage(), shippedApplied ? std::string(kShippedPackage) : defaults.appLink);
      EXPECT_EQ(AdConstants::onMainMenuValues, defaults.onMainMenu);
      EXPECT_EQ(AdConstants::shouldShowRateMenu, appliedServed);
      if (HasFailure()) break;
    }
    if (HasFailure()) break;  // one file's story is enough to read
  }
}

// ---------------------------------------------------------------------------------------------
// The reminder notification.

TEST_F(AdLoaderTest, EveryLaunchLeavesOneReminderADayAhead) {
  ConfigServer server;
  server.Set("held", {Answer::Kind::Whole, 200, ServedDocument(), 0, true});
  // Left over from an earlier version of the game that did not cancel its reminders.
  qf::LocalNotifications::Schedule({"Quorbek", "stale", 60, "", 0});
  qf::LocalNotifications::Schedule({"Quorbek", "stale too", 120, "", 0});

  struct Case {
    std::string name;
    bool local;
  };
  const Case launches[] = {{"first launch, local", true},
                           {"second launch, local", true},
                           {"server mode, still waiting for the answer", false},
                           {"local again", true}};
  for (const Case& c : launches) {
    SCOPED_TRACE(c.name);
    NewLaunch();
    Launch launch({c.local, shipped_, server.Url("held")});
    using namespace std::chrono;
    const double before = duration<double>(system_clock::now().time_since_epoch()).count();
    launch.Start();
    const double after = duration<double>(system_clock::now().time_since_epoch()).count();
    // Scheduled at the start, before any document is applied.
    EXPECT_FALSE(launch.appliedAt.has_value());
    if (c.local) launch.RunUntil(3);

    const auto pending = qf::LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 1u);
    const auto& reminder = pending.front();
    EXPECT_EQ(reminder.title, "Quorbek");
    EXPECT_THAT(kReminderTexts, ::testing::Contains(reminder.text));
    EXPECT_DOUBLE_EQ(reminder.delaySeconds, 86400);
    EXPECT_GE(reminder.dueUnixTime, before + 86400 - 1);
    EXPECT_LE(reminder.dueUnixTime, after + 86400 + 1);
    EXPECT_FALSE(reminder.customData.empty());
  }
}

// The reminders file lives in the data folder, where anything may have damaged it.
TEST_F(AdLoaderTest, ADamagedReminderFileKeepsWhatItCanAndNeverStopsTheGame) {
  const auto file = std::filesystem::path(qf::Application::persistentDataPath()) / "notifications.json";
  const struct {
    std::string text;
    size_t kept;
  } cases[] = {
      {R"([{"title": 5, "text": "a number for a title"}, {"title": "Quorbek", "text": "kept"}])", 1},
      {R"([{"title": "Quorbek", "text": "due too late", "dueUnixTime": 1e400}])", 0},
      {std::string(100000, '[') + std::string(100000, ']'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::ofstream(file, std::ios::trunc) << c.text;
    const auto pending = qf::LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), c.kept);
    if (c.kept) EXPECT_EQ(pending.front().text, "kept");
  }
}

// ---------------------------------------------------------------------------------------------
// The game's command line chooses the mode over the Boot scene's setting.

struct ProcessResult {
  int exitCode = -1;
  std::string output;
};

ProcessResult RunGame(const std::vector<std::string>& args, const std::string& outputFile) {
  std::vector<std::string> all = {qf::test::GameBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ProcessResult result;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.output = ReadFile(outputFile);
  return result;
}

TEST_F(AdLoaderTest, CommandLineChoosesTheMode) {
  ConfigServer server;
  server.Set("served", {Answer::Kind::Whole, 200, ServedDocument(), 0, false});
  // A copy of the assets whose Boot scene asks the server.
  qf::test::TempDir assets;
  std::filesystem::copy(qf::test::TestAssets(), assets.path(), std::filesystem::copy_options::recursive);
  json boot = json::parse(ReadFile(assets.path() / "scenes/Boot.json"));
  for (auto& object : boot["objects"])
    for (auto& component : object["components"])
      if (component["type"] == "AdloadPlistJsonData") {
        component["fields"]["isLocalJson"] = false;
        component["fields"]["androidLinkJson"] = server.Url("served");
      }
  std::ofstream(assets.path() / "scenes/Boot.json", std::ios::trunc) << boot.dump(2);

  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::string assets;
    double wait;  // game seconds before the checks
    std::string adstate, package;
    int hits;
  };
  const Case cases[] = {
      {"--local-config over a Boot scene that asks the server", {"--local-config"}, assets.path().string(), 3,
       "LOCAL", kShippedPackage, 0},
      // Paced to the wall clock, so the loopback answer lands long before the game's time-out.
      {"--config-url over the shipped Boot scene", {"--config-url", server.Url("served"), "--realtime"},
       qf::test::TestAssets(), 2, "ONLINE", kServedPackage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qf::test::TempDir run;
    std::ofstream(run.file("boot.qfs")) << "wait " << c.wait << "\n"
                                        << "expect get @AdloadPlistJsonData adstate == \"" << c.adstate << "\"\n"
                                        << "expect get AdConstants.packageName == \"" << c.package << "\"\n"
                                        << "expect get AdController tag == \"UI\"\n";
    const int hitsBefore = server.Hits("served");
    std::vector<std::string> args = {"--script", run.file("boot.qfs"), "--assets", c.assets,
                                     "--data-dir", run.file("data"), "--fresh-data"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ProcessResult result = RunGame(args, run.file("output.txt"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(server.Hits("served") - hitsBefore, c.hits);
  }
}

// Each launch of the game draws its reminder afresh: launches without --seed do not all schedule
// the same text, and the seed a launch prints brings its text back.
TEST(ReminderLaunchTest, EachLaunchDrawsAfreshAndThePrintedSeedReplaysTheDraw) {
  qf::test::TempDir dir;
  std::ofstream(dir.file("reminder.qfs")) << "frames 1\nnotifications\n";
  struct Drawn {
    std::string seed, text;
  };
  auto launch = [&dir](std::vector<std::string> flags) {
    std::vector<std::string> args = {"--script", dir.file("reminder.qfs"), "--assets", qf::test::TestAssets(),
                                     "--data-dir", dir.file("data"), "--fresh-data"};
    args.insert(args.end(), flags.begin(), flags.end());
    ProcessResult result = RunGame(args, dir.file("output.txt"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Drawn drawn;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      if (auto at = line.find("random seed "); at != std::string::npos)
        drawn.seed = line.substr(at + 12, line.find(' ', at + 12) - (at + 12));
      if (auto at = line.find("notifications -> "); at != std::string::npos)
        drawn.text = json::parse(line.substr(at + 17))["value"].at(0)["text"];
    }
    return drawn;
  };

  std::vector<Drawn> draws;
  std::set<std::string> texts;
  for (int i = 0; i < 16; ++i) {
    draws.push_back(launch({}));
    EXPECT_THAT(kReminderTexts, ::testing::Contains(draws.back().text));
    EXPECT_FALSE(draws.back().seed.empty()) << "every launch prints the seed it used";
    texts.insert(draws.back().text);
  }
  ASSERT_GT(texts.size(), 1u) << "sixteen launches, one text: every launch starts from the same seed";
  auto other = std::find_if(draws.begin(), draws.end(), [&](const Drawn& d) { return d.text != draws[0].text; });
  for (const Drawn& drawn : {draws[0], *other}) {
    Drawn replay = launch({"--seed", drawn.seed});
    EXPECT_EQ(replay.seed, drawn.seed);
    EXPECT_EQ(replay.text, drawn.text);
  }
}

}  // namespace
