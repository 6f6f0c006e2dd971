#pragma once
// The follow camera of play. It finds its own target a moment after it starts: the object
// carrying LevelCompleteTrigger, which sits on every fighter, so the first active one is the
// fighter chosen for the level (activated by then). Close-up zones pull it in; leaving any
// trigger volume puts it back.
#include "packages/followcam/follow_camera.h"

class GameFollowCamera : public FollowCamera {
 public:
  static constexpr float kFindTargetDelay = 0.03f;
  static constexpr float kDistance = 2.53f, kHeight = 2.86f;
  static constexpr float kCloseUpDistance = 0.5f, kCloseUpHeight = 2.0f;

  void Start() override;
  void FindTarget();

  void CloseUp();
  void DefaultView();
};
