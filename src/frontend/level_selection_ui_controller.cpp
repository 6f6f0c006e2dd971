/*
 * The panel turns saved progress into the looks of the level buttons. Start fills in missing star
 * counts and then runs UnlockedLevels, which opens each button up to the saved index through
 * OpenLevel and ShowStars; the same method can run again after an unlock. Clicks go the other way:
 * they write the chosen level or the reward kind into Constants, and some then ask AdController
 * for a placement. The parts of a button are found by child position, so the order of its children
 * in the scene matters.
 */
#include "frontend/level_selection_ui_controller.h"

#include <string>
#include <utility>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/core/needs.h"
#include "engine/ui/textures.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "frontend/menu_calls.h"
#include "state/constants.h"
#include "state/pref_keys.h"

using qf::GameObject;
using qf::Prefs;

namespace {

constexpr int kStarKeysFilled = 12;  // the stars keys stored at start: numbers 1 to 12

// A level button's child by position, or null where the scene gave it fewer children.
GameObject* ChildAt(const GameObject& parent, int position) {
  const auto& children = parent.children();
  return position < static_cast<int>(children.size()) ? children[position] : nullptr;
}

void SetChildActive(const GameObject& parent, int position, bool active) {
  if (GameObject* child = ChildAt(parent, position)) child->SetActive(active);
}

// The highlight is the AnimationToggle on the open-look child; a button without that child or
// component is left as it is.
void SetHighlight(const GameObject& button, bool on) {
  GameObject* look = ChildAt(button, LevelSelectionUIController::kOpenLook);
  if (!look) return;
  if (auto* animation = look->GetComponent<qf::ui::AnimationToggle>()) animation->setEnabled(on);
}

}  // namespace

// At every showing, not only the first: coins spent in the garage meanwhile must not show as
// still there.
void LevelSelectionUIController::OnEnable() {
  if (totalCoins) totalCoins->text = std::to_string(Prefs::GetInt(PrefKeys::TotalCoins));
}

void LevelSelectionUIController::Start() {
  // Only missing keys get a 0, so stars already earned are kept.
  for (int n = 1; n <= kStarKeysFilled; ++n)
    if (!Prefs::HasKey(PrefKeys::TotalStars(n))) Prefs::SetInt(PrefKeys::TotalStars(n), 0);
  UnlockedLevels();
}

// With 10 levels and a saved index of 3, levels 0 to 3 open and level 3 is highlighted. A saved
// index of 8 opens 0 to 8 and also hides the unlock offer. An index past the end of the list opens
// every level and highlights none.
void LevelSelectionUIController::UnlockedLevels() {
  const int unlocked = Prefs::GetInt(PrefKeys::LevelManager);
  for (int i = 0; i <= unlocked && i < static_cast<int>(levels.size()); ++i)
    if (qf::ui::Button* button = levels[i].get()) OpenLevel(*button, i, i == unlocked);
  // The offer goes once the next-to-last level is the highest open one; otherwise it keeps the
  // visibility the scene or an earlier refresh gave it.
  if (unlocked == static_cast<int>(levels.size()) - 2 && unlockNextLevelButton)
    unlockNextLevelButton->gameObject()->SetActive(false);
}

void LevelSelectionUIController::OpenLevel(qf::ui::Button& button, int index, bool highest) {
  button.interactable = true;
  GameObject& object = *button.gameObject();
  SetChildActive(object, kLockIcon, false);
  SetChildActive(object, kOpenLook, true);
  SetChildActive(object, kLockShade, false);
  // Off for each opened level before the highest is lit, so on a refresh after an unlock the
  // former highest level loses its highlight.
  SetHighlight(object, false);
  ShowStars(object, index);
  if (highest) SetHighlight(object, true);
}

// Slots are lit but never put out: with 2 stars, slots 0 and 1 get `starSprite` and the others
// keep the picture they had.
void LevelSelectionUIController::ShowStars(GameObject& button, int index) {
  GameObject* row = ChildAt(button, kStarRow);
  if (!row) return;
  const int stars = Prefs::GetInt(PrefKeys::TotalStars(index));
  for (int k = 0; k < stars; ++k) {
    GameObject* slot = ChildAt(*row, k);
    if (!slot) break;  // more stars than slots: every slot is lit
    if (auto* image = slot->GetComponent<qf::ui::Image>()) image->sprite = starSprite;
  }
}

void LevelSelectionUIController::OnLevelClicked(int value) {
  Constants::selectedLevel = value;
  // The flag lets one click through to the ad request and is lowered below, so later clicks only
  // record their level. MenuManager::Ad reads the same flag and asks for nothing while it is up.
  if (!Constants::onBecomeActiveChecker) return;
  AdController::RequestPlacement(AdConstants::States::OnBecomeActive, AdController::Asking::TaggedDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
  Constants::onBecomeActiveChecker = false;
}

// Records the level as OnLevelClicked does, but leaves the ad flag alone.
void LevelSelectionUIController::OnLevelStart(int value) { Constants::selectedLevel = value; }

void LevelSelectionUIController::WatchAdToUnlockNextLevel(std::string rewardSelection) {
  // Stored before the request, so the reward kind is already in place when the placement is
  // handled.
  Constants::whichReward = std::move(rewardSelection);
  AdController::RequestPlacement(AdConstants::States::OnRewarded, AdController::Asking::TaggedDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
}

void LevelSelectionUIController::Setting() { MenuCalls::PlayButtonSound(); }

QF_REGISTER_TYPE(LevelSelectionUIController) {
  type.field("levels", &LevelSelectionUIController::levels);
  type.field("starSprite", &LevelSelectionUIController::starSprite);
  type.field("totalCoins", &LevelSelectionUIController::totalCoins);
  type.field("unlockNextLevelButton", &LevelSelectionUIController::unlockNextLevelButton);
  type.op("UnlockedLevels", &LevelSelectionUIController::UnlockedLevels);
  type.op("OnLevelClicked", &LevelSelectionUIController::OnLevelClicked);
  type.op("OnLevelStart", &LevelSelectionUIController::OnLevelStart);
  type.op("WatchAdToUnlockNextLevel", &LevelSelectionUIController::WatchAdToUnlockNextLevel);
  type.op("Setting", &LevelSelectionUIController::Setting);
  using L = LevelSelectionUIController;
  type.need("levels", qf::needs::Wired(&L::levels));
  // A level button's looks are found by their place among its children.
  type.need("levels", [](const L& l) -> qf::Unmet {
    // The star row is child 6, so a button needs at least 7 children. The first button that falls
    // short is reported by its position; an empty reference is left to the Wired check above.
    for (size_t i = 0; i < l.levels.size(); ++i)
      if (l.levels[i] && l.levels[i]->gameObject()->children().size() <= size_t(L::kStarRow))
        return "position " + std::to_string(i) + ": the button has no star row (child " + std::to_string(L::kStarRow) + ")";
    return {};
  });
  type.need("starSprite", qf::needs::Sprite(&L::starSprite));
  type.need("totalCoins", qf::needs::Wired(&L::totalCoins));
  type.need("unlockNextLevelButton", qf::needs::Wired(&L::unlockNextLevelButton));
}
