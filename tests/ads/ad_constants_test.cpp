/*
 * Tests how the ad settings held in the AdConstants statics get their values: at launch, from a
 * configuration document, and through the operations that use preferences and installed packages.
 * Most checks reach a field by its registered name and compare it as JSON, so one table can cover
 * fields of different types. Documents go through ReadAds and then ApplyToAdConstants, the same
 * two steps in each applying test. The statics are shared by the whole process, so the fixture
 * resets them before and after each test, along with the preference store and the package list.
 */
#include "adconfig/ad_constants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "adconfig/ad_vocabulary.h"
#include "adconfig/ads.h"
#include "engine/platform/application.h"
#include "engine/platform/installed_packages.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "state/pref_keys.h"
#include "support/test_support.h"

namespace {

using qf::Json;

// An unknown name throws with the full field name in the message, so a misspelt table entry fails
// its test instead of dereferencing null.
const qf::FieldInfo& Static(const std::string& field) {
  const qf::FieldInfo* info = qf::Registry::Get().FindStatic("AdConstants." + field);
  if (!info) throw std::runtime_error("AdConstants." + field + " is not registered");
  return *info;
}
// The fields are static and belong to no object, hence the null owner passed to address.
Json Get(const std::string& field) { return Static(field).ops->get(Static(field).address(nullptr)); }
// The value is converted by the field's own registered operations, so Set follows the registry's
// rules: a placement can be given by name or number, and one that matches no member throws
// qf::FieldError.
void Set(const std::string& field, const Json& value) {
  qf::detail::NoRefs none;
  Static(field).ops->set(Static(field).address(nullptr), value, none);
}

// Each test starts a fresh launch with its own preference store and data folder.
class AdConstantsTest : public ::testing::Test {
 protected:
  // The store lives in this test's own temporary folder, and the empty command line clears package
  // names left by an earlier test.
  void SetUp() override {
    qf::Prefs::Open(prefsPath());
    qf::InstalledPackages::SetFromCommandLine("");
    AdConstants::ResetForLaunch();
  }
  void TearDown() override {
    // The reset also drops dispatcherHideBanner. A test may have put a lambda there that refers to
    // its own local variables, which are gone by now.
    AdConstants::ResetForLaunch();
    qf::InstalledPackages::SetFromCommandLine("");
    // The store is closed here, while its folder still exists: dir_ is destroyed only after
    // TearDown has returned.
    qf::Prefs::Close();
  }
  std::string prefsPath() const { return dir_.file("prefs.db"); }
  void WritePackagesFile(const std::string& text) const {
    // Binary mode keeps "\r\n" exactly as the test gives it, and truncation replaces the earlier
    // list. The temporary stream closes at the end of the statement, so the text is on disk before
    // the next query.
    std::ofstream(dir_.file(qf::InstalledPackages::kFileName), std::ios::binary | std::ios::trunc) << text;
  }

