#pragma once
// A throw-away assets folder for tests that load scenes and resources from files: write the
// documents, and the engine reads this folder until the object goes away (the previous root
// comes back then).
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/assets.h"
#include "support/test_support.h"

namespace qf::test {

class AssetFolder {
 public:
  AssetFolder() : previous_(Assets::Root()) {
    std::filesystem::create_directories(dir_.path() / "scenes");
    std::filesystem::create_directories(dir_.path() / "resources");
    Assets::SetRoot(dir_.path().string());
  }
  ~AssetFolder() { Assets::SetRoot(previous_); }
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;

  // The build list, in build-index order.
  void SetBuildList(const std::vector<std::string>& names) {
    Write("scenes/build.json", nlohmann::json(names).dump());
  }
  // Writes scenes/NAME.json (and does not touch the build list).
  void WriteScene(const std::string& name, const nlohmann::json& document) {
    Write("scenes/" + name + ".json", document.dump(1));
  }
  void WriteSceneText(const std::string& name, const std::string& text) { Write("scenes/" + name + ".json", text); }
  void WriteResource(const std::string& name, const nlohmann::json& document) {
    Write("resources/" + name + ".json", document.dump(1));
  }
  std::string ScenePath(const std::string& name) const { return Assets::Path("scenes/" + name + ".json"); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(dir_.path() / relative, std::ios::binary | std::ios::trunc) << text;
  }

  TempDir dir_;
  std::string previous_;
};

}  // namespace qf::test
