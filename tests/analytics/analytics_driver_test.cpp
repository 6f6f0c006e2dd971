// The driver's `events` command in the real program: the events since the previous call.
#include "app/driver.h"

#include <gtest/gtest.h>

#include <memory>

#include "analytics/analytics_manager.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;

// Boots a whole program in a temporary data folder, sends events both directly and through the
// driver's call command, and compares the JSON answers. The first events call empties the backlog,
// so the later answer holds just the three events sent here, in order, and the last one is empty.
TEST(AnalyticsDriverTest, EventsAnswersWhatWasSentSinceTheLastCall) {
  qf::Log::SetEcho(false);
  std::string previousData = qf::Application::persistentDataPath(), previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  {
    qf::Options options = qf::test::DrivenRunOptions(data.path());
    qf::Program program(options);
    ASSERT_TRUE(program.Start());
    qf::Driver driver(program);
    driver.Execute("events");  // whatever the boot scene sent

    AnalyticsManager::Instance()->LevelStatus(AnalyticsManager::levelState::LEVEL_STARTED, 3);
    EXPECT_EQ(driver.Execute("call @AnalyticsManager rateus")["ok"], true);
    EXPECT_EQ(driver.Execute("call @AnalyticsManager InternetConnection false")["ok"], true);

    EXPECT_EQ(driver.Execute("events"), json::parse(R"({"ok":true,"value":[
      {"name":"Levels","params":{"LEVEL_STARTED":3}},
      {"name":"RATEUS","params":{}},
      {"name":"isInternet","params":{"connected":false}}]})"));
    EXPECT_EQ(driver.Execute("events"), json::parse(R"({"ok":true,"value":[]})"));
  }
  // The block above has ended, so driver and program are destroyed before the process-wide paths
  // change back, while the temporary folder still exists.
  qf::Application::SetPersistentDataPath(previousData);
  qf::Assets::SetRoot(previousRoot);
  qf::Log::SetEcho(true);
}

}  // namespace
