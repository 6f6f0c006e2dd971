#include "support/test_support.h"

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/platform/application.h"
#include "game/constants.h"
#include "sdk/sandbox/sandbox.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qf::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qf-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDataFolder::TempDataFolder() : previous_(Application::persistentDataPath()) {
  Application::SetPersistentDataPath(dir_.path().string());
}

TempDataFolder::~TempDataFolder() { Application::SetPersistentDataPath(previous_); }

std::string SourceDir() { return QF_SOURCE_DIR; }
std::string GameBinary() { return QF_GAME_BINARY; }
std::string AdsToolBinary() { return QF_ADS_BINARY; }

CommandRun RunCommand(const std::string& command) {
  TempDir dir;
  int raw = std::system((command + " > " + dir.file("out") + " 2> " + dir.file("err")).c_str());
  auto read = [&](const char* name) {
    std::ifstream in(dir.file(name));
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err")};
}

std::string WithDisplay(const std::string& command) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return command;
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return "";
  return "xvfb-run -a -s '-screen 0 1280x720x24' " + command;
}

void ResetLaunchState() {
  Constants::ResetForLaunch();
  AdConstants::ResetForLaunch();
  AdController::ResetForLaunch();
  sdk::Sandbox::Reset();
}

Options DrivenRunOptions(const std::filesystem::path& dataDir) {
  Options options;
  options.driver = true;
  options.headless = true;
  options.assets = SourceDir() + "/assets";
  options.dataDir = (dataDir / "data").string();
  options.freshData = true;
  options.localConfig = true;
  return options;
}

}  // namespace qf::test
