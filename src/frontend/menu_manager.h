#pragma once
// The menu scene's flow between its panels: main menu, garage, level selection and the loading
// screen. It asks for the menu banner when the scene starts, sends the main-menu ad state a short
// while after the player leaves the main menu, shows the notice that no rewarded video is ready,
// and quits the app when the player says yes to the question the back key asks on the main menu.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qf {
class GameObject;
}

class MenuManager : public qf::Component {
 public:
  // The live menu manager, set at its start; reads null once its scene is gone.
  static inline qf::Ref<MenuManager> instance;

  qf::Ref<qf::GameObject> MainMenuPanel;
  qf::Ref<qf::GameObject> LevelSelectionPanel;
  qf::Ref<qf::GameObject> VehicleSelectionPanel;
  qf::Ref<qf::GameObject> loading;  // activating it starts the scene load
  qf::Ref<qf::GameObject> camera3D;
  qf::Ref<qf::GameObject> camera2D;
  qf::Ref<qf::GameObject> rewardedVideoNotAvailablePanel;

  // How long after leaving the main menu its ad state is sent, in game seconds.
  static constexpr float kMainMenuAdDelay = 0.7f;

  void Start() override;

  void MainMenuPlayButtonPressed();
  void Ad();
  void VehicleSelectionBackButtonPressed();
  void LevelSelectionBackButtonPressed();
  void VehicleSelectionPlayButtonPressed() {}
  void LevelSelected();
  void NotAvailableVideo();
  void wait();
  void CancelSetting();
  void ButtonSound();
  void QuitGame();
  // The main-menu panel's operations of these names do the work.
  void MoreGames() {}
  void RateUS() {}
};
