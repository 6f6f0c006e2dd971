#include "app/program.h"

#include "ads/ad_loader.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/installed_packages.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/window.h"
#include "engine/time/random.h"
#include "sdk/sandbox/sandbox.h"

namespace qf {
namespace {
volatile std::sig_atomic_t signalled = 0;
void OnSignal(int) { signalled = 1; }

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Program::Program(Options options) : options_(std::move(options)) {}

Program::~Program() { Shutdown(); }

bool Program::Start() {
  if (!options_.assets.empty()) Assets::SetRoot(options_.assets);
  Application::SetHeadless(options_.headless);
  if (!options_.dataDir.empty()) {
    if (options_.freshData) {
      std::error_code ec;
      std::filesystem::remove_all(options_.dataDir, ec);
    }
    Application::SetPersistentDataPath(options_.dataDir);
  }
  Random::Seed(options_.seed);
  InstalledPackages::SetFromCommandLine(options_.installedPackages);
  std::string profile = options_.adsSandbox.empty() ? Assets::Path("config/ads-sandbox.json") : options_.adsSandbox;
  if (std::string error; !sdk::Sandbox::LoadProfile(profile, error)) {
    Log::Error("ads sandbox: " + error);
    if (!options_.adsSandbox.empty()) return false;  // a profile asked for by name must load
  }
  AdloadPlistJsonData::commandLineMode.reset();
  if (options_.localConfig) AdloadPlistJsonData::commandLineMode = AdloadPlistJsonData::ModeOverride{true, ""};
  else if (!options_.configUrl.empty())
    AdloadPlistJsonData::commandLineMode = AdloadPlistJsonData::ModeOverride{false, options_.configUrl};
  Prefs::Open((std::filesystem::path(Application::persistentDataPath()) / "prefs.db").string());
  world_ = std::make_unique<World>();
  std::string first = options_.scene;
  if (first.empty()) {
    auto boot = SceneManager::SceneNameAt(0);
    if (!boot) {
      Log::Error("no scenes: " + Assets::Path("scenes/build.json") + " lists none");
      return false;
    }
    first = *boot;
  }
  if (!world_->scenes.LoadNow(first)) return false;
  nextWallTime_ = WallSeconds();
  return true;
}

void Program::Frame(double delta) {
  if (window_) window_->BeginFrame();
  else keySteering_.Update();
  world_->Frame(delta);
  if (window_) window_->EndFrame();
  // The headless game follows the wall clock; driven runs go as fast as they can unless asked.
  // Headless autoplay races too; in the window it is a demo at the wall clock's pace.
  bool racing = options_.driver || !options_.script.empty() || (options_.autoplay && !window_);
  bool paced = options_.realtime || !racing;
  if (paced) {
    nextWallTime_ += delta;
    double ahead = nextWallTime_ - WallSeconds();
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    else if (ahead < -0.25) nextWallTime_ = WallSeconds();  // fell behind: do not race to catch up
  }
}

void Program::Shutdown() {
  if (shutDown_ || !world_) return;
  shutDown_ = true;
  world_->SendApplicationQuit();
  Prefs::Save();
  world_.reset();
  Prefs::Close();
}

int Run(Program& program) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string where = program.window() ? " running in a window" : " running headless";
  Log::Info("Quorbek Fight " + Application::version() + where + " in scene '" +
            program.world().scenes.activeSceneName() + "' (Ctrl+C to stop)");
  int64_t frames = 0;
  while (!Application::quitRequested() && !signalled) {
    if (program.options().frames && frames >= *program.options().frames) break;
    program.Frame(Program::kFrameDelta);
    ++frames;
  }
  program.Shutdown();
  return 0;
}

}  // namespace qf
