// Where the dispatcher's decision records are kept: the log at debug level (never on stderr by
// default), the capture, and decisions.jsonl, which moves aside at its size limit.
#include "ads/ad_decision.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/log.h"
#include "support/test_support.h"

namespace {

AdDecision Record(int n) {
  AdDecision decision;
  decision.time = n * 0.25;  // whole milliseconds, as the file keeps them
  decision.placement = "OnGameOver";
  decision.rule = "counter";
  decision.counter = n;
  decision.count = 3;
  decision.tried = {{6, "unity-video", "loading", "not shown"}};
  return decision;
}

std::size_t LinesIn(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

TEST(AdDecisionsTest, EachRecordIsLoggedCapturedAndAppendedAndTheFileMovesAsideWhenFull) {
  qf::test::TempDataFolder data;
  qf::Log::SetEcho(false);
  qf::Log::Clear();
  AdDecisions::Clear();
  const AdDecision first = Record(1);
  AdDecisions::Keep(first);
  const std::vector<qf::LogLine> lines = qf::Log::Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, qf::LogLevel::Debug);
  EXPECT_EQ(lines[0].text, "ad decision " + first.ToJson().dump());
  EXPECT_EQ(AdDecision::FromJson(first.ToJson()), first);
  EXPECT_EQ(AdDecisions::TakeNew(), std::vector<AdDecision>{first});
  EXPECT_TRUE(AdDecisions::TakeNew().empty());

  const std::filesystem::path file = data.path() / AdDecisions::kFileName;
  const std::size_t perLine = first.ToJson().dump().size() + 1;
  const std::size_t toFill = AdDecisions::kFileLimit / perLine + 1;
  for (std::size_t n = 2; n <= toFill + 10; ++n) AdDecisions::Keep(Record(int(n)));
  const std::filesystem::path moved = std::filesystem::path(file).concat(".1");
  ASSERT_TRUE(std::filesystem::exists(moved));
  EXPECT_LE(std::filesystem::file_size(file), AdDecisions::kFileLimit);
  EXPECT_EQ(LinesIn(moved) + LinesIn(file), toFill + 10);  // nothing lost at the move
  EXPECT_EQ(AdDecisions::Recent().size(), AdDecisions::kKept);
  EXPECT_EQ(AdDecisions::Recent().back().counter, int(toFill + 10));
  AdDecisions::Clear();
}

}  // namespace