  qf::test::TempDataFolder dir_;
};

// Every field, in declaration order, with its value at launch; null where only the form is
// fixed (checked with the other makers' ids).
const std::pair<const char*, Json> kLaunchValues[] = {
    {"isInternetConnected", false},
    {"admobAppID", ""},
    {"admobBanner", "ca-app-pub-3940256099942544/6300978111"},
    {"admobStatic", "ca-app-pub-3940256099942544/1033173712"},
    {"admobVideo", "ca-app-pub-3940256099942544/8691691433"},
    {"admobRewarded", "ca-app-pub-3940256099942544/5224354917"},
    {"admobNative", "ca-app-pub-3940256099942544/2247696110"},
    {"unityAppID", nullptr},
    {"unityVideoID", "video"},
    {"unityRewardedVideoID", "rewardedVideo"},
    {"unityBannerID", "bannerPlacement"},
    {"fbAppID", ""},
    {"fbBannerID", ""},
    {"fbInterstitial", ""},
    {"fbRewardedID", ""},
    {"applovinAppID", ""},
    {"ironSourceAppID", ""},
    {"currentState", "OnGameOver"},
    {"packageName", ""},
    {"adAfterPlay", 0},
    {"mainmenucount_local", 0},
    {"gameovercount_local", 0},
    {"pausemenucount_local", 0},
    {"onbecomeactivecount_local", 0},
    {"onplayingcount_local", 0},
    {"mainmenucount", 0},
    {"gameovercount", 0},
    {"pausemenucount", 0},
    {"onbecomeactivecount", 0},
    {"onplayingcount", 0},
    {"timeToDelayAds", 5.0},
    {"timeWhenLastAdShowed", 0},
    {"moreGamesPreferenceItem", 0},
    {"promotedGameLink", ""},
    {"developerAccountLink", ""},
    {"isfirstTime", true},
    {"userConsent", false},
    {"showAd", false},
    {"isRewardedAd", false},
    {"sawRewardedAd", false},
    {"shouldBannerAdDisplay", false},
    {"onBecomeActiveValues", ""},
    {"onMainMenuValues", ""},
    {"onPlayingValues", ""},
    {"onPauseValues", ""},
    {"onHalfSummaryMenuValues", ""},
    {"onGameoverValues", ""},
    {"onRewardedValues", ""},
    {"onMoreGamesValues", ""},
    {"adSwitch", 1},
    {"shouldBannerShowInMatch", 1},
    {"crossPromoArray", nullptr},
    {"crossPromoVideoAd", nullptr},
    {"shouldShowRateMenu", true},
};

// A value of the same kind that differs from `value`.
Json Other(const Json& value) {
  if (value.is_boolean()) return !value.get<bool>();
  // Integers must be tested before numbers in general, because is_number is true for them as well;
  // otherwise an int field would be given 42.5.
  if (value.is_number_integer()) return 4242;
  if (value.is_number()) return 42.5;
  if (value.is_array()) return Json::array({"scrambled"});
  // currentState accepts only the names of its members, so it needs another real placement;
  // "scrambled" would throw.
  if (value == "OnGameOver") return "OnRewarded";
  return "scrambled";
}

// Every field of the list as a fresh process of the game holds it before its first frame, read
// through the driver in a scene with nothing in it, so that nothing of the boot has run.
std::map<std::string, Json> FreshProcessValues() {
  // A separate process is needed because the statics of this one may already have been changed and
  // reset by other tests. The function builds a minimal asset folder, lets the game run a script
  // of get commands, and picks the answers out of its output. If the process can't be started the
  // map stays empty, and the caller's check on the first field fails.
  qf::test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "assets/scenes");
  std::ofstream(dir.path() / "assets/scenes/build.json") << R"(["Empty"])";
  std::ofstream(dir.path() / "assets/scenes/Empty.json") << R"({"objects": []})";
  {
    // The inner block closes the script before the game is started, so its buffered lines are all
    // in the file by then.
    std::ofstream script(dir.file("read.qfs"));
    for (const auto& [field, launch] : kLaunchValues) script << "get AdConstants." << field << "\n";
  }
  const std::string command = qf::test::GameBinary() + " --script " + dir.file("read.qfs") + " --assets " +
                              dir.file("assets") + " --scene Empty --data-dir " + dir.file("data") + " 2>/dev/null";
  std::map<std::string, Json> values;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return values;
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The two markers pick the answers out from other output; a line lacking either one is
    // skipped.
    const size_t get = line.find("get AdConstants."), arrow = line.find(" -> ");
    if (get == std::string::npos || arrow == std::string::npos) continue;
    // 16 is the length of "get AdConstants.". In a line such as get AdConstants.adSwitch ->
    // {"value":1} the arrow is found at 24, so 24 - 0 - 16 = 8 characters are taken, "adSwitch",
    // and the JSON starts 4 characters after the arrow's position.
    const std::string field = line.substr(get + 16, arrow - get - 16);
    values[field] = Json::parse(line.substr(arrow + 4)).value("value", Json());
  }
  return values;
}

