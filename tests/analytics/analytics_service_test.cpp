// The engine's analytics service: the JSON line each event leaves in analytics.jsonl, the
// capture that tests and the driver read, and what happens when the file cannot be written.
#include "engine/platform/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analytics/analytics_fixture.h"

namespace {

using nlohmann::json;
using qf::Analytics::Param;
using qf::test::Compact;
namespace Analytics = qf::Analytics;

class AnalyticsServiceTest : public qf::test::AnalyticsFixture {
 protected:
  // Reads the current file only, not the rotated one. A missing file gives an empty list, while a
  // malformed line makes json::parse throw and fails the test.
  std::vector<json> FileLines() {
    std::vector<json> lines;
    std::ifstream in(data_.file("analytics.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
};

TEST_F(AnalyticsServiceTest, EachEventIsOneTypedJsonLineAppendedToTheFile) {
  // The temporary stream closes at the end of this statement, so the old line is on disk before
  // the service opens the file. A service that truncated on its first write would lose it.
  std::ofstream(data_.file("analytics.jsonl")) << R"({"name":"earlier launch","params":[],"time":1})" << "\n";

  // The C++ type of the value picks the type name in the file, hence the explicit casts: int32_t
  // gives "int" and int64_t gives "long". 1 << 40 is 1099511627776, too wide for 32 bits, so a
  // narrowed value would show.
  Analytics::CustomEvent("Typed", {{"text", std::string("a \"quoted\" word")},
                                   {"whole", int32_t(-3)},
                                   {"wide", int64_t(1) << 40},
                                   {"real", 2.5},
                                   {"flag", true}});
  Analytics::CustomEvent("Bare");

  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 3u) << "an earlier launch's line stays; each event adds one";
  EXPECT_EQ(lines[0]["name"], "earlier launch");
  EXPECT_EQ(lines[1]["name"], "Typed");
  EXPECT_EQ(lines[1]["params"], json::parse(R"([
    {"name":"text","type":"string","value":"a \"quoted\" word"},
    {"name":"whole","type":"int","value":-3},
    {"name":"wide","type":"long","value":1099511627776},
    {"name":"real","type":"double","value":2.5},
    {"name":"flag","type":"bool","value":true}])"));
  EXPECT_TRUE(lines[1]["time"].is_number());
  EXPECT_EQ(lines[2]["name"], "Bare");
  EXPECT_EQ(lines[2]["params"], json::array());
}

TEST_F(AnalyticsServiceTest, TheFileIsCappedWithOneRotation) {
  const std::string file = data_.file("analytics.jsonl");
  // Well past two rotations' worth of levels.
  const int events = int(Analytics::kFileLimit * 5 / 2 / 100);
  // The number n runs from 0 without gaps, so the last number in a file tells which events that
  // file and the ones before it must hold.
  for (int n = 0; n < events; ++n) Analytics::CustomEvent("Levels", {{"LEVEL_STARTED", int32_t(n)}});
  // Returns the number in the last line and sets lines to the line count. A missing or empty file
  // gives -1 and 0.
  auto lastNumber = [](const std::string& path, size_t& lines) {
    std::ifstream in(path);
    int32_t number = -1;
    lines = 0;
    for (std::string line; std::getline(in, line); ++lines) number = json::parse(line)["params"][0]["value"];
    return number;
  };
  size_t current = 0, previous = 0;
  EXPECT_EQ(lastNumber(file, current), events - 1);
  // The rotated file must end just before the current one begins. With 250 events and 50 lines in
  // the current file, that file holds 200 to 249, so the rotated one must end at 199, which is 250
  // - 1 - 50.
  const int32_t rotatedUpTo = lastNumber(file + ".1", previous);
  EXPECT_EQ(rotatedUpTo, events - 1 - int32_t(current)) << "no line lost at the rotation";
  EXPECT_LE(std::filesystem::file_size(file), Analytics::kFileLimit);
  EXPECT_LE(std::filesystem::file_size(file + ".1"), Analytics::kFileLimit);
  // The lower bound shows that rotation waits until the file is nearly full; rotating early would
  // keep less history than the cap allows.
  EXPECT_GT(std::filesystem::file_size(file + ".1"), Analytics::kFileLimit * 9 / 10);
  // A later rotation replaces the ".1" file instead of shifting it to ".2", so disk use stays
  // within two files.
  EXPECT_FALSE(std::filesystem::exists(file + ".2"));
}

TEST_F(AnalyticsServiceTest, TakeNewGivesWhatCameSinceTheLastCallAndAllKeepsEverything) {
  Analytics::CustomEvent("first", {{"n", int32_t(1)}});
  Analytics::CustomEvent("second");
  // Compact drops the time, which differs from run to run, and leaves the name with its name, type
  // and value triples.
  EXPECT_EQ(Compact(Analytics::TakeNew()), json::parse(R"([["first",[["n","int",1]]],["second",[]]])"));
  EXPECT_EQ(Compact(Analytics::TakeNew()), json::array());

  Analytics::CustomEvent("third");
  EXPECT_EQ(Compact(Analytics::TakeNew()), json::parse(R"([["third",[]]])"));
  auto all = Analytics::All();
  // Counted from the end, so events captured before this test would not disturb the check. The
  // size is asserted first because size() - 3 would wrap round on a shorter list.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[all.size() - 3].name, "first");
  EXPECT_EQ(all.back().name, "third");
}

TEST_F(AnalyticsServiceTest, TheCaptureIsBoundedAndKeepsTheNewest) {
  for (size_t i = 0; i < Analytics::kCaptureLimit + 10; ++i) Analytics::CustomEvent("e", {{"i", int64_t(i)}});

  auto all = Analytics::All();
  // An upper bound rather than an exact size: the service may drop several old events at once as
  // long as the newest stay.
  EXPECT_LE(all.size(), Analytics::kCaptureLimit);
  ASSERT_FALSE(all.empty());
  // The loop counts from 0 to kCaptureLimit + 9, so that is the newest event's value.
  EXPECT_EQ(all.back().params, (std::vector<Param>{{"i", int64_t(Analytics::kCaptureLimit + 9)}}));
  auto fresh = Analytics::TakeNew();
  // Nothing was taken during the loop, yet events already dropped from the capture cannot come
  // back as new ones.
  EXPECT_LE(fresh.size(), all.size());
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh.back().params, all.back().params);
  EXPECT_EQ(FileLines().size(), Analytics::kCaptureLimit + 10) << "the file keeps every event";
}

TEST_F(AnalyticsServiceTest, AnUnwritableFileCostsOneWarningAndNoCapturedEvent) {
  // A plain file where the data folder should be: nothing can be created inside it.
  std::string blocked = data_.file("blocked");
  std::ofstream(blocked) << "not a folder";
  qf::Application::SetPersistentDataPath(blocked);

  Analytics::CustomEvent("one");
  Analytics::CustomEvent("two");

  std::vector<std::string> warnings;
  // Taking the log also empties it, so the count further down starts from zero.
  for (auto& line : qf::Log::TakeNew())
    if (line.level == qf::LogLevel::Warning) warnings.push_back(line.text);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("analytics.jsonl"), std::string::npos) << warnings[0];
  EXPECT_EQ(Compact(Analytics::TakeNew()), json::parse(R"([["one",[]],["two",[]]])"));

  // Once the folder can be written again, a later failure is reported afresh.
  qf::Application::SetPersistentDataPath(data_.path().string());
  // This successful write in between is what arms the warning again; without it "four" would be
  // one more failure in the same run of failures.
  Analytics::CustomEvent("three");
  qf::Application::SetPersistentDataPath(blocked);
  Analytics::CustomEvent("four");
  int more = 0;
  for (auto& line : qf::Log::TakeNew()) more += line.level == qf::LogLevel::Warning;
  EXPECT_EQ(more, 1);
}

}  // namespace
