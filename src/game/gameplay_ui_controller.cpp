// The HUD's start, the enemies counter, the end of the level-start cut-scene and the fighting
// controls.
#include "game/gameplay_ui_controller.h"

#include "ads/ad_controller.h"
#include "analytics/analytics_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "game/aim_assist.h"
#include "game/combo_cool_down.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "state/pref_keys.h"
#include "game/sound_manager.h"
#include "game/timeline_custom_script.h"
#include "packages/thirdperson/third_person_controller.h"

using qf::Prefs;

namespace {

void EnableImage(const qf::Ref<qf::ui::Image>& image) {
  if (image) image->setEnabled(true);
}

// The fighter's immunity, stillness and the enemies' attack gate move together for a strike.
void StartStrike() {
  GamePlayManager::SetFighterKinematic(true);
  // Aiming comes after the fighter is made kinematic, because it writes the position and rotation
  // straight to the transform.
  if (qf::GameObject* fighter = GamePlayManager::Fighter()) game::AimAtEnemy(*fighter);
  // Read the flag by its effect: false holds the enemies back, and true lets them attack again.
  Constants::stopAttack = false;
  GamePlayManager::TagFighter(GamePlayManager::kImmuneTag);
}

// Reverses the three switches of StartStrike; the turn and the step made by the aim remain.
void EndStrike() {
  GamePlayManager::SetFighterKinematic(false);
  Constants::stopAttack = true;
  GamePlayManager::TagFighter(GamePlayManager::kVulnerableTag);
}

}  // namespace

void GamePlayUIController::Start() {
  // These counts are static and would carry over from the level before, so they are cleared before
  // the counter is first drawn.
  Constants::counter = 0;
  Constants::targetEnemies = 0;
  instance = this;
  UpdateEnemiesCounter();
  if (SoundManager::instance) SoundManager::instance->bgDisable(Prefs::GetString(PrefKeys::MusicManager) == PrefKeys::kTrue);
  // The time scale is global, so play starts at normal speed whatever value it was left at.
  qf::Time::setTimeScale(1);
  if (userName) userName->text = Prefs::GetString(PrefKeys::PlayerName);
  const int level = Constants::selectedLevel;
  // A level outside the list leaves the text as the scene has it. The size is cast to int so that
  // the comparison with a signed level stays signed.
  if (objectiveText && level >= 0 && level < int(objectiveTexts.size())) objectiveText->text = objectiveTexts[level];
  // Only the level stored as the player's current one is reported, so starting a different one
  // sends nothing. Levels count from 0 here and from 1 in the report: level 0 is sent as 1.
  if (level == Prefs::GetInt(PrefKeys::LevelManager, PrefKeys::kFirstLevelManager))
    AnalyticsManager::Instance()->LevelStatus(AnalyticsManager::levelState::LEVEL_STARTED, level + 1);
  Prefs::SetInt(PrefKeys::FirstAd, 1);
}

// Shows the enemies still to beat: a target of 5 with 2 counted gives 3. The label does not follow
// the numbers by itself, so code that changes either one has to call this.
void GamePlayUIController::UpdateEnemiesCounter() {
  if (targetEnemiesCount) targetEnemiesCount->text = std::to_string(Constants::targetEnemies - Constants::counter);
}

void GamePlayUIController::CompletedCutScene() {
  // Goes through SetButtonTouchable, so a combo button still in its cool-down would not be freed
  // early.
  SetButtonTouchable(4, true);
  qf::SetShown(skipButton, false);
  qf::SetShown(mobileControlls, true);
  qf::SetShown(hudControlls, true);
  EnableImage(joystickOuter);
  EnableImage(joystickInner);
  // The flag is cleared after the first showing, so a later call brings back the controls but not
  // the objective panel.
  if (a) {
    qf::SetShown(objectivePanel, true);
    a = false;
  }
  if (AdController* dispatcher = AdController::OnTaggedObject()) dispatcher->HideBannerAd(1);
}

// The controls are brought up first, so they appear even when the scene holds no
// TimeLineCustomScript to notify.
void GamePlayUIController::SkipCutScene() {
  CompletedCutScene();
  if (auto* cutScene = qf::FindObjectOfType<TimeLineCustomScript>()) cutScene->CutSceneCompletedBySkip();
}

// Starts the strike at once and leaves its end to a timer: Enable reverses the switches and frees
// buttons 1 and 2 after kPunchLock.
void GamePlayUIController::PunchButton() {
  StartStrike();
  SetButtonTouchable(1, false);
  SetButtonTouchable(2, false);
  // Drops the timer of an earlier punch, so that one cannot end this punch before its full
  // kPunchLock has passed.
  CancelInvoke("Enable");
  Invoke("Enable", kPunchLock);
}

