// The fight as the shipped gameplay scene builds and wires it: a used combo's cool-down and an
// enemy's death.
#include <gtest/gtest.h>

#include <string>

#include "support/scene_session.h"

namespace {

constexpr const char* kCombo1 = "Canvas/MobileControls/Combo1Button";
constexpr const char* kCombo2 = "Canvas/MobileControls/Combo2Button";

class ShippedGameplayTest : public qf::test::SceneSession {
 protected:
  // The level starts, its cut-scene skipped and its objective read: the controls are live.
  void SetUp() override {
    Open("Gameplay");
    Run("click Canvas/SkipButton");
    Run("click Canvas/ObjectivePanel/OkButton");
  }
  // Whether a tap on the button reaches it, as a player's would.
  bool Touchable(const std::string& button) {
    nlohmann::json answer = Try("click " + button);
    return answer["ok"] == true && answer["value"] == button;
  }
  bool Touched(const std::string& button) { return Run("click " + button) == button; }
  void Wait(double seconds) { Run("wait " + std::to_string(seconds)); }
};

TEST_F(ShippedGameplayTest, AUsedComboStaysUntouchableUntilItsOwnCoolDownEnds) {
  ASSERT_TRUE(Touched(kCombo1));  // t = 0: the first combo, its cool-down until 20 s
  EXPECT_FALSE(Touchable(kCombo2)) << "a combo locks the other combo";
  Wait(5);  // its hold ended at 4.8 s
  EXPECT_EQ(Run("get Fighter0 tag"), "Player");
  EXPECT_FALSE(Touchable(kCombo1)) << "still cooling down";
  EXPECT_EQ(Run("get " + std::string(kCombo1) + "/Fill activeSelf"), true);
  ASSERT_TRUE(Touched(kCombo2));  // t = 5: the second combo, its cool-down until 25 s
  Wait(5);  // t = 10, past the second hold: the first combo still cools down
  EXPECT_FALSE(Touchable(kCombo1));
  EXPECT_FALSE(Touchable(kCombo2));
  Wait(10.1);  // t = 20.1
  EXPECT_EQ(Run("get " + std::string(kCombo1) + "/Fill activeSelf"), false);
  EXPECT_TRUE(Touchable(kCombo1));  // touched: the first combo again
  EXPECT_FALSE(Touchable(kCombo2));
}

TEST_F(ShippedGameplayTest, ADeadEnemyLosesItsBodyColliderAndGoesAway) {
  const std::string enemy = "Level1/Enemy0";
  EXPECT_EQ(Run("get " + enemy + " CapsuleCollider.enabled"), true);
  Run("call " + enemy + " Damage 1000");
  Run("frames 1");
  EXPECT_EQ(Run("get " + enemy + " tag"), "Untagged");
  EXPECT_EQ(Run("get " + enemy + " CapsuleCollider.enabled"), false) << "the fighter would still bump into it";
  EXPECT_EQ(Run("get " + enemy + " EnemyAI.enabled"), false);
  EXPECT_EQ(Run("get " + enemy + " NavMeshAgent.enabled"), false);
  EXPECT_EQ(Run("get " + enemy + " Animator.applyRootMotion"), true);
  EXPECT_EQ(Run("get " + enemy + "/Fist SphereCollider.enabled"), true) << "only the body's own collider goes";
  Wait(5.6);
  EXPECT_EQ(Try("active " + enemy)["ok"], false) << "destroyed 5.5 s after its death";
}

}  // namespace
