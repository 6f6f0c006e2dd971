#pragma once
// What the house-ad tests share: a loopback HTTP server with real pictures and a real MP4, a
// fresh launch in a throw-away data folder with the shipped "CrossPromotion" resource, frames
// that wait for transfers to end (so each outcome lands in a known frame), and the reported
// cross-promotion statuses.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image_write.h>
#include <zlib.h>

#include "adconfig/ad_constants.h"
#include "crosspromo/ui_load_texture.h"
#include "crosspromo/video_downloader.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/net/web_request.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/installed_packages.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/textures.h"
#include "engine/video_clip.h"
#include "support/test_support.h"

namespace qf::test {

using Strings = std::vector<std::string>;

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A w x h picture in PNG or JPEG, a colour gradient so that it is not trivially compressible.
inline std::string EncodePicture(int w, int h, bool jpeg) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 128;
    }
  std::string out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
  };
  if (jpeg) stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 90);
  else stbi_write_png_to_func(append, &out, w, h, 3, rgb.data(), w * 3);
  return out;
}

// A PNG that declares w x h pixels of 1-bit grey, all black: a few hundred kilobytes on the
// wire however large it claims to be, since its rows compress to almost nothing.
inline std::string BlackPng(uint32_t w, uint32_t h) {
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](std::string type, const std::string& data) {
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
  };
  std::string header = be32(w) + be32(h) + std::string{1, 0, 0, 0, 0};  // depth 1, grey
  std::string row(1 + (w + 7) / 8, '\0');                                // filter 0, black
  std::string idat;
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<char> out(1 << 16);
  for (uint32_t y = 0; y < h; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// cpp-httplib on 127.0.0.1. Routes: /probe (204), /file/NAME (a body set by the test),
// /missing (404), /cut/NAME (promises the whole body, sends half and hangs up), /empty (200,
// no body). Every request is counted by path.
class HouseAdServer {
 public:
  HouseAdServer() {
    server_.Get("/probe", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      res.status = 204;
    });
    server_.Get(R"(/file/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      res.set_content(Body(req.matches[1]), "application/octet-stream");
    });
    server_.Get(R"(/cut/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      std::string body = Body(req.matches[1]);
      res.set_content_provider(body.size(), "application/octet-stream",
                               [body](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), body.size() / 2);
                                 return false;
                               });
    });
    server_.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    server_.Get("/empty", [this](const httplib::Request& req, httplib::Response&) { Count(req); });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("house ad server could not bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("house ad server idle");
      std::this_thread::yield();
    }
  }
  ~HouseAdServer() {
    server_.stop();
    thread_.join();
  }

  void Serve(const std::string& name, std::string body) {
    std::lock_guard lock(mutex_);
    bodies_[name] = std::move(body);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Hits() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (auto& [path, n] : hits_) total += n;
    return total;
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

 private:
  void Count(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    ++hits_[req.path];
  }
  std::string Body(const std::string& name) {
    std::lock_guard lock(mutex_);
    return bodies_[name];
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> hits_;
};

// One launch after another in the same data folder: each builds a new world with the shipped
// widgets' resource, as the dispatcher's object brings them in.
class HouseAdFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("NO_PROXY", "*", 1); }

  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    savedAssets_ = Assets::Root();
    Assets::SetRoot(TestAssets());  // the shipped widgets
    std::filesystem::create_directories(DataPath());
    savedDataPath_ = Application::persistentDataPath();
    Application::SetPersistentDataPath(DataPath().string());
    savedHeadless_ = Application::headless();
    Application::SetHeadless(true);
    Prefs::Open("");
    InstalledPackages::SetFromCommandLine("");
    AdConstants::ResetForLaunch();
    VideoDownloader::ResetForLaunch();
    ui::Textures::Clear();
    Analytics::TakeNew();
  }
  void TearDown() override {
    world_.reset();
    WebRequest::Shutdown();
    AdConstants::ResetForLaunch();
    VideoDownloader::ResetForLaunch();
    InstalledPackages::SetFromCommandLine("");
    ui::Textures::Clear();
    Prefs::Open("");
    Application::SetHeadless(savedHeadless_);
    Application::SetPersistentDataPath(savedDataPath_);
    Assets::SetRoot(savedAssets_);
  }

  // A new run of the game up to the widgets' Awake; `Frames` then starts them. The probe asks
  // the loopback server unless a test names another address.
  GameObject* Launch(const std::string& probeUrl) {
    world_.reset();
    VideoDownloader::clickCount = 0;
    world_ = std::make_unique<World>();
    widgets_ = Resources::Instantiate("CrossPromotion");
    if (!widgets_) throw std::runtime_error("no CrossPromotion resource");
    image()->connectivityProbeUrl = probeUrl;
    return widgets_;
  }
  // Frames of 1/60 s for `seconds` of game time; before each, every transfer in flight ends.
  void Run(double seconds) {
    for (int frame = 0; frame < int(seconds * 60 + 0.5); ++frame) {
      WebRequest::Settle(30);
      world_->Frame(1.0 / 60);
    }
  }

  UILoadTexture* image() const { return widgets_->GetComponent<UILoadTexture>(); }
  VideoDownloader* video() const { return widgets_->GetComponent<VideoDownloader>(); }
  // The data folder sits one level down, so that a file written beside it would show.
  std::filesystem::path DataPath() const { return root_.path() / "data"; }
  std::string DataFile(const std::string& name) const { return (DataPath() / name).string(); }
  // Every file under the test's folder but the analytics log, temporary files too: "data/NAME".
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_.path()))
      if (entry.is_regular_file() && entry.path().filename() != "analytics.jsonl")
        names.push_back(std::filesystem::relative(entry.path(), root_.path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Puts a file into the house ads' cache folder, as an earlier run would have left it.
  void PutCacheFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(DataPath() / "houseads");
    std::ofstream(DataPath() / "houseads" / name, std::ios::binary) << bytes;
  }
  static size_t ErrorCount() {
    std::vector<LogLine> lines = Log::Lines();
    return size_t(std::count_if(lines.begin(), lines.end(), [](const LogLine& line) { return line.level == LogLevel::Error; }));
  }

  // The cross-promotion statuses reported since the previous call.
  static Strings Statuses() {
    Strings out;
    for (auto& event : Analytics::TakeNew())
      if (event.name == "CrossPromotion") out.push_back(std::get<std::string>(event.params.at(0).value));
    return out;
  }
  static bool Logged(LogLevel level, const std::string& fragment) {
    for (auto& line : Log::Lines())
      if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
  }

  TempDir root_;
  std::string savedDataPath_, savedAssets_;
  HouseAdServer server_;
  std::unique_ptr<World> world_;
  GameObject* widgets_ = nullptr;
  bool savedHeadless_ = false;
};

}  // namespace qf::test
