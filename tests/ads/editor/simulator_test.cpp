// simulate: the real dispatcher and adapters on the sandbox SDKs over a script, each request
// answered with what was shown or why nothing was.
#include "ads/editor/simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/editor/project_fixture.h"

namespace {

using ::testing::HasSubstr;

struct Case {
  const char* what;
  nlohmann::json changes;  // merged into the shipped document
  const char* script;
  std::vector<const char*> requests;  // part of each request's answer, in order
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SimulatorTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { qf::Log::SetEcho(false); }
  qf::test::TempDataFolder data_;
};

TEST_P(SimulatorTest, AnswersEveryRequestWithWhatShowedOrWhyNothingDid) {
  const Case& c = GetParam();
  nlohmann::json document = nlohmann::json::parse(qf::test::ReadFile(qf::test::ProjectFolder::ShippedDocumentPath()));
  document.merge_patch(c.changes);
  auto reading = ReadAds(document.dump());
  ASSERT_TRUE(reading.ok());
  std::string error;
  auto steps = ParseSimulationScript(c.script, error);
  ASSERT_TRUE(steps) << error;

  std::ostringstream out;
  RunSimulation(reading.record, *steps, out);
  std::vector<std::string> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    for (const char* placement :
         {"OnGameOver:", "OnMainMenu:", "OnPause:", "OnBecomeActive:", "OnRewarded:", "OnMoreGames:"})
      if (line.find(placement) != std::string::npos) answers.push_back(line);
  ASSERT_EQ(answers.size(), c.requests.size()) << out.str();
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_THAT(answers[i], HasSubstr(c.requests[i])) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SimulatorTest,
    ::testing::Values(
        Case{"every third game over walks the list",
             {{"gameovercount", "3"}},
             "fill unity-video\nwait 1\nrequest OnGameOver\nrequest OnGameOver\nrequest OnGameOver\n",
             {"nothing: counted request 1, and only every 3rd", "counted request 2",
              "shown: code 6, unityads video \"video\""}},
        Case{"a count of 0 turns the placement off", {{"mainmenucount", "0"}}, "request OnMainMenu", {"count is 0"}},
        Case{"the delay after a return holds back all but the undelayed placements",
             nlohmann::json::object(),
             "pause\nresume\nwait 4\nrequest OnPause\nrequest OnBecomeActive\nwait 6.5\nrequest OnPause\n",
             {"held back, 4.0 s since the app came back, less than the 10.0 s delay", "tried 0 (reported \"OFF\")",
              "nothing shown: tried 1 (no ad ready), 2 (no ad ready), 3 (does nothing), 21 (reported "
              "\"NO-ADS-False\")"}},
        Case{"adsSwitch 0 does nothing at all",
             {{"adsSwitch", "0"}},
             "fill unity-rewarded\nwait 1\nrequest OnRewarded\nrequest OnGameOver\n",
             {"adsSwitch is 0", "adsSwitch is 0"}},
        Case{"the walk falls back down the list to the first ad that fills",
             nlohmann::json::object(),
             "fill admob-static\nwait 1\nrequest OnGameOver\n",
             {"shown: code 1, admob interstitial \"ca-app-pub-3940256099942544/1033173712\" (after 6 (no ad ready), 5 "
              "(no ad "
              "ready))"}},
        Case{"adAfterPlay keeps the menus free of ads until the first game over",
             {{"adAfterPlay", "1"}},
             "request OnMainMenu\nrequest OnGameOver\nrequest OnMainMenu\n",
             {"held back, adAfterPlay is 1", "nothing shown: tried 6", "nothing shown: tried 1"}},
        Case{"no rewarded video on any network",
             nlohmann::json::object(),
             "request OnRewarded",
             {"no network has a rewarded video ready; the player is told no video is available"}},
        Case{"a rewarded video ready only where the list does not look runs into code 20",
             nlohmann::json::object(),
             "fill audience-rewarded\nwait 1\nrequest OnRewarded\n",
             {"code 20 ends the rewarded request with no video; the player is told no video is available"}},
        Case{"a Unity Ads rewarded video shows on code 9",
             nlohmann::json::object(),
             "fill 9\nwait 1\nrequest OnRewarded\n",
             {"shown: code 9, unityads video \"rewardedVideo\""}},
        Case{"a bad part abandons the rest of the list",
             {{"onGameover", "6+x+5"}},
             "fill admob-video\nwait 1\nrequest OnGameOver\n",
             {"tried 6 (no ad ready); the rest of \"6+x+5\" is abandoned at part 2 (\"x\")"}},
        Case{"code 26 ends the walk though no house video ad is ready",
             {{"onGameover", "26+6"}},
             "fill unity-video\nwait 1\nrequest OnGameOver\n",
             {"nothing: code 26 ends the walk"}},
        Case{"more-games choice 3 is a game over",
             {{"onMoreGames", "3"}, {"gameovercount", "2"}},
             "request OnMoreGames\nrequest OnMoreGames\n",
             {"choice 3 asks for an OnGameOver ad: nothing: counted request 1",
              "choice 3 asks for an OnGameOver ad: nothing shown"}}));

TEST(SimulatorRewardTest, TheRewardComesWhenTheVideoHasBeenWatched) {
  qf::Log::SetEcho(false);
  qf::test::TempDataFolder data;
  std::string error;
  auto steps = ParseSimulationScript("fill unity-rewarded\nwait 1\nrequest OnRewarded\nwait 0.5\nwait 1\n", error);
  ASSERT_TRUE(steps) << error;
  std::ostringstream out;
  RunSimulation(Ads{}, *steps, out);
  std::vector<std::string> waits;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (line.find("waited") != std::string::npos) waits.push_back(line);
  ASSERT_EQ(waits.size(), 3u) << out.str();
  EXPECT_THAT(waits[1], ::testing::Not(HasSubstr("reward granted")));
  EXPECT_THAT(waits[2], HasSubstr("the ad on screen has closed; reward granted"));
}

TEST(SimulatorScriptTest, ABadLineIsNamedAndNothingRuns) {
  const std::pair<const char*, const char*> scripts[] = {
      {"request OnGameOver\njump\n", "line 2: unknown command \"jump\""},
      {"request OnNowhere", "line 1: \"OnNowhere\" is not a placement"},
      {"# fills\nwait -1", "line 2: \"-1\" is not a number of seconds"},
      {"fill 3", "line 1: \"3\" is not a network ad"},
      {"pause now", "line 1: \"pause\" takes no argument"},
      {"request", "line 1: \"request\" takes one argument"},
  };
  for (auto [script, message] : scripts) {
    std::string error;
    EXPECT_FALSE(ParseSimulationScript(script, error)) << script;
    EXPECT_THAT(error, HasSubstr(message));
  }
}

TEST(SimulatorScriptTest, TheToolRefusesADocumentThatCannotBeApplied) {
  qf::test::TempDir dir;
  std::ofstream(dir.file("doc.json")) << R"({"adsSwitch": "on"})";
  std::ofstream(dir.file("script.txt")) << "request OnGameOver\n";
  auto run = qf::test::RunTool({"simulate", dir.file("doc.json"), dir.file("script.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("adsSwitch \"on\""));
  EXPECT_EQ(run.out, "");
}

}  // namespace
