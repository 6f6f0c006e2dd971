#pragma once
// What the fighter walks into. Once the exit is open (the fighter's pointing arrow is shown), a
// collision with the fence kicks it away: the cut-scene camera shows the fence, the fighter kicks,
// strikes a victory pose and the level completes. The civilians trigger shows the level's
// civilians once; close-up zones (trigger volumes on layer 12) pull the follow camera in while
// the fighter is inside, and leaving any trigger volume restores the usual view.
//
// Each touch of the fence before it has flown away runs the sequence again; the HUD pays the
// completion only once.
#include "engine/core/component.h"

class GameFollowCamera;

class LevelCompleteTrigger : public qf::Component {
 public:
  static constexpr int kCloseUpLayer = 12;
  static constexpr float kFenceKickForce = 300;
  static constexpr float kVictoryDelay = 0.7f, kCompleteDelay = 1.8f;

  void OnCollisionEnter(const qf::Collision& collision) override;
  void OnTriggerEnter(qf::Collider& other) override;
  void OnTriggerStay(qf::Collider& other) override;
  void OnTriggerExit(qf::Collider& other) override;

  void Wait();
  void Wait1();

 private:
  void KickFence(qf::GameObject& fence);
  static bool ExitOpen();
  static void ShowFence();
  static GameFollowCamera* MainFollowCamera();
};
