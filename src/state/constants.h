#pragma once
// The shared game state that the menus hand to gameplay and that gameplay components share
// while a level runs. Plain statics, read and written by every scene without guards; a scene
// load leaves them as they are.
#include <string>

#include "engine/core/component.h"

class Constants : public qf::Component {
 public:
  static inline int targetEnemies = 0;
  static inline int selectedPlayer = 0;
  static inline int selectedLevel = 0;
  static inline int counter = 0;
  static inline bool stopAttack = true;
  static inline std::string whichReward = "Null";
  static inline float currentHealth = 0.0f;
  static inline bool onBecomeActiveChecker = true;

  void Start() override;
  // Fills in the first-run values of the keys that no screen stores; present keys stay.
  void SetPrefs();

  // Back to the values of a fresh launch (tests, and the driver's fresh sessions).
  static void ResetForLaunch();
};

// The reward kinds the rewarded-video buttons pass as `Constants::whichReward` (the scenes wire
// the buttons with these names), and what a free-coins video gives.
namespace RewardKinds {
inline constexpr const char* kFreeCoins = "FreeCoins";
inline constexpr const char* kRefillHealth = "RefillHealth";
inline constexpr const char* kUnlockNextLevel = "UnlockNextLevel";
inline constexpr int kFreeCoinsAmount = 50;
}  // namespace RewardKinds
