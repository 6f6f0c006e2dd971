// `quorbek --check-scenes` on the shipped assets, and on a copy with the gameplay sound
// manager's AudioSource taken away.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace {

using nlohmann::json;

// Runs the game binary with --check-scenes on an assets folder and judges it by exit status and
// output, with stderr merged into stdout. The shipped assets must pass with 0; a temporary copy
// with one component removed must give 1 and name the scene, the object and the component that
// lacks it.
qf::test::CommandRun CheckScenes(const std::string& assets) {
  return qf::test::RunCommand(qf::test::GameBinary() + " --check-scenes --assets " + assets + " 2>&1");
}

TEST(CheckScenes, EveryShippedSceneAndResourceHasWhatItsComponentsNeed) {
  auto run = CheckScenes(qf::test::SourceDir() + "/assets");
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST(CheckScenes, FailsOnTheGameplaySceneWithoutTheSoundManagersAudioSource) {
  qf::test::TempDir dir;
  const std::filesystem::path assets = dir.path() / "assets";
  // Works on a full copy, so the shipped scene is never edited and the removed component is the
  // only difference from the passing case.
  std::filesystem::copy(qf::test::SourceDir() + "/assets", assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path scene = assets / "scenes/Gameplay.json";
  json document = json::parse(std::ifstream(scene));
  int removed = 0;
  for (auto& object : document["objects"]) {
    if (object["name"] != "GameManagers") continue;
    auto& components = object["components"];
    // No step in the loop header: erase already returns the element after the removed one, and
    // stepping again would skip it.
    for (auto it = components.begin(); it != components.end();)
      it = (*it)["type"] == "AudioSource" ? (++removed, components.erase(it)) : it + 1;
  }
  // Guards the test itself: if nothing were removed, the run below would be checking an intact
  // scene.
  ASSERT_EQ(removed, 1) << "the shipped sound manager's object carries one AudioSource";
  // The temporary stream is closed when the statement ends, so the program started next reads the
  // complete file.
  std::ofstream(scene, std::ios::trunc) << document.dump(1);

  auto run = CheckScenes(assets.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("scenes/Gameplay.json: object 'GameManagers': component 'SoundManager': needs an "
                            "AudioSource on its object (every effect plays through it)\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
