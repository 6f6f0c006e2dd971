// One script both ways: driven through the real game (boot, menu, the dispatcher's persistent
// object) and through quorbek-ads simulate. The dispatcher's decision records must agree field by
// field, time included, so what simulate says is what the game will do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fstream>

#include <nlohmann/json.hpp>

#include "adconfig/ad_constants.h"
#include "ads/ad_decision.h"
#include "ads/ad_network_state.h"
#include "ads/editor/project_fixture.h"
#include "tools/ads_editor/simulator.h"
#include "ads/driven_game.h"

namespace {

using nlohmann::json;

// A line of the script in simulate's words and in the driver's.
struct Step {
  std::string simulate;
  std::vector<std::string> driven;
};

std::vector<std::string> Request(const char* placement) {
  return {std::string("set AdConstants.currentState ") + placement, "call @AdController ChangeState", "decisions"};
}

// A wait of whole frames whose AdMob events have been raised before the last frame, as
// simulate waits.
std::vector<std::string> Wait(int frames) {
  return {"frames " + std::to_string(frames - 1), "sdk flush", "frames 1"};
}

std::vector<Step> Script(const json& document) {
  const std::string admobStatic = document["admobStatic"], unityRewarded = "rewardedVideo";
  return {
      {"wait 4", Wait(240)},
      {"request OnGameOver", Request("OnGameOver")},
      {"fill admob-static", {"sdk fill " + admobStatic}},
      {"request OnGameOver", Request("OnGameOver")},  // asks AdMob to load again
      {"wait 1", Wait(60)},
      {"request OnGameOver", Request("OnGameOver")},
      {"wait 1.5", Wait(90)},
      {"pause", {"app pause"}},
      {"resume", {"app resume"}},
      {"wait 4", Wait(240)},
      {"request OnPause", Request("OnPause")},
      {"request OnRewarded", Request("OnRewarded")},
      {"fill unity-rewarded", {"sdk fill " + unityRewarded}},
      {"wait 1", Wait(60)},
      {"request OnRewarded", Request("OnRewarded")},
      {"request OnMoreGames", Request("OnMoreGames")},
  };
}

TEST(DecisionRecordsTest, ADrivenGameAndSimulateKeepTheSameRecords) {
  qf::test::TempDir dir;
  const json document = qf::test::CopyHermeticAssets(dir, {{"onMoreGames", "3"}});

  const std::vector<Step> steps = Script(document);
  std::string live, offline;
  // Every ad starts with no fill, as in simulate; the units are the document's.
  ApplyToAdConstants(ReadAds(document.dump()).record);
  for (const NetworkAd& ad : NetworkAds()) live += "sdk nofill " + *ad.unit + "\n";
  AdConstants::ResetForLaunch();
  for (const Step& step : steps) {
    offline += step.simulate + "\n";
    for (const std::string& line : step.driven) live += line + "\n";
  }

  std::vector<json> drivenRecords;
  const std::string output = qf::test::RunDrivenGame(dir, live);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find(": decisions -> "); at != std::string::npos) {
      const json answer = json::parse(line.substr(at + 15));
      for (const json& record : answer["value"]) drivenRecords.push_back(record);
    }

  qf::Log::SetEcho(false);
  qf::test::TempDataFolder data;
  std::string error;
  auto parsed = ParseSimulationScript(offline, error);
  ASSERT_TRUE(parsed) << error;
  std::ostringstream simulated;
  RunSimulation(ReadAds(document.dump()).record, *parsed, simulated, SimulationOutput::Records);
  std::vector<json> simulatedRecords;
  std::istringstream simulatedLines(simulated.str());
  for (std::string line; std::getline(simulatedLines, line);) simulatedRecords.push_back(json::parse(line));

  ASSERT_EQ(drivenRecords.size(), 8u) << output;
  ASSERT_EQ(simulatedRecords.size(), drivenRecords.size()) << simulated.str();
  for (std::size_t i = 0; i < drivenRecords.size(); ++i)
    EXPECT_EQ(simulatedRecords[i], drivenRecords[i]) << "record " << i;
  // The script is one that says something: an ad shown after a reload, the delay, a rewarded video.
  EXPECT_EQ(drivenRecords[2]["shown"], "admob interstitial " + document["admobStatic"].get<std::string>());
  EXPECT_EQ(drivenRecords[3]["rule"], "delay");
  EXPECT_EQ(drivenRecords[3]["delayLeft"], 6.0);
  EXPECT_EQ(drivenRecords[5]["shown"], "unityads rewarded rewardedVideo");
  // The game kept the same records in its data folder.
  std::ifstream file(dir.file("data") + "/decisions.jsonl");
  std::size_t kept = 0;
  for (std::string line; std::getline(file, line); ++kept) {
    if (kept < drivenRecords.size()) EXPECT_EQ(json::parse(line), drivenRecords[kept]);
  }
  EXPECT_EQ(kept, drivenRecords.size());
}

}  // namespace
