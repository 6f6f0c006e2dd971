// The ad test scene's listener: counts rewards on its label and keeps one no-video dialog open.
#include <gtest/gtest.h>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/plugin_callbacks.h"
#include "tools/ad_test_bench/ad_test_bench.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "support/test_support.h"

namespace {

// Raises the controller's static notices against a listener built in a bare world and checks the
// label text and the number of tagged dialogs. The constructor resets the static ad state and
// wires listener to label. The destructor resets the controller again, because handlers held in
// statics would outlive the world.
class TestListenerTest : public ::testing::Test {
 protected:
  TestListenerTest() {
    qf::Log::SetEcho(false);
    qf::Assets::SetRoot(qf::test::TestAssets());
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    qf::GameObject* object = world.CreateObject("Listener");
    label = world.CreateObject("Label", object)->AddComponent<qf::ui::Text>();
    // The object stays inactive until the label is assigned and given stale text, so the listener
    // first wakes with its reward field set and the test can see the stale text replaced.
    object->SetActive(false);
    listener = object->AddComponent<PluginCallBackTest>();
    listener->reward = label;
    label->text = "stale";
    object->SetActive(true);
  }
  ~TestListenerTest() override { AdController::ResetForLaunch(); }

  size_t Dialogs() { return qf::GameObject::FindGameObjectsWithTag("NoAdsAlert").size(); }

  qf::World world;
  qf::ui::Text* label = nullptr;
  PluginCallBackTest* listener = nullptr;
};

TEST_F(TestListenerTest, RewardsCountOnTheLabelAndClearTheSeenFlag) {
  EXPECT_EQ(label->text, "") << "the label shows jsonStatus, which nothing sets";
  AdConstants::sawRewardedAd = true;
  AdController::gaveRewardMethod.Raise();
  EXPECT_EQ(label->text, "reward: 40");
  EXPECT_FALSE(AdConstants::sawRewardedAd);
  AdController::gaveRewardMethod.Raise();
  EXPECT_EQ(label->text, "reward: 60");
  listener->setEnabled(false);
  AdController::gaveRewardMethod.Raise();
  EXPECT_EQ(label->text, "reward: 60") << "a disabled listener hears nothing";
}

TEST_F(TestListenerTest, OneDialogAtATimeAndItsOkButtonClosesIt) {
  AdController::noRewardedVideoMethod.Raise();
  AdController::noRewardedVideoMethod.Raise();
  EXPECT_EQ(Dialogs(), 1u);
  auto* manager = qf::FindObjectOfType<NoVideoAlertDialogManager>();
  ASSERT_NE(manager, nullptr);
  manager->okButtonClicked();
  // A frame runs before counting, to let the closing take effect; the dialog must be gone before a
  // further notice can show that it reopens.
  world.Frame(1.0 / 60);
  EXPECT_EQ(Dialogs(), 0u);
  AdController::noRewardedVideoMethod.Raise();
  EXPECT_EQ(Dialogs(), 1u) << "once closed, the next notice opens it again";
}

}  // namespace
