#pragma once
// The level-selection panel: one button per level, opened up to the saved unlock index, with the
// stars of each level's best completion and a blinking highlight on the highest open level. A
// level click records the level to play; the first one of the run also asks for the
// "become active" ad. The panel only ever opens levels, it never locks one.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

class LevelSelectionUIController : public qf::Component {
 public:
  // Where the parts of a level button sit among its direct children.
  static constexpr int kOpenLook = 0;   // shown when open; its AnimationToggle is the highlight
  static constexpr int kLockShade = 2;  // locked look, hidden when open
  static constexpr int kLockIcon = 4;   // locked look, hidden when open
  static constexpr int kStarRow = 6;    // star slots: images, slot k lit when stars > k

  std::vector<qf::Ref<qf::ui::Button>> levels;  // position = level index
  std::string starSprite;                       // the picture of an earned star
  qf::Ref<qf::ui::Text> totalCoins;
  qf::Ref<qf::ui::Button> unlockNextLevelButton;

  void OnEnable() override;
  void Start() override;
  // Opens and decorates every open level; also run by the reward listener after an unlock.
  void UnlockedLevels();
  void OnLevelClicked(int value);
  void OnLevelStart(int value);
  void WatchAdToUnlockNextLevel(std::string rewardSelection);
  void Setting();

 private:
  void OpenLevel(qf::ui::Button& button, int index, bool highest);
  void ShowStars(qf::GameObject& button, int index);
};
