#include "support/test_support.h"

#include "engine/platform/application.h"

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
std::string GameBinary() { return QF_GAME_BINARY; }

}  // namespace qf::test
