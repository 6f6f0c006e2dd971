#pragma once
// The follow camera of play. It finds its own target a moment after it starts: the object
// carrying LevelCompleteTrigger, which sits on every fighter, so the first active one is the
// fighter chosen for the level (activated by then). In a fight it swings behind the fighter
// toward the nearest live enemy within `engageRange`, looking past the fighter's shoulder, so
// both are in view; otherwise it follows the fighter's heading. Close-up zones pull it in and widen its view; leaving any trigger
// volume puts both back.
#include "packages/followcam/follow_camera.h"

class GameFollowCamera : public FollowCamera {
 public:
  static constexpr float kFindTargetDelay = 0.03f;
  static constexpr float kDistance = 2.53f, kHeight = 2.86f;
  static constexpr float kCloseUpDistance = 0.5f, kCloseUpHeight = 2.0f;
  // So close above the fighter, a wider view keeps an enemy in reach in it too.
  static constexpr float kCloseUpFieldOfView = 84.0f;

  // Degrees the view turns off the line from the fighter to an enemy this close (metres), less
  // for one farther away.
  static constexpr float kShoulderAngle = 30.0f, kShoulderDistance = 1.5f;

  float engageRange = 6.0f;  // metres on the ground from the fighter

  void Start() override;
  void LateUpdate() override;
  void FindTarget();

  void CloseUp();
  void DefaultView();

 protected:
  float WantedYaw() const override;

 private:
  float defaultFieldOfView_ = 0, wantedFieldOfView_ = 0;  // 0 until started
};