TEST_F(AdConstantsTest, AFreshProcessHoldsTheLaunchValuesAndResetForLaunchPutsThemBack) {
  const std::map<std::string, Json> fresh = FreshProcessValues();
  for (const auto& [field, launch] : kLaunchValues) {
    SCOPED_TRACE(field);
    // This has to be an assertion that ends the test: the at() calls below throw for a field that
    // is not in the map.
    ASSERT_EQ(fresh.count(field), 1u) << "not readable in a fresh process";
    if (!launch.is_null()) EXPECT_EQ(fresh.at(field), launch);
  }
  // The two lists are null in the table because their expected values are built from AdDefaults
  // and from a default Ads record.
  EXPECT_EQ(fresh.at("crossPromoArray"),
            Json(std::vector<std::string>{AdDefaults::kPromotedImageUrl, AdDefaults::kPromotedPackage, "image.png",
                                          AdDefaults::kPromotedTitle, AdDefaults::kPromotedIconUrl, "icon.png"}));
  EXPECT_EQ(fresh.at("crossPromoVideoAd"), Json(Ads{}.crossPromoVideoAd));

  // The tests' reset puts every field back as a fresh process has it.
  for (const auto& [field, launch] : kLaunchValues) Set(field, Other(Get(field)));
  // Without a dispatcher in place beforehand, the last check would hold even if the reset left it
  // alone.
  AdConstants::dispatcherHideBanner = [](int) {};
  AdConstants::ResetForLaunch();
  // The comparison is with what the other process reported, not with the table, so fields whose
  // table entry is null are covered too.
  for (const auto& [field, launch] : kLaunchValues) EXPECT_EQ(Get(field), fresh.at(field)) << field;
  EXPECT_FALSE(AdConstants::dispatcherHideBanner);  // a fresh launch has no dispatcher yet
}

TEST_F(AdConstantsTest, PlacementsAreSetByMemberNameOrNumber) {
  const std::pair<const char*, AdConstants::States> members[] = {
      {"OnGameOver", AdConstants::States::OnGameOver},   {"OnPlaying", AdConstants::States::OnPlaying},
      {"OnBecomeActive", AdConstants::States::OnBecomeActive}, {"OnPause", AdConstants::States::OnPause},
      {"OnMainMenu", AdConstants::States::OnMainMenu},   {"OnMoreGames", AdConstants::States::OnMoreGames},
      {"OnHalfSummaryMenu", AdConstants::States::OnHalfSummaryMenu}, {"Default", AdConstants::States::Default},
      {"OnRewarded", AdConstants::States::OnRewarded},
  };
  // The order of the table is the numbering of the enum, 0 to 8. Reordering the members would
  // change what a stored number means, and the first check in the loop catches that.
  for (int number = 0; number < 9; ++number) {
    const auto& [name, member] = members[number];
    EXPECT_EQ(static_cast<int>(member), number) << name;
    Set("currentState", name);
    EXPECT_EQ(AdConstants::currentState, member) << name;
    // Going back to the first placement makes the following Set by number do the work. Otherwise
    // the name set just before would still be there and satisfy the check.
    Set("currentState", "OnGameOver");
    Set("currentState", number);
    EXPECT_EQ(Get("currentState"), name);
  }
  // Names are case-sensitive, and 9 is the first number past the last member.
  EXPECT_THROW(Set("currentState", "onRewarded"), qf::FieldError);
  EXPECT_THROW(Set("currentState", 9), qf::FieldError);
}

// ---- The number rules and the vocabularies ----

