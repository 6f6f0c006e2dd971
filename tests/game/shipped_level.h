#pragma once
// A level of the shipped gameplay scene, entered from the shipped menu scene as a player enters
// it (the menu's start closes the enemies' attack gate until the fighter's first move), with
// sound effects on. StartLevel() skips the level-start cut-scene and closes the objective panel,
// so the fight is on.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "support/scene_session.h"

namespace qf::test {

class ShippedLevel : public SceneSession {
 protected:
  using Names = std::vector<std::string>;

  void SetUp() override { Open("MainMenu"); }

  // The level's scene as loaded, before its first frame has run.
  void LoadLevel(int level = 0, int fighter = 0) {
    Run("prefs set SoundManager \"false\"");
    Run("prefs set LevelManager " + std::to_string(level));
    Run("set Constants.selectedLevel " + std::to_string(level));
    Run("set Constants.selectedPlayer " + std::to_string(fighter));
    Run("load Gameplay");
    levelPath_ = "Level" + std::to_string(level + 1);
    fighterPath_ = "Fighter" + std::to_string(fighter);
  }
  void StartLevel(int level = 0, int fighter = 0) {
    LoadLevel(level, fighter);
    Run("wait 0.5");
    Run("click Canvas/SkipButton");
    Run("click Canvas/ObjectivePanel/OkButton");
    Sounds();
  }
  // Opens the attack gate the way a player does: a punch into the air, waited out.
  void OpenAttackGate() {
    Run("click Canvas/MobileControls/PunchButton");
    Run("wait 0.6");
    ASSERT_EQ(Run("get Constants.stopAttack"), true);
    Sounds();
  }

  // Effects started since the previous call, by clip; the music is left out.
  Names Sounds() {
    Names clips;
    for (const auto& played : Run("sounds"))
      if (!played.contains("music")) clips.push_back(played["clip"]);
    return clips;
  }
  static bool Heard(const Names& clips, const std::string& clip) {
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
  }

  GameObject& Fighter() { return Object(fighterPath_); }
  GameObject& Enemy(int n) { return Object(levelPath_ + "/Enemy" + std::to_string(n)); }
  // A missing object ends the test (gtest reports the exception as its failure).
  GameObject& Object(const std::string& path) {
    GameObject* object = GameObject::Find(path);
    if (!object) throw std::runtime_error("no object " + path);
    return *object;
  }
  // Puts an enemy `metres` ahead of the fighter, turned toward it.
  void PlaceEnemyAhead(GameObject& enemy, float metres) {
    const Transform& fighter = Fighter().transform;
    enemy.transform.setPosition(fighter.position() + fighter.forward() * metres);
    enemy.transform.LookAt(fighter.position());
  }
  const std::string& LevelPath() const { return levelPath_; }
  const std::string& FighterPath() const { return fighterPath_; }
  static float GroundDistance(const GameObject& a, const GameObject& b) {
    Vec3 d = a.transform.position() - b.transform.position();
    return glm::length(Vec2(d.x, d.z));
  }

 private:
  std::string levelPath_, fighterPath_;
};

}  // namespace qf::test
