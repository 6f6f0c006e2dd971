#pragma once
// On each cut-scene object (beside the timeline the platform plays while the object is active):
// ends the cut-scene 16.5 s after it starts, or at once when the player skips it, and hands
// the fight over to the HUD.
//
// A cut-scene of the first kind brings enemies in: its end puts them in their "Idle" state and
// hides `ene`. The second kind ends without touching them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qf {
class GameObject;
}

class TimeLineCustomScript : public qf::Component {
 public:
  std::vector<qf::Ref<qf::GameObject>> enemies;
  qf::Ref<qf::GameObject> ene;
  bool cutScene1 = true;

  void Start() override;

  void CutSceneCompleted();
  void Wait();
  void CutSceneCompletedBySkip();

 private:
  void SettleEnemies();
  void Finish();
};