TEST(AdVocabularyTest, StrictIntegersAndCounts) {
  // Each text goes through both parsers. ParseStrictInt tells a failure apart from zero, while
  // ParseCount turns failures and negative numbers alike into 0: "-2" is -2 for the first and 0
  // for the second, and "2147483648", one more than an int holds, is no integer and counts as 0.
  struct Case {
    const char* text;
    std::optional<int> integer;
    int count;
  };
  const Case cases[] = {
      {"10", 10, 10},
      {" 12 ", 12, 12},
      {"\t7\r\n", 7, 7},
      {"+3", 3, 3},
      {"-2", -2, 0},
      {"0", 0, 0},
      {"-0", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483648, 0},
      {"2147483648", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"   ", std::nullopt, 0},
      {"abc", std::nullopt, 0},
      {"1.5", std::nullopt, 0},
      {"1e3", std::nullopt, 0},
      {"0x10", std::nullopt, 0},
      {"12abc", std::nullopt, 0},
      {"1 2", std::nullopt, 0},
      {"- 3", std::nullopt, 0},
      {"+-3", std::nullopt, 0},
      {"++3", std::nullopt, 0},
      {"+", std::nullopt, 0},
      {"\xD9\xA3", std::nullopt, 0},  // a non-ASCII digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdVocabulary::ParseStrictInt(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_EQ(AdVocabulary::ParseCount(c.text), c.count) << '"' << c.text << '"';
  }
}

TEST(AdVocabularyTest, PriorityListsStopAtTheFirstPartThatIsNoInteger) {
  // badPart counts parts from 0, and the codes before it are kept. "1+x+2" gives the code 1, bad
  // part 1 and the text "x"; the 2 is never reached. A plus sign always separates here, so "+1"
  // begins with an empty part and fails at part 0, although "+1" alone is a valid strict integer.
  struct Case {
    const char* list;
    std::vector<int> codes;
    std::optional<size_t> badPart;
    const char* badText;
  };
  const Case cases[] = {
      {"6+5+1+2+3+21", {6, 5, 1, 2, 3, 21}, std::nullopt, ""},
      {"9+12+8+10+20", {9, 12, 8, 10, 20}, std::nullopt, ""},
      {"0", {0}, std::nullopt, ""},
      {" 1 + 2 ", {1, 2}, std::nullopt, ""},
      {"-4+26", {-4, 26}, std::nullopt, ""},
      {"", {}, 0, ""},
      {"+1", {}, 0, ""},
      {"1+", {1}, 1, ""},
      {"1++2", {1}, 1, ""},
      {"1+x+2", {1}, 1, "x"},
      {"25+2.5+26", {25}, 1, "2.5"},
      {"1+99999999999", {1}, 1, "99999999999"},
  };
  for (const Case& c : cases) {
    AdVocabulary::PriorityList parsed = AdVocabulary::ParsePriorityList(c.list);
    EXPECT_EQ(parsed.codes, c.codes) << c.list;
    EXPECT_EQ(parsed.badPart, c.badPart) << c.list;
    EXPECT_EQ(parsed.badText, c.badText) << c.list;
    EXPECT_EQ(parsed.ok(), !c.badPart) << c.list;
  }
}

// Only the first character is looked at, so "25" is 2 and "3x" is 3. Spaces are not skipped as
// they are for counts: " 1" gives no choice.
TEST(AdVocabularyTest, MoreGamesChoiceIsTheFirstDigit) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1}, {"25", 2}, {"3", 3}, {"9", 9}, {"0", 0}, {"3x", 3},
      {"", std::nullopt}, {"x1", std::nullopt}, {" 1", std::nullopt}, {"-1", std::nullopt}, {"+2", std::nullopt}};
  for (const auto& [text, choice] : cases) EXPECT_EQ(AdVocabulary::ParseMoreGamesChoice(text), choice) << '"' << text << '"';
}

// ---- Applying a record, as the boot loader does ----

Ads Applied(const std::string& document) {
  // The checks are EXPECT because the ASSERT forms return without a value and can't be used in a
  // function that returns a record. After a failed reading the function therefore still goes on to
  // apply.
  qf::json::Reading<Ads> reading = ReadAds(document);
  EXPECT_TRUE(reading.ok()) << document << ": " << (reading.ok() ? "" : reading.problems[0].message);
  EXPECT_TRUE(ApplyToAdConstants(reading.record)) << document;
  return reading.record;
}

