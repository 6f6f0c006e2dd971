// Every picture a shipped scene names must be there and readable: a missing or broken one
// draws as a white box (a fighter's portrait, a level's stars) and nothing else reports it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/textures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool NamesASprite(const std::string& key) {
  return key == "sprite" || (key.size() > 6 && key.ends_with("Sprite"));
}

// Sprite names anywhere in a scene: Image sprites and components' sprite fields alike.
void CollectSprites(const json& value, std::vector<std::string>& names) {
  if (value.is_array()) {
    for (const json& item : value) CollectSprites(item, names);
  } else if (value.is_object()) {
    for (const auto& [key, field] : value.items()) {
      if (NamesASprite(key) && field.is_string() && !field.get<std::string>().empty())
        names.push_back(field.get<std::string>());
      else
        CollectSprites(field, names);
    }
  }
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SceneSprites, EverySpriteAShippedSceneNamesIsAReadablePicture) {
  const fs::path assets = fs::path(qf::test::SourceDir()) / "assets";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(assets / "scenes")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::vector<std::string> names;
    CollectSprites(json::parse(in), names);
    for (const std::string& name : names) {
      const fs::path picture = assets / "textures" / (name + ".png");
      EXPECT_TRUE(qf::ui::DecodePicture(ReadFile(picture)).has_value())
          << entry.path().filename() << " names sprite \"" << name << "\": " << picture
          << " is missing or not a picture";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "no scene names a sprite: the walk found nothing to check";
}

}  // namespace
