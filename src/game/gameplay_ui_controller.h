#pragma once
// The gameplay HUD: the fight's controls and their lock-outs, the enemies counter, the
// cut-scene's end, and the level's end (completion, failure), pause and the health refill.
//
// While a move runs the fighter is immune (tagged "Untagged"), held still (kinematic) and the
// enemies hold their attacks (Constants::stopAttack false); a delayed call of the move undoes it.
#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace qf {
class GameObject;
}

class GamePlayUIController : public qf::Component {
 public:
  // The current scene's HUD, published at its start; null between scenes.
  static inline qf::Ref<GamePlayUIController> instance;

  // Level start and HUD.
  std::vector<std::string> objectiveTexts;  // by level index
  qf::Ref<qf::ui::Text> objectiveText;
  qf::Ref<qf::ui::Text> targetEnemiesCount;
  qf::Ref<qf::ui::Text> userName;
  qf::Ref<qf::GameObject> skipButton, mobileControlls, hudControlls, objectivePanel;
  qf::Ref<qf::ui::Image> joystickOuter, joystickInner;
  bool a = true;  // the objective panel is shown once a level run

  // Fighting controls.
  std::vector<qf::Ref<qf::ui::Image>> allButtons;
  qf::Ref<qf::ui::Image> fillImageCombo1, fillImageCombo2;
  qf::Ref<qf::ui::Button> pickUpAnimationButton;
  int temp = 0;  // the last combo used

  // Level end, pause and rewards.
  qf::Ref<qf::GameObject> completedPanel, failedPanel, pausePanel, healthRefill, insufficientCoins;
  qf::Ref<qf::GameObject> rewardedVideoNotAvailablePanel, loading;
  std::vector<int> rewardedCoins = {0, 0, 0, 0};  // first completion by high, middle, low health; any other
  qf::Ref<qf::ui::Text> rewardedCoinsText;
  std::vector<qf::Ref<qf::ui::Image>> stars;  // the three-, two- and one-star displays
  bool oneTime = true;                        // the completion has not paid out yet

  void Start() override;

  void UpdateEnemiesCounter();
  void CompletedCutScene();
  void SkipCutScene();

  void PunchButton();
  void Enable();
  void KickButton();
  void Enable1();
  void Combo(int val);
  void ImageRayCast();
  void AttackEnable();
  void BlockingDown();
  void BlockingUp();
  void PickUpButton();
  void EnablePickUpButton();
  void PickUpAnimButton(bool check);

  void LevelCompleted();
  void AdS();
  void LevelFailed();
  void PauseButtonPressed();
  void Ad();
  void ResumeButtonPressed();
  void HomeButtonPressed();
  void RestartButtonPressed();
  void NextButtonPressed();
  void WatchAdToRefillHealth(const std::string& rewardSelection);
  void RefillByCoins();
  void InsufficientCoins();
  void TimeScaleSetting();
  void Tag();
  void NotAvailableVideo();
  void FreezeGame();  // time scale 0, scheduled behind the failed panel

  static constexpr float kHighHealth = 85, kMiddleHealth = 50;
  static constexpr int kRefillPrice = 50;
  static constexpr int kLevelCount = 12;
  // The HUD's timings, in seconds of game time: how long a punch, a kick and a weapon swing keep
  // the other strike buttons locked, a combo's immunity, the freeze after a pause press, a
  // failure or a refill offer, the fighter's immunity after the game resumes, the wait before
  // the completion's ad and the too-few-coins notice.
  static constexpr float kPunchLock = 0.45f, kKickLock = 0.4f, kSwingLock = 0.8f, kComboImmunity = 4.8f;
  static constexpr float kFreezeDelay = 0.32f, kPauseAdDelay = 0.3f, kImmunityAfterResume = 3;
  static constexpr float kCompletionAdDelay = 1, kCoinsNoticeTime = 2;

 private:
  void SetButtonTouchable(size_t index, bool touchable);
  void PlayButtonSound();
  void RequestBanner();
  void ShowStars(int tier);
};
