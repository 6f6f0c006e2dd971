#include "app/program.h"

#include "ads/ad_loader.h"
#include "app/play_keys.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/data_folder_lock.h"
#include "engine/platform/installed_packages.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/window.h"
#include "engine/time/random.h"
#include "engine/ui/key_bindings.h"
#include "state/player_settings.h"
#include "sdk/sandbox/sandbox.h"

namespace qf {
namespace {
volatile std::sig_atomic_t signalled = 0;
// The first signal ends the run between frames, in order; a second one ends the process at
// once, as a frame that never ends would never look at the first.
void OnSignal(int signal) {
  if (signalled) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  signalled = 1;
}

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
  if (!options_.dataDir.empty()) Application::SetPersistentDataPath(options_.dataDir);
  // A second copy on the same folder would overwrite the first one's progress with its own.
  dataLock_ = std::make_unique<DataFolderLock>(Application::persistentDataPath());
  if (!dataLock_->acquired()) {
    Log::Error("another copy of Quorbek Fight is running on " + Application::persistentDataPath() +
               "; close it first (one game per data folder)");
    return false;
  }
  if (!dataLock_->error().empty()) Log::Warning("data folder: " + dataLock_->error());
  if (options_.freshData && !options_.dataDir.empty()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(options_.dataDir, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
  seed_ = options_.seed.value_or(Random::EntropySeed());
  Random::Seed(seed_);
  Log::Info("random seed " + std::to_string(seed_));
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
  PlayerSettings::ApplyStored(options_.offline, options_.windowSizeGiven);
  std::string keys = (std::filesystem::path(Application::persistentDataPath()) / "keys.json").string();
  if (std::string error; !ui::KeyBindings::Open(keys, error))
    Log::Warning("key bindings: " + error + "; the game's own keys serve");
  render::PlayInput::SetKeys(FightKeys());
  world_ = std::make_unique<World>();
  std::string first = options_.scene;
  if (first.empty()) {
    auto boot = SceneManager::SceneNameAt(0);
    if (!boot) {
      std::string list = Assets::Path("scenes/build.json");
      Log::Error(std::filesystem::exists(list) ? "no scenes: " + list + " lists none"
                                               : "no game data at " + Assets::Root() + " (give --assets DIR or set QF_ASSETS)");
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
  FollowFocus();
  if (!inBackground_) world_->Frame(delta);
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

// A window in the background (focus lost, minimised) stops the game as the platform's pause:
// the world stands still and is told, the sound holds; the foreground resumes both.
void Program::FollowFocus() {
  bool background = window_ && !window_->inForeground();
  if (background == inBackground_) return;
  inBackground_ = background;
  Audio::SetPaused(background);
  Log::Info(background ? "the window went to the background: paused" : "the window came back: resumed");
  world_->SendApplicationPause(background);
}

void Program::Shutdown() {
  if (shutDown_ || !world_) return;
  shutDown_ = true;
  world_->SendApplicationQuit();
  Prefs::Save();
  world_.reset();
  Prefs::Close();
}

void CatchStopSignals() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

bool StopSignalled() { return signalled; }

int Run(Program& program) {
  CatchStopSignals();
  std::string where = program.window() ? " running in a window" : " running headless";
  Log::Info("Quorbek Fight " + Application::version() + where + " in scene '" +
            program.world().scenes.activeSceneName() + "' with the game's data in " + Assets::Root() +
            " (Ctrl+C to stop)");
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
