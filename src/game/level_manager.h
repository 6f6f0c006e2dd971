#pragma once
// The twelve levels share one scene: LevelManager activates the chosen level's object, and the
// Level on that object publishes the level's enemy target and its exit.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qf {
class GameObject;
}

class LevelManager : public qf::Component {
 public:
  std::vector<qf::Ref<qf::GameObject>> levels;  // by level index, all inactive in the scene

  void Start() override;
};

class Level : public qf::Component {
 public:
  // The running level, published at its start.
  static inline qf::Ref<Level> instance;

  int totalEnemies = 0;                  // kills that open the exit
  qf::Ref<qf::GameObject> fence;         // the exit: the arrow's target and the completion shot's pose
  qf::Ref<qf::GameObject> fenceCollider; // the blocker in front of the exit
  qf::Ref<qf::GameObject> civilians;     // hidden until the fighter walks near them

  void Start() override;
};