// Launch values and record defaults are two different sets, and applying "{}" moves from the first
// to the second. The counts go from 0 to 1, timeToDelayAds from 5 to 10, and onGameoverValues from
// empty to "6+5+1+2+3+21".
TEST_F(AdConstantsTest, EmptyDocumentAppliesTheRecordDefaults) {
  const Ads defaults = Applied("{}");
  // The AdMob test units give way to the record's empty ids.
  for (const char* id : {"admobAppID", "admobBanner", "admobStatic", "admobVideo", "admobRewarded", "admobNative"})
    EXPECT_EQ(Get(id), "") << id;
  EXPECT_EQ(AdConstants::unityAppID, "");
  EXPECT_EQ(AdConstants::applovinAppID, defaults.applovinAppID);
  EXPECT_EQ(AdConstants::fbAppID, defaults.fbAppID);
  EXPECT_EQ(AdConstants::fbBannerID, defaults.fbBanner);
  EXPECT_EQ(AdConstants::fbInterstitial, defaults.fbInterstitial);
  EXPECT_EQ(AdConstants::fbRewardedID, defaults.fbRewarded);
  EXPECT_EQ(AdConstants::crossPromoArray, defaults.crossPromoArray);
  EXPECT_EQ(AdConstants::crossPromoVideoAd, defaults.crossPromoVideoAd);
  for (const char* count : {"mainmenucount", "gameovercount", "pausemenucount", "onbecomeactivecount", "onplayingcount"})
    EXPECT_EQ(Get(count), 1) << count;
  EXPECT_EQ(AdConstants::onGameoverValues, "6+5+1+2+3+21");
  EXPECT_EQ(AdConstants::onHalfSummaryMenuValues, "6+5+1+2+3+21");
  EXPECT_EQ(AdConstants::onMainMenuValues, "1+2+3+21");
  EXPECT_EQ(AdConstants::onPauseValues, "1+2+3+21");
  EXPECT_EQ(AdConstants::onBecomeActiveValues, "0");
  EXPECT_EQ(AdConstants::onPlayingValues, "0");
  EXPECT_EQ(AdConstants::onRewardedValues, "9+12+8+10+20");
  EXPECT_EQ(AdConstants::moreGamesPreferenceItem, 1);
  EXPECT_EQ(AdConstants::timeToDelayAds, 10.0f);
  EXPECT_EQ(AdConstants::adSwitch, 1);
  EXPECT_EQ(AdConstants::adAfterPlay, 0);
  EXPECT_EQ(AdConstants::shouldBannerShowInMatch, 1);
}

