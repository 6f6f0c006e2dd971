// The Firebase layer's dependency check and FirebaseManager: the check completes on another
// thread, collection is switched on whatever it reports, and a failed check is logged.
#include "analytics/firebase_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "sdk/firebase/firebase.h"

namespace {

class FirebaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::TakeNew();
    firebase::analytics::SetAnalyticsCollectionEnabled(false);
  }
  void TearDown() override {
    firebase::SetDependencyCheckResult(firebase::DependencyStatus::Available);
    firebase::analytics::SetAnalyticsCollectionEnabled(false);
    qf::Log::SetEcho(true);
  }
};

TEST_F(FirebaseTest, TheCheckCompletesOnAnotherThreadWithItsResult) {
  std::thread::id completedOn;
  std::optional<firebase::DependencyStatus> reported;
  auto done = firebase::CheckAndFixDependenciesAsync([&](firebase::DependencyStatus status) {
    completedOn = std::this_thread::get_id();
    reported = status;
  });
  done.wait();  // the continuation has returned once the future is ready

  EXPECT_NE(completedOn, std::thread::id());
  EXPECT_NE(completedOn, std::this_thread::get_id());
  EXPECT_EQ(reported, firebase::DependencyStatus::Available);
}

TEST_F(FirebaseTest, StartSwitchesCollectionOnAndLogsOnlyAFailedCheck) {
  struct Case {
    firebase::DependencyStatus result;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {firebase::DependencyStatus::Available, {}},
      {firebase::DependencyStatus::UnavailableMissing, {"Could not resolve all Firebase dependencies: UnavailableMissing"}},
      {firebase::DependencyStatus::UnavailableOther, {"Could not resolve all Firebase dependencies: UnavailableOther"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(firebase::DependencyStatusName(c.result));
    firebase::SetDependencyCheckResult(c.result);
    firebase::analytics::SetAnalyticsCollectionEnabled(false);
    {
      qf::World world;
      world.CreateObject("Firebase")->AddComponent<FirebaseManager>();
      world.Frame(1.0 / 60);
    }  // the component waits for its check when the world ends it

    EXPECT_TRUE(firebase::analytics::AnalyticsCollectionEnabled());
    std::vector<std::string> errors;
    for (auto& line : qf::Log::TakeNew())
      if (line.level == qf::LogLevel::Error) errors.push_back(line.text);
    EXPECT_EQ(errors, c.errors);
  }
}

}  // namespace