void GamePlayUIController::Enable() {
  EndStrike();
  // A request rather than a certainty: SetButtonTouchable refuses it for a button whose combo is
  // cooling down.
  SetButtonTouchable(1, true);
  SetButtonTouchable(2, true);
}

// Follows the same pattern as the punch but locks only button 1, with a lock time and a timer name
// of its own.
void GamePlayUIController::KickButton() {
  StartStrike();
  SetButtonTouchable(1, false);
  CancelInvoke("Enable1");
  Invoke("Enable1", kKickLock);
}

// Frees only what the kick locked; button 2 is left in whatever state it has.
void GamePlayUIController::Enable1() {
  EndStrike();
  SetButtonTouchable(1, true);
}

// A combo keeps the fighter immune for 4.8 s and the enemies holding for a whole number of
// seconds more; a second combo does not cut the first one's time short.
void GamePlayUIController::Combo(int val) {
  temp = val;
  Constants::stopAttack = false;
  GamePlayManager::TagFighter(GamePlayManager::kImmuneTag);
  // Starting at 2 leaves the first two buttons as they are. With five buttons, 2, 3 and 4 lock;
  // with two or fewer, none do.
  for (size_t i = 2; i < allButtons.size(); ++i) SetButtonTouchable(i, false);
  // The argument counts from 0 and the images from 1, so 1 shows the second fill and 0 the first.
  // Other values show no fill, though the combo still runs.
  if (val == 1) qf::SetShown(fillImageCombo2, true);
  if (val == 0) qf::SetShown(fillImageCombo1, true);
  // The fighter is made kinematic before the aim, in the same order as in StartStrike.
  GamePlayManager::SetFighterKinematic(true);
  if (qf::GameObject* fighter = GamePlayManager::Fighter()) game::AimAtEnemy(*fighter);
  // The first of two chained timers: ImageRayCast ends the immunity and then sets the one that
  // opens the attack gate.
  Invoke("ImageRayCast", kComboImmunity);
}

// The fighter can move and be hurt again before the enemies' gate opens, which gives the player a
// moment to act after a combo.
void GamePlayUIController::ImageRayCast() {
  GamePlayManager::TagFighter(GamePlayManager::kVulnerableTag);
  GamePlayManager::SetFighterKinematic(false);
  // The draw is a whole number from 2 to 6, as the upper bound is exclusive. With 4.8 s of
  // immunity before it, this timer fires 6.8 to 10.8 s after the combo was pressed.
  Invoke("AttackEnable", float(qf::Random::Range(2, 7)));
  // The used combo's button stays locked by its own cool-down (see SetButtonTouchable).
  for (size_t i = 2; i < allButtons.size(); ++i) SetButtonTouchable(i, true);
}

// A method of its own because Invoke needs a name to call; it is the last stage of a combo.
void GamePlayUIController::AttackEnable() { Constants::stopAttack = true; }

// Blocking leaves the attack gate alone: the enemies keep striking and hit the guard.
void GamePlayUIController::BlockingDown() {
  qf::GameObject* fighter = GamePlayManager::Fighter();
  if (!fighter) return;
  if (auto* animator = fighter->GetComponentInChildren<qf::Animator>(true)) animator->SetBool("Defend", true);
  GamePlayManager::SetFighterKinematic(true);
  // The movement controller is switched off as well as the body made kinematic, so BlockingUp has
  // to restore both.
  if (auto* mover = fighter->GetComponent<ThirdPersonController>()) mover->setEnabled(false);
  // The fighter is already at hand, so its tag is set directly instead of through TagFighter,
  // which would look it up again.
  fighter->tag = GamePlayManager::kImmuneTag;
}

// A block has no timer, unlike the strikes. Each press needs this release, or the movement
// controller stays disabled and the Defend pose stays on.
void GamePlayUIController::BlockingUp() {
  qf::GameObject* fighter = GamePlayManager::Fighter();
  if (!fighter) return;
  if (auto* animator = fighter->GetComponentInChildren<qf::Animator>(true)) animator->SetBool("Defend", false);
  fighter->tag = GamePlayManager::kVulnerableTag;
  GamePlayManager::SetFighterKinematic(false);
  if (auto* mover = fighter->GetComponent<ThirdPersonController>()) mover->setEnabled(true);
}