// Distinct values per key catch a value copied into the wrong field.
TEST_F(AdConstantsTest, EveryKeyLandsInItsField) {
  // Pairs of document key and field for the settings copied as plain text. The two names often
  // differ, as with appLink and packageName, so the pairing itself is what is being checked.
  const std::pair<const char*, const char*> copies[] = {
      {"appLink", "packageName"},          {"accountLink", "developerAccountLink"},
      {"promotedAppLink", "promotedGameLink"}, {"admobAppID", "admobAppID"},
      {"admobBanner", "admobBanner"},      {"admobStatic", "admobStatic"},
      {"admobVideo", "admobVideo"},        {"admobRewarded", "admobRewarded"},
      {"admobNative", "admobNative"},      {"unity_app_id", "unityAppID"},
      {"applovinAppID", "applovinAppID"},  {"ironSourceAppID", "ironSourceAppID"},
      {"fbAppID", "fbAppID"},              {"fbBanner", "fbBannerID"},
      {"fbInterstitial", "fbInterstitial"}, {"fbRewarded", "fbRewardedID"},
      {"onBecomeActive", "onBecomeActiveValues"}, {"onGameover", "onGameoverValues"},
      {"onHalfSummaryMenu", "onHalfSummaryMenuValues"}, {"onMainMenu", "onMainMenuValues"},
      {"onPauseMenu", "onPauseValues"},    {"onPlaying", "onPlayingValues"},
      {"onRewarded", "onRewardedValues"},
  };
  // Each entry is a document key, then the field and the number it should hold.
  const std::pair<const char*, std::pair<const char*, Json>> numbers[] = {
      {"adsSwitch", {"adSwitch", 3}},
      {"adAfterPlay", {"adAfterPlay", 4}},
      {"TimetoDelayAdinSeconds", {"timeToDelayAds", 5.0}},
      {"shouldbanneradshowinmatch", {"shouldBannerShowInMatch", 6}},
      {"mainmenucount", {"mainmenucount", 7}},
      {"gameovercount", {"gameovercount", 8}},
      {"pausemenucount", {"pausemenucount", 9}},
      {"onbecomeactivecount", {"onbecomeactivecount", 10}},
      {"onplayingcount", {"onplayingcount", 11}},
  };
  Json document = Json::object();
  // The text names its own key, so a mix-up shows where the value came from: packageName must hold
  // "value of appLink".
  for (const auto& [key, field] : copies) document[key] = std::string("value of ") + key;
  // The document carries its numbers as text. Going through int writes 5.0 as "5", which a strict
  // integer accepts, where "5.0" would be refused.
  for (const auto& [key, field] : numbers) document[key] = std::to_string(field.second.get<int>());
  // This key stands apart from the tables because it must begin with a digit; a text like "value
  // of onMoreGames" would have the whole record refused.
  document["onMoreGames"] = "2";
  document["Extras_key"] = "note";
  document["crossPromoArray"] = {"a", "b", "c", "d", "e", "f"};
  document["crossPromoVideoAd"] = {"v", "w", "x"};
  // The launch values equal the ones expected below, so they are overwritten first; otherwise the
  // checks would pass even if applying never set them.
  AdConstants::unityVideoID = AdConstants::unityRewardedVideoID = AdConstants::unityBannerID = "stale";

  // Priority lists are copied without being parsed, which is why "value of onGameover" does not
  // stop the record from being applied.
  Applied(document.dump());
  for (const auto& [key, field] : copies) EXPECT_EQ(Get(field), std::string("value of ") + key) << key;
  for (const auto& [key, field] : numbers) EXPECT_EQ(Get(field.first), field.second) << key;
  EXPECT_EQ(AdConstants::moreGamesPreferenceItem, 2);
  EXPECT_EQ(AdConstants::crossPromoArray, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(AdConstants::crossPromoVideoAd, (std::vector<std::string>{"v", "w", "x"}));
  // The Unity Ads placement names are not in the document; applying sets them again.
  EXPECT_EQ(AdConstants::unityVideoID, "video");
  EXPECT_EQ(AdConstants::unityRewardedVideoID, "rewardedVideo");
  EXPECT_EQ(AdConstants::unityBannerID, "bannerPlacement");
}

TEST_F(AdConstantsTest, ApplyingLeavesTheRunStateAlone) {
  // Each value here differs from the launch value of its field, so a stray reset during applying
  // would show up. onMoreGamesValues belongs to this group despite its name: the document's
  // onMoreGames goes to moreGamesPreferenceItem.
  const std::pair<const char*, Json> runState[] = {
      {"mainmenucount_local", 3}, {"gameovercount_local", 4}, {"pausemenucount_local", 5},
      {"onbecomeactivecount_local", 6}, {"onplayingcount_local", 7}, {"isfirstTime", false},
      {"showAd", true}, {"isRewardedAd", true}, {"sawRewardedAd", true}, {"currentState", "OnPause"},
      {"isInternetConnected", true}, {"shouldShowRateMenu", false}, {"userConsent", true},
      {"timeWhenLastAdShowed", 8}, {"onMoreGamesValues", "kept"}, {"shouldBannerAdDisplay", true},
  };
  for (const auto& [field, value] : runState) Set(field, value);
  Applied(R"({"adAfterPlay":"1","onMoreGames":"3"})");
  for (const auto& [field, value] : runState) EXPECT_EQ(Get(field), value) << field;
}

TEST_F(AdConstantsTest, NumbersOfTheDocumentAsTheDispatcherSeesThem) {
  // A key that is present but unusable is not treated like a missing one: "mainmenucount":"" gives
  // 0, while leaving the key out gives the record's default of 1.
  struct Case {
    const char* document;
    const char* field;
    Json expected;
  };
  const Case cases[] = {
      {R"({"mainmenucount":"0"})", "mainmenucount", 0},
      {R"({"mainmenucount":"-2"})", "mainmenucount", 0},
      {R"({"mainmenucount":"abc"})", "mainmenucount", 0},
      {R"({"mainmenucount":""})", "mainmenucount", 0},
      {R"({"mainmenucount":" 3 "})", "mainmenucount", 3},
      {R"({"gameovercount":"1.0"})", "gameovercount", 0},
      {R"({"onplayingcount":"4"})", "onplayingcount", 4},
      {R"({"onMoreGames":"25"})", "moreGamesPreferenceItem", 2},
      {R"({"onMoreGames":"3"})", "moreGamesPreferenceItem", 3},
      {R"({"onMoreGames":"9"})", "moreGamesPreferenceItem", 9},  // a choice that does nothing
      {R"({"shouldbanneradshowinmatch":"2"})", "shouldBannerShowInMatch", 2},  // only 1 shows banners
      {R"({"shouldbanneradshowinmatch":"0"})", "shouldBannerShowInMatch", 0},
      {R"({"adsSwitch":"5"})", "adSwitch", 5},  // anything but 0 is on, like 1
      {R"({"adsSwitch":"0"})", "adSwitch", 0},
      {R"({"TimetoDelayAdinSeconds":" 12"})", "timeToDelayAds", 12.0},
      {R"({"adAfterPlay":"+1"})", "adAfterPlay", 1},
  };
  for (const Case& c : cases) {
    // Every case starts from launch values, so nothing applied by the case before it can be
    // mistaken for this one's result.
    AdConstants::ResetForLaunch();
    Applied(c.document);
    EXPECT_EQ(Get(c.field), c.expected) << c.document;
  }
}

TEST_F(AdConstantsTest, RefusedRecordChangesNothing) {
  // Each document has two good values and one bad one. onMoreGames needs a leading digit and
  // shouldbanneradshowinmatch a strict integer; neither falls back to 0 as the counts do.
  for (const char* bad : {R"({"admobBanner":"new","adsSwitch":"0","onMoreGames":""})",
                          R"({"admobBanner":"new","adsSwitch":"0","shouldbanneradshowinmatch":"yes"})",
                          R"({"admobBanner":"new","adsSwitch":"0","onMoreGames":"x"})"}) {
    qf::json::Reading<Ads> reading = ReadAds(bad);
    EXPECT_FALSE(reading.ok()) << bad;
    // The record is handed over even though reading it failed, to show that ApplyToAdConstants
    // makes its own check and does so before writing its first field.
    EXPECT_FALSE(ApplyToAdConstants(reading.record)) << bad;
    EXPECT_EQ(AdConstants::admobBanner, "ca-app-pub-3940256099942544/6300978111") << bad;
    EXPECT_EQ(AdConstants::adSwitch, 1) << bad;
    // Applying would have put the record's default list here, since these documents do not mention
    // the key. Still being empty shows that defaults were not written either.
    EXPECT_EQ(AdConstants::onGameoverValues, "") << bad;
  }
}

// ---- The static operations ----

TEST_F(AdConstantsTest, ConsentAndRatePromptFollowTheirPreferences) {
  struct Case {
    std::optional<int> stored;  // nullopt: absent
    bool expected;
  };
  // Absent and 1 mean yes, and every other stored number tried here means no, including 2 and -1.
  // Code that treated any nonzero number as yes would fail on those two.
  const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    // Clearing first makes the nullopt case truly absent and keeps one case's number out of the
    // next.
    qf::Prefs::DeleteAll();
    if (c.stored) {
      qf::Prefs::SetInt(PrefKeys::UserConsent, *c.stored);
      qf::Prefs::SetInt(PrefKeys::RateKey, *c.stored);
    }
    // 999 in the failure message marks the case where nothing was stored.
    EXPECT_EQ(AdConstants::userConsentFunc(), c.expected) << (c.stored ? *c.stored : 999);
    EXPECT_EQ(AdConstants::shouldDisplayRateMenu(), c.expected) << (c.stored ? *c.stored : 999);
  }
  // Each reads its own key.
  qf::Prefs::DeleteAll();
  // With only the rate key set to 0, consent must still answer true from its absent key.
  qf::Prefs::SetInt(PrefKeys::RateKey, 0);
  EXPECT_TRUE(AdConstants::userConsentFunc());
  EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
}

