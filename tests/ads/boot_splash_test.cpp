// The shipped boot scene's splash: on screen from the first frame, its bar following the boot
// as the configuration is read and applied, until the menu takes over.
#include <gtest/gtest.h>

#include "ads/ad_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "support/scene_session.h"

namespace qf::test {
namespace {

class BootSplashTest : public SceneSession {
 protected:
  float Bar() {
    GameObject* bar = GameObject::Find("Splash/ProgressBar");
    EXPECT_NE(bar, nullptr);
    return bar ? bar->GetComponent<ui::Slider>()->value : -1;
  }
};

TEST_F(BootSplashTest, TheBarFollowsTheBootFromTheFirstFrameToTheMenu) {
  Open("Boot");
  ASSERT_TRUE(Active("Splash/Title"));
  auto* loader = FindObjectOfType<AdloadPlistJsonData>();
  ASSERT_NE(loader, nullptr);
  float first = Bar();
  EXPECT_GT(first, 0);
  EXPECT_FLOAT_EQ(first, loader->progress());
  Run("wait 0.6");  // the configuration is applied half a second after it was read
  EXPECT_GT(Bar(), first);
  Run("wait 3");
  EXPECT_EQ(Run("scene"), "MainMenu");
}

}  // namespace
}  // namespace qf::test
