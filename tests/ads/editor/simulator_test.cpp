// simulate: the real dispatcher and adapters on the sandbox SDKs over a script, each request
// answered with the dispatcher's decision record: the rule, each code tried and what showed.
#include "tools/ads_editor/simulator.h"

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

// Patches the shipped document, reads it, parses the script and runs it, then compares the printed
// answers with the expected parts one by one. Because the unpatched settings come from the shipped
// document, editing that document can change what these cases expect.
TEST_P(SimulatorTest, AnswersEveryRequestWithWhatShowedOrWhyNothingDid) {
  const Case& c = GetParam();
  nlohmann::json document = nlohmann::json::parse(qf::test::ReadFile(qf::test::ProjectFolder::ShippedDocumentPath()));
  // A merge patch replaces or adds the keys it names and leaves the others alone, so an empty
  // object means the document as shipped. A null value would remove its key.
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
  // Picks the answers out of the output and drops the lines that report a wait. The colon matters:
  // the more-games answer ends in "asked for an OnGameOver ad", which has no colon after the name,
  // so that line counts once and not twice. A placement absent from this list is not collected, so
  // a case that requests another one has to add it here first.
  for (std::string line; std::getline(lines, line);)
    for (const char* placement :
         {"OnGameOver:", "OnMainMenu:", "OnPause:", "OnBecomeActive:", "OnRewarded:", "OnMoreGames:"})
      if (line.find(placement) != std::string::npos && line.find("waited") == std::string::npos)
        answers.push_back(line);
  // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(answers.size(), c.requests.size()) << out.str();
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_THAT(answers[i], HasSubstr(c.requests[i])) << out.str();
}

// In the delay case the first OnPause comes 4 s after the resume, so 10 - 4 = 6.0 s are left;
// after 6.5 s more the clock reads 10.5 and the list is walked. The counter then says 1 of 1, so
// the request that was held back was not counted. In the last case two requests give four answers,
// because each more-games request is followed by the game over it stands for: with a count of 2
// the first stops at 1 of 2 and the second reaches 2 of 2 and walks the list.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SimulatorTest,
    ::testing::Values(
        Case{"every third game over walks the list",
             {{"gameovercount", "3"}},
             "fill unity-video\nwait 1\nrequest OnGameOver\nrequest OnGameOver\nrequest OnGameOver\n",
             {"counter 1 of 3: not a multiple of 3, so the list is not walked", "counter 2 of 3: not a multiple",
              "counter 3 of 3; tried 6 unity-video (loaded): shown; shown: unityads video video"}},
        Case{"a count of 0 turns the placement off", {{"mainmenucount", "0"}}, "request OnMainMenu", {"count is 0"}},
        Case{"the delay after a return holds back all but the undelayed placements",
             nlohmann::json::object(),
             "pause\nresume\nwait 4\nrequest OnPause\nrequest OnBecomeActive\nwait 6.5\nrequest OnPause\n",
             {"t=4.0s  OnPause: held back by the delay: 6.0 s left of 10.0 s", "tried 0: reported OFF",
              "t=10.5s  OnPause: counter 1 of 1; tried 1 admob-static (failed): not shown, 2 audience-interstitial "
              "(failed): not shown, 3: does nothing, 21: reported NO-ADS-False; nothing shown"}},
        Case{"adsSwitch 0 does nothing at all",
             {{"adsSwitch", "0"}},
             "fill unity-rewarded\nwait 1\nrequest OnRewarded\nrequest OnGameOver\n",
             {"adsSwitch is 0", "adsSwitch is 0"}},
        Case{"the walk falls back down the list to the first ad that fills",
             nlohmann::json::object(),
             "fill admob-static\nwait 1\nrequest OnGameOver\n",
             {"5 admob-video (failed): not shown, 1 admob-static (loaded): shown; shown: admob interstitial "
              "ca-app-pub-3940256099942544/1033173712"}},
        Case{"adAfterPlay keeps the menus free of ads until the first game over",
             {{"adAfterPlay", "1"}},
             "request OnMainMenu\nrequest OnGameOver\nrequest OnMainMenu\n",
             {"held back: adAfterPlay is 1", "OnGameOver: counter 1 of 1; tried 6", "OnMainMenu: counter 1 of 1; tried 1"}},
        Case{"no rewarded video on any network",
             nlohmann::json::object(),
             "request OnRewarded",
             {"no network has a rewarded video ready; the player is told no video is available"}},
        Case{"a rewarded video ready only where the list does not look runs into code 20",
             nlohmann::json::object(),
             "fill audience-rewarded\nwait 1\nrequest OnRewarded\n",
             {"20: no rewarded video; nothing shown; the player is told no video is available"}},
        Case{"a Unity Ads rewarded video shows on code 9",
             nlohmann::json::object(),
             "fill 9\nwait 1\nrequest OnRewarded\n",
             {"tried 9 unity-rewarded (loaded): shown; shown: unityads rewarded rewardedVideo"}},
        Case{"a bad part abandons the rest of the list",
             {{"onGameover", "6+x+5"}},
             "fill admob-video\nwait 1\nrequest OnGameOver\n",
             {"tried 6 unity-video (loading): not shown; nothing shown; part 2 (\"x\") is not an ad code: the rest "
              "of the list is abandoned"}},
        Case{"code 26 ends the walk though no house video ad is ready",
             {{"onGameover", "26+6"}},
             "fill unity-video\nwait 1\nrequest OnGameOver\n",
             {"tried 26 house-video (not loaded): not shown; ends the list; nothing shown"}},
        Case{"more-games choice 3 is a game over, told after the more-games request",
             {{"onMoreGames", "3"}, {"gameovercount", "2"}},
             "request OnMoreGames\nrequest OnMoreGames\n",
             {"OnMoreGames: more-games choice 3; shown: asked for an OnGameOver ad", "OnGameOver: counter 1 of 2",
              "OnMoreGames: more-games choice 3", "OnGameOver: counter 2 of 2; tried 6"}}));

// The sum is 5 + 12 + 3 × 0.1 = 17.3, compared exactly. 0.1 has no exact binary form, so a clock
// that merely added doubles could end a last digit away from 17.3 and fail here.
TEST(SimulatorClockTest, WaitsAddUpExactly) {
  qf::Log::SetEcho(false);
  qf::test::TempDataFolder data;
  std::string error;
  auto steps = ParseSimulationScript("wait 5\nwait 12\nwait 0.1\nwait 0.1\nwait 0.1\nrequest OnGameOver\n", error);
  ASSERT_TRUE(steps) << error;
  std::ostringstream out;
  RunSimulation(Ads{}, *steps, out, SimulationOutput::Records);
  EXPECT_EQ(nlohmann::json::parse(out.str())["time"], 17.3);
}

// The first wait lets the video load and the other two run while it is on screen. Half a second
// in, there must be no reward yet; by 1.5 s the video has closed and the reward is reported on
// that wait's line.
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
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the tool opens it. A named stream would still be open during the run.
  std::ofstream(dir.file("doc.json")) << R"({"adsSwitch": "on"})";
  std::ofstream(dir.file("script.txt")) << "request OnGameOver\n";
  auto run = qf::test::RunTool({"simulate", dir.file("doc.json"), dir.file("script.txt")});
  // Status 1 says the input was at fault; 2 is kept for a wrong command line. Nothing on standard
  // output shows that the script was not started.
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("adsSwitch \"on\""));
  EXPECT_EQ(run.out, "");
}

}  // namespace