TEST_F(AdConstantsTest, RatingIsSavedAtOnceAndHidesTheAdmobBanner) {
  AdConstants::userHasRatedApp();  // no dispatcher yet: nothing to hide
  EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());

  // Removes the rating made above and writes the emptied store to disk. Without this, the 0 found
  // in the file at the end could have come from the first call.
  qf::Prefs::DeleteAll();
  qf::Prefs::Save();
  std::vector<int> hidden;
  AdConstants::dispatcherHideBanner = [&hidden](int bannerAd) { hidden.push_back(bannerAd); };
  AdConstants::userHasRatedApp();
  // Comparing the whole list checks the number of calls as well as the argument: exactly one call,
  // with 1.
  EXPECT_EQ(hidden, std::vector<int>{1});
  EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
  // Already on disk, without waiting for the end of the frame.
  qf::PrefStore other(prefsPath());
  // A second store on the same file sees only what has been written out. The fallback of -1
  // differs from the expected 0, so a missing key can't pass.
  EXPECT_EQ(other.GetInt(PrefKeys::RateKey, -1), 0);
}

TEST_F(AdConstantsTest, InstalledPackagesComeFromTheCommandLineAndTheDataFolder) {
  // Both sources are cleaned up as they are read: the spaces around a name, the carriage return of
  // a line and empty entries do not count.
  qf::InstalledPackages::SetFromCommandLine("games.quorbek.streetrun, com.example.other ,,");
  WritePackagesFile("org.filed.app\r\n  org.spaced.app  \n\n");
  // The name asked for is matched whole and as given. A different case, a shorter or longer name,
  // or a leading space all answer false, and so does "", even though both lists contain empty
  // entries.
  const std::pair<const char*, bool> cases[] = {
      {"games.quorbek.streetrun", true}, {"com.example.other", true}, {"org.filed.app", true},
      {"org.spaced.app", true},          {"Games.Quorbek.StreetRun", false}, {"GAMES.QUORBEK.STREETRUN", false},
      {"games.quorbek", false},          {"games.quorbek.streetrun2", false}, {"", false},
      {" games.quorbek.streetrun", false},
  };
  for (const auto& [package, installed] : cases)
    EXPECT_EQ(AdConstants::checkPackageAppIsPresent(package), installed) << '"' << package << '"';
}

TEST_F(AdConstantsTest, InstalledPackagesAreAskedAfreshEachTime) {
  EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("games.quorbek.streetrun"));
  // The first query has already been answered by now, so a list cached at that point would miss
  // this file. Removing the file must be noticed in the same way.
  WritePackagesFile("games.quorbek.streetrun\n");
  EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("games.quorbek.streetrun"));
  std::filesystem::remove(dir_.file(qf::InstalledPackages::kFileName));
  EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("games.quorbek.streetrun"));

  // With the file gone, the answer depends on the command line alone. The second call below
  // replaces the first list rather than adding to it, so the earlier package is no longer found.
  qf::InstalledPackages::SetFromCommandLine("games.quorbek.streetrun");
  EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("games.quorbek.streetrun"));
  qf::InstalledPackages::SetFromCommandLine("com.example.other");
  EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("games.quorbek.streetrun"));
}

}  // namespace
