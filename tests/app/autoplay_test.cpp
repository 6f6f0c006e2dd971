// The autoplay bot plays the real game: boot, menus by clicks, a level fought to its end.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/options.h"
#include "app/program.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "state/constants.h"
#include "state/pref_keys.h"
#include "support/test_support.h"

namespace {

std::optional<qf::Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "quorbek");
  return qf::ParseOptions(int(args.size()), const_cast<char**>(args.data()), error);
}

TEST(AutoplayOptions, LevelsBelongToAutoplayWhichRunsHeadlessUnlessInAWindow) {
  std::string error;
  auto plain = Parse({"--autoplay"}, error);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->autoplay && plain->headless);
  EXPECT_EQ(plain->autoplayLevels, 3);
  auto demo = Parse({"--autoplay", "--window", "--levels", "12"}, error);
  ASSERT_TRUE(demo);
  EXPECT_FALSE(demo->headless);
  EXPECT_EQ(demo->autoplayLevels, 12);

  struct Refused {
    std::vector<const char*> args;
    const char* says;
  };
  const Refused refused[] = {
      {{"--levels", "2"}, "needs it"},
      {{"--autoplay", "--levels", "0"}, "from 1 to 1000"},
      {{"--autoplay", "--driver"}, "does not take --driver"},
      {{"--autoplay", "--script", "x.qfs"}, "does not take --driver"},
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(Parse(r.args, error)) << r.args[0];
    EXPECT_NE(error.find(r.says), std::string::npos) << error;
  }
}

class AutoplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    Constants::ResetForLaunch();
    qf::Options options;
    options.autoplay = true;
    options.headless = true;
    options.assets = qf::test::TestAssets();
    options.dataDir = (data.path() / "data").string();
    options.freshData = true;
    options.localConfig = true;
    program = std::make_unique<qf::Program>(options);
    ASSERT_TRUE(program->Start());
  }
  void TearDown() override {
    program.reset();
    qf::Assets::SetRoot(previousRoot);
    qf::Log::SetEcho(true);
  }

  std::string previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  std::unique_ptr<qf::Program> program;
};

// From a first launch the bot goes through the menus to level 1, where a new player starts, wins
// it (an open level below the highest pays the replay amount), then takes the completion panel's
// next button to level 2, the highest open one: its first completion pays by health, stores the
// stars and opens level 3. The first-start coins are kept all the way.
TEST_F(AutoplayTest, PlaysFromTheBootThroughTheMenusAndWinsTheFirstLevels) {
  int highestOpen = PrefKeys::kFirstLevelManager;
  std::ostringstream transcript;
  qf::Autoplay bot(*program, 2, transcript);
  EXPECT_EQ(bot.Run(), 0);

  ASSERT_EQ(bot.results().size(), 2u) << transcript.str();
  const auto& first = bot.results()[0];
  const auto& second = bot.results()[1];
  EXPECT_EQ(first.outcome, "completed") << transcript.str();
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.coinsEarned, 25);
  EXPECT_EQ(second.outcome, "completed") << transcript.str();
  EXPECT_EQ(second.level, highestOpen + 1);
  EXPECT_GE(second.kills, 3);
  EXPECT_GE(second.stars, 1);
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalStars(highestOpen)), second.stars);
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::LevelManager), highestOpen + 1);
  EXPECT_TRUE(second.coinsEarned == 150 || second.coinsEarned == 100 || second.coinsEarned == 60)
      << second.coinsEarned;
  // Earnings are counted net of refills from each level's start, so the balance is the first-start
  // coins plus them.
  EXPECT_EQ(qf::Prefs::GetInt(PrefKeys::TotalCoins),
            PrefKeys::kFirstTotalCoins + first.coinsEarned + second.coinsEarned);
  EXPECT_NE(transcript.str().find("level 1: completed, kills"), std::string::npos) << transcript.str();
  EXPECT_EQ(transcript.str().find("autoplay: random seed " + std::to_string(program->seed())), 0u);
}

}  // namespace