// The swing uses the shared strike switches but locks only its own button, leaving the punch, kick
// and combo buttons alone.
void GamePlayUIController::PickUpButton() {
  StartStrike();
  // This button is locked through interactable, while those in allButtons are locked through
  // raycastTarget, so SetButtonTouchable plays no part here.
  if (pickUpAnimationButton) pickUpAnimationButton->interactable = false;
  CancelInvoke("EnablePickUpButton");
  Invoke("EnablePickUpButton", kSwingLock);
}

// Runs by name when kSwingLock is over, and ends the strike even if the button is not wired.
void GamePlayUIController::EnablePickUpButton() {
  EndStrike();
  if (pickUpAnimationButton) pickUpAnimationButton->interactable = true;
}

// Shows or hides the whole button object. It does not touch interactable, so a button shown again
// during a swing is still locked until EnablePickUpButton runs.
void GamePlayUIController::PickUpAnimButton(bool check) {
  if (pickUpAnimationButton) pickUpAnimationButton->gameObject()->SetActive(check);
}

// A combo button in its cool-down stays untouchable, whichever lock-out ends meanwhile.
void GamePlayUIController::SetButtonTouchable(size_t index, bool touchable) {
  // The moves name buttons by fixed numbers, so a short list or an empty entry is passed over here
  // instead of being checked by each caller.
  if (index >= allButtons.size() || !allButtons[index]) return;
  qf::ui::Image& button = *allButtons[index];
  const auto* coolDown = button.GetComponent<ComboCoolDown>();
  // Only unlocking is refused; a lock goes through. A combo used at 0 s is still cooling down when
  // ImageRayCast runs at 4.8 s, so its button waits out the 20 s while the others are freed.
  if (touchable && coolDown && coolDown->coolingDown()) return;
  button.raycastTarget = touchable;
}

void GamePlayUIController::PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

