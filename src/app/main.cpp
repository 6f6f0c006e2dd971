#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/autoplay.h"
#include "app/check_scenes.h"
#include "app/driver.h"
#include "app/options.h"
#include "app/program.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/render/scene_pass.h"
#include "engine/render/window.h"
#include "sdk/sandbox/sandbox.h"
#include "state/product.h"

namespace {

// The window when the run wants one and a display can be had. A run that asked for it with
// --window fails without one; otherwise the game says so once and goes on headless.
bool OpenWindow(qf::Options& options, std::unique_ptr<qf::render::Window>& window) {
  if (!options.window && options.headless) return true;
  qf::render::Window::Settings settings;
  settings.width = options.windowWidth;
  settings.height = options.windowHeight;
  settings.vsync = !options.driver && options.script.empty();
  std::string error;
  window = qf::render::Window::Open(settings, error);
  if (window) {
    if (!options.assets.empty()) qf::Assets::SetRoot(options.assets);
    window->SetIcon(qf::Assets::Path("icons/256x256/" + qf::Application::identifier() + ".png"));
    return true;
  }
  if (options.window) {
    std::cerr << "quorbek: --window: " << error << "\n";
    return false;
  }
  qf::Log::Warning("no window, running headless: " + error);
  options.headless = true;
  return true;
}

// --quiet or --verbose, else $QF_LOG_LEVEL, else warnings and errors.
qf::LogLevel EchoLevel(const qf::Options& options) {
  if (options.logLevel) return *options.logLevel;
  if (const char* env = std::getenv("QF_LOG_LEVEL"); env && *env) {
    if (auto level = qf::ParseLogLevel(env)) return *level;
    std::cerr << "quorbek: QF_LOG_LEVEL: not error, warning, info or debug: " << env << "\n";
  }
  return qf::LogLevel::Warning;
}

}  // namespace

int main(int argc, char** argv) {
  qf::Application::SetIdentity(qf::ProductIdentity());
  std::string error;
  auto options = qf::ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "quorbek: " << error;
    return 2;
  }
  if (options->help) {
    std::cout << qf::Help();
    return 0;
  }
  if (options->version) {
    std::cout << "quorbek " << qf::Application::version() << "\n";
    return 0;
  }
  qf::Log::SetEchoLevel(EchoLevel(*options));
  if (options->checkScenes) return qf::CheckScenes(*options, std::cout);
  // Driven sessions answer on stdout; the log stays readable through the driver's `log`.
  if (options->driver || !options->script.empty() || options->autoplay) qf::Log::SetEcho(false);
  // Opened before the program starts, so the first scene already lays out on the window's size.
  std::unique_ptr<qf::render::Window> window;
  if (!OpenWindow(*options, window)) return 1;
  // The arena under the UI; declared after the window so it goes while the GL context lives.
  std::unique_ptr<qf::render::ScenePassRenderer> arena;
  if (window) {
    arena = qf::render::ScenePassRenderer::Create(error);
    if (arena) window->SetScenePass([&arena](qf::Vec2 viewport) { return arena->Draw(viewport); });
    else qf::Log::Error("3D view: " + error);
  }
  qf::Program program(*options);
  program.AttachWindow(window.get());
  // In the window a shown test ad waits for the player's press; the demo plays on by itself.
  qf::sdk::Sandbox::SetPlayerDecides(window && !options->autoplay);
  if (!program.Start()) {
    // The log may be silenced for a driven session; a failed start is always told, once.
    if (!qf::Log::Echoes(qf::LogLevel::Error))
      for (auto& line : qf::Log::Lines())
        if (line.level == qf::LogLevel::Error) std::cerr << "quorbek: " << line.text << "\n";
    return 1;
  }
  // Stdout carries the answers; the seed that replays this session goes beside them.
  if (options->driver || !options->script.empty())
    std::cerr << "quorbek: random seed " << program.seed() << " (--seed replays it)\n";
  int status = 0;
  if (options->driver) {
    qf::Driver driver(program);
    status = driver.RunInteractive(std::cin, std::cout);
  } else if (!options->script.empty()) {
    qf::Driver driver(program);
    status = driver.RunScript(options->script, std::cout);
  } else if (options->autoplay) {
    status = qf::Autoplay(program, options->autoplayLevels, std::cout).Run();
  } else {
    status = qf::Run(program);
  }
  program.Shutdown();
  return status;
}
