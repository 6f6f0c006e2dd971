#pragma once
// The gameplay scene's manager: brings the chosen fighter in, places it on the level's start
// pose, starts one of the two level-start cut-scenes at random, and keeps the fighter's pointing
// arrow aimed at the level's exit while the arrow is shown.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace qf {
class GameObject;
}

class GamePlayManager : public qf::Component {
 public:
  // The current scene's manager, published at its start; null between scenes.
  static inline qf::Ref<GamePlayManager> instance;

  std::vector<qf::Ref<qf::GameObject>> player;          // by fighter index, all inactive in the scene
  std::vector<qf::Ref<qf::GameObject>> spawanPoints;    // start pose by level index
  std::vector<qf::Ref<qf::GameObject>> pointingArrows;  // by fighter index, shown once the exit opens
  qf::Ref<qf::Camera> cutSceneCamera;                   // the completion shot
  qf::Ref<qf::Camera> mainCamera;                       // the follow camera of play
  std::vector<qf::Ref<qf::GameObject>> cutSceneObjects; // entries 0 and 1 start a level

  void Start() override;
  void Update() override;

  void SpawningPlayer();
  void Wait();

  // The player's fighter of the running level, or null outside a level.
  static qf::GameObject* Fighter();
  // The fighter's tag is its immunity switch: "Player" can be hurt, "Untagged" cannot.
  static constexpr const char* kVulnerableTag = "Player";
  static constexpr const char* kImmuneTag = "Untagged";
  static void TagFighter(std::string_view tag);
  // A kinematic fighter is moved neither by physics nor by its movement controller.
  static void SetFighterKinematic(bool kinematic);
};
