// GenericSingletonClass through AnalyticsManager: found or created on first use, one persistent
// object, and a copy that a scene brings along destroys itself.
#include "analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics/analytics_fixture.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;

// Drives AnalyticsManager::Instance() through a world whose scenes are two small ones written for
// the test, one without a manager and one that brings its own. Load switches scenes and lets the
// world settle, then Managers lists the live managers, so a test can compare the static instance
// with what the world really holds. Whether Instance() or the scene with a manager comes first
// decides which object becomes the instance.
class SingletonTest : public qf::test::AnalyticsFixture {
 protected:
  // The override hides the fixture's own SetUp, so that one has to be called by hand.
  void SetUp() override {
    AnalyticsFixture::SetUp();
    assets_.SetBuildList({"Plain", "WithCopy"});
    assets_.WriteScene("Plain", json::parse(R"({"objects":[{"name":"Ground"}]})"));
    assets_.WriteScene("WithCopy", json::parse(R"({"objects":[{"name":"SceneAnalytics","components":[{"type":"AnalyticsManager"}]}]})"));
  }

  // Skips objects already marked destroyed, which may still be in the world's list.
  std::vector<AnalyticsManager*> Managers() {
    std::vector<AnalyticsManager*> found;
    for (auto& object : world_.objects())
      if (!object->destroyed())
        for (auto* m : object->GetComponents<AnalyticsManager>()) found.push_back(m);
    return found;
  }

  // The frames let the new scene's components run, so that a surplus manager has destroyed itself
  // before a test looks. A failed ASSERT leaves only this helper; the test itself goes on.
  void Load(const char* scene) {
    ASSERT_TRUE(world_.scenes.LoadNow(scene));
    world_.Frame(1.0 / 60);
    world_.Frame(1.0 / 60);
  }

  qf::test::AssetFolder assets_;
};

TEST_F(SingletonTest, FirstUseCreatesOnePersistentObjectNamedAfterTheType) {
  ASSERT_TRUE(Managers().empty());
  AnalyticsManager* first = AnalyticsManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name, "AnalyticsManager");
  EXPECT_TRUE(first->gameObject()->persistent());
  EXPECT_EQ(AnalyticsManager::instance.get(), first);

  world_.Frame(1.0 / 60);
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  EXPECT_EQ(Managers(), std::vector<AnalyticsManager*>{first});
}

TEST_F(SingletonTest, TheInstanceSurvivesSceneLoadsAndASceneCopyDestroysItself) {
  Load("Plain");
  AnalyticsManager* first = AnalyticsManager::Instance();

  // The first manager is persistent and already the instance, so the one arriving with this scene
  // has to give way.
  Load("WithCopy");
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  EXPECT_EQ(Managers(), std::vector<AnalyticsManager*>{first}) << "the scene's copy is gone";
  EXPECT_EQ(qf::GameObject::Find("SceneAnalytics"), nullptr);

  Load("Plain");
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  // The surviving manager still works after three loads, and one call leaves exactly one event.
  first->rateus();
  EXPECT_EQ(qf::test::Compact(qf::Analytics::TakeNew()), json::parse(R"([["RATEUS",[]]])"));
}

TEST_F(SingletonTest, AManagerThatASceneBringsFirstBecomesTheInstanceAndStays) {
  // No Instance() call comes before this load, so the scene's manager is the first one and must be
  // kept although the type did not create it.
  Load("WithCopy");
  AnalyticsManager* fromScene = AnalyticsManager::Instance();
  ASSERT_NE(fromScene, nullptr);
  EXPECT_EQ(fromScene->gameObject()->name, "SceneAnalytics") << "found, not created";
  EXPECT_EQ(Managers().size(), 1u);

  Load("Plain");
  EXPECT_EQ(AnalyticsManager::Instance(), fromScene);
  EXPECT_EQ(Managers(), std::vector<AnalyticsManager*>{fromScene});
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedOnNextUse) {
  // Instance() creates the manager here just to have one to destroy; the frame after it carries
  // the destruction out.
  qf::Destroy(AnalyticsManager::Instance()->gameObject());
  world_.Frame(1.0 / 60);
  ASSERT_TRUE(Managers().empty());
  // The static handle reads as empty once its object is gone, which is how the next call knows to
  // create a new one.
  EXPECT_FALSE(AnalyticsManager::instance);

  AnalyticsManager* again = AnalyticsManager::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Managers(), std::vector<AnalyticsManager*>{again});
  EXPECT_FALSE(again->gameObject()->destroyed());
}

}  // namespace