// The op names include the ones handed to Invoke above, such as Enable1 and ImageRayCast. A method
// renamed here has to be renamed in its Invoke and CancelInvoke strings too, which the compiler
// does not check.
QF_REGISTER_TYPE(GamePlayUIController) {
  type.field("objectiveTexts", &GamePlayUIController::objectiveTexts);
  type.field("objectiveText", &GamePlayUIController::objectiveText);
  type.field("targetEnemiesCount", &GamePlayUIController::targetEnemiesCount);
  type.field("userName", &GamePlayUIController::userName);
  type.field("skipButton", &GamePlayUIController::skipButton);
  type.field("mobileControlls", &GamePlayUIController::mobileControlls);
  type.field("hudControlls", &GamePlayUIController::hudControlls);
  type.field("objectivePanel", &GamePlayUIController::objectivePanel);
  type.field("joystickOuter", &GamePlayUIController::joystickOuter);
  type.field("joystickInner", &GamePlayUIController::joystickInner);
  type.field("a", &GamePlayUIController::a);
  type.field("allButtons", &GamePlayUIController::allButtons);
  type.field("fillImageCombo1", &GamePlayUIController::fillImageCombo1);
  type.field("fillImageCombo2", &GamePlayUIController::fillImageCombo2);
  type.field("pickUpAnimationButton", &GamePlayUIController::pickUpAnimationButton);
  type.field("temp", &GamePlayUIController::temp);
  type.field("completedPanel", &GamePlayUIController::completedPanel);
  type.field("failedPanel", &GamePlayUIController::failedPanel);
  type.field("pausePanel", &GamePlayUIController::pausePanel);
  type.field("healthRefill", &GamePlayUIController::healthRefill);
  type.field("insufficientCoins", &GamePlayUIController::insufficientCoins);
  type.field("rewardedVideoNotAvailablePanel", &GamePlayUIController::rewardedVideoNotAvailablePanel);
  type.field("loading", &GamePlayUIController::loading);
  type.field("rewardedCoins", &GamePlayUIController::rewardedCoins);
  type.field("rewardedCoinsText", &GamePlayUIController::rewardedCoinsText);
  type.field("stars", &GamePlayUIController::stars);
  type.field("oneTime", &GamePlayUIController::oneTime);
  type.staticField("instance", &GamePlayUIController::instance);

  type.op("UpdateEnemiesCounter", &GamePlayUIController::UpdateEnemiesCounter);
  type.op("CompletedCutScene", &GamePlayUIController::CompletedCutScene);
  type.op("SkipCutScene", &GamePlayUIController::SkipCutScene);
  type.op("PunchButton", &GamePlayUIController::PunchButton);
  type.op("Enable", &GamePlayUIController::Enable);
  type.op("KickButton", &GamePlayUIController::KickButton);
  type.op("Enable1", &GamePlayUIController::Enable1);
  type.op("Combo", &GamePlayUIController::Combo);
  type.op("ImageRayCast", &GamePlayUIController::ImageRayCast);
  type.op("AttackEnable", &GamePlayUIController::AttackEnable);
  type.op("BlockingDown", &GamePlayUIController::BlockingDown);
  type.op("BlockingUp", &GamePlayUIController::BlockingUp);
  type.op("PickUpButton", &GamePlayUIController::PickUpButton);
  type.op("EnablePickUpButton", &GamePlayUIController::EnablePickUpButton);
  type.op("PickUpAnimButton", &GamePlayUIController::PickUpAnimButton);

  type.op("LevelCompleted", &GamePlayUIController::LevelCompleted);
  type.op("AdS", &GamePlayUIController::AdS);
  type.op("LevelFailed", &GamePlayUIController::LevelFailed);
  type.op("PauseButtonPressed", &GamePlayUIController::PauseButtonPressed);
  type.op("Ad", &GamePlayUIController::Ad);
  type.op("ResumeButtonPressed", &GamePlayUIController::ResumeButtonPressed);
  type.op("HomeButtonPressed", &GamePlayUIController::HomeButtonPressed);
  type.op("RestartButtonPressed", &GamePlayUIController::RestartButtonPressed);
  type.op("NextButtonPressed", &GamePlayUIController::NextButtonPressed);
  type.op("WatchAdToRefillHealth", &GamePlayUIController::WatchAdToRefillHealth);
  type.op("RefillByCoins", &GamePlayUIController::RefillByCoins);
  type.op("InsufficientCoins", &GamePlayUIController::InsufficientCoins);
  type.op("TimeScaleSetting", &GamePlayUIController::TimeScaleSetting);
  type.op("Tag", &GamePlayUIController::Tag);
  type.op("NotAvailableVideo", &GamePlayUIController::NotAvailableVideo);
  type.op("FreezeGame", &GamePlayUIController::FreezeGame);

  using H = GamePlayUIController;
  using qf::needs::Wired;
  // Start picks the text by level index, so the list needs an entry for each level.
  // GamePlayManager holds its start poses to the same kLevelCount, which keeps the two lists in
  // step.
  type.need("objectiveTexts", qf::needs::Count(&H::objectiveTexts, H::kLevelCount, "objective a level"));
  type.need("objectiveText", Wired(&H::objectiveText));
  type.need("targetEnemiesCount", Wired(&H::targetEnemiesCount));
  type.need("userName", Wired(&H::userName));
  type.need("skipButton", Wired(&H::skipButton));
  type.need("mobileControlls", Wired(&H::mobileControlls));
  type.need("hudControlls", Wired(&H::hudControlls));
  type.need("objectivePanel", Wired(&H::objectivePanel));
  type.need("joystickOuter", Wired(&H::joystickOuter));
  type.need("joystickInner", Wired(&H::joystickInner));
  // The moves lock and free the buttons by position.
  type.need("allButtons", qf::needs::Positions(&H::allButtons, {
      "a fighting button", "locked by the punch and the kick", "locked by the punch and by a combo",
      "locked by a combo", "locked by a combo, freed when the cut-scene ends"}));
  type.need("fillImageCombo1", Wired(&H::fillImageCombo1));
  type.need("fillImageCombo2", Wired(&H::fillImageCombo2));
  type.need("pickUpAnimationButton", Wired(&H::pickUpAnimationButton));
  type.need("completedPanel", Wired(&H::completedPanel));
  type.need("failedPanel", Wired(&H::failedPanel));
  type.need("pausePanel", Wired(&H::pausePanel));
  type.need("healthRefill", Wired(&H::healthRefill));
  type.need("insufficientCoins", Wired(&H::insufficientCoins));
  type.need("rewardedVideoNotAvailablePanel", Wired(&H::rewardedVideoNotAvailablePanel));
  type.need("loading", Wired(&H::loading));
  // The meaning of an amount lies in its position, so reordering the four changes which result
  // earns what.
  type.need("rewardedCoins", qf::needs::Count(&H::rewardedCoins, 4, "reward: first completion by high, middle, low health, then any other"));
  type.need("rewardedCoinsText", Wired(&H::rewardedCoinsText));
  // The order runs from best to worst: entry 0 is the three-star display and entry 2 the one-star
  // display, so the index is not the number of stars.
  type.need("stars", qf::needs::Positions(&H::stars, {"the three-star display", "the two-star display", "the one-star display"}));
}
