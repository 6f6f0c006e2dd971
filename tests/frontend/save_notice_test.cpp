// The shipped menu on a data folder that cannot be written: the stored progress shows, the
// notice tells the player it cannot be saved, and once the folder is writable again the
// progress of the session is saved and the notice goes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "app/program.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "state/constants.h"
#include "support/test_support.h"

namespace qf::test {
namespace {

constexpr const char* kNotice = "Canvas/MainMenuPanel/Content/SaveNotice";
constexpr const char* kCoins = "get Canvas/MainMenuPanel/Content/CoinsCard/TotalCoins Text.text";

TEST(SaveNoticeTest, ReadOnlyDataFolderShowsTheProgressAndTheNoticeUntilItCanSave) {
  bool inside = false;
  RunInMountNamespace(inside);
  if (!inside) return;
  Log::SetEcho(false);
  Constants::ResetForLaunch();
  const std::string previousRoot = Assets::Root();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::filesystem::create_directories(data);
  {
    PrefStore progress((data / "prefs.db").string());
    progress.SetInt("TotalCoins", 777);
    progress.SetString("PlayerName", "Ana");
  }
  ASSERT_TRUE(MountReadOnly(data));
  Options options = DrivenRunOptions(dir.path());
  options.freshData = false;
  options.scene = "MainMenu";
  {
    Program program(options);
    ASSERT_TRUE(program.Start());
    Driver driver(program);
    auto value = [&](const std::string& line) { return driver.Execute(line).value("value", nlohmann::json()); };
    value("frames 2");
    EXPECT_EQ(value(kCoins), "777");
    EXPECT_EQ(value("get Canvas/MainMenuPanel/Content/PlayerCard/PlayerName Text.text"), "Ana");
    EXPECT_EQ(value(std::string("active ") + kNotice), true);
    value("prefs set TotalCoins 900");
    value("frames 2");

    ASSERT_TRUE(MountReadOnly(data, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // retries come at most once a second
    value("frames 2");
    EXPECT_EQ(value(std::string("active ") + kNotice), false);
  }
  EXPECT_EQ(PrefStore((data / "prefs.db").string()).GetInt("TotalCoins"), 900);
  Assets::SetRoot(previousRoot);
  Constants::ResetForLaunch();
}

}  // namespace
}  // namespace qf::test
