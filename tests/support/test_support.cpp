#include "support/test_support.h"

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/platform/application.h"
#include "game/constants.h"
#include "sdk/sandbox/sandbox.h"

#include <cstdlib>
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
std::string TestAssets() { return QF_TEST_ASSETS; }
std::string GameBinary() { return QF_GAME_BINARY; }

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
  options.assets = TestAssets();
  options.dataDir = (dataDir / "data").string();
  options.freshData = true;
  options.localConfig = true;
  return options;
}

}  // namespace qf::test
