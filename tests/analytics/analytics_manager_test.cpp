// AnalyticsManager: the event catalogue, the once-per-level reports, version reporting and the
// play-time total.
#include "analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/analytics_fixture.h"
#include "support/asset_folder.h"

namespace {

using nlohmann::json;
using qf::Prefs;
using qf::test::Compact;
using qf::test::Events;
using Level = AnalyticsManager::levelState;
using Reward = AnalyticsManager::rewardedstate;

// Drives the analytics manager through tables of cases and compares the events it sends, the
// preferences it stores and the lines it logs with literal expectations. The base fixture supplies
// a world, a memory-only store and emptied event and log queues. Cases share one manager within a
// test, so tests that depend on stored keys reopen the store before each case. Sent() drains the
// queue, which means that each check sees just what happened since the one before it. The
// play-time tests move the world's clock and send it pause and quit messages instead of calling
// the manager alone.
class AnalyticsManagerTest : public qf::test::AnalyticsFixture {
 protected:
  AnalyticsManager& analytics() { return *AnalyticsManager::Instance(); }
  json Sent() { return Compact(qf::Analytics::TakeNew()); }
};

// One call and the events it must produce. The parameter type is part of the comparison, so a
// level number sent as the string "3" would not match the int 3. An empty array demands silence,
// as for LevelStatus with Level(9), which names no member.
struct CatalogueCase {
  const char* call;
  std::function<void(AnalyticsManager&)> run;
  const char* events;  // compact form: [[name, [[param, type, value], ...]], ...]
};

// Every operation of the catalogue, each on a fresh install.
const CatalogueCase kCatalogue[] = {
    {"adsServed(STATIC)", [](auto& a) { a.adsServed("STATIC"); }, R"([["Ads-Analysis",[["Version | v_{v} |","string","STATIC"]]]])"},
    {"adsServed(NO-ADS-False)", [](auto& a) { a.adsServed("NO-ADS-False"); }, R"([["Ads-Analysis",[["Version | v_{v} |","string","NO-ADS-False"]]]])"},
    {"AdsLoadStatus(LOCAL)", [](auto& a) { a.AdsLoadStatus("LOCAL"); },
     R"([["AdsLoadStatus",[["state_{v}","string","LOCAL"]]],["GameStart",[["State","string","Started"]]]])"},
    {"GameStartStatus()", [](auto& a) { a.GameStartStatus(); }, R"([["GameStart",[["State","string","Started"]]]])"},
    {"LevelStatus(LEVEL_STARTED, 3)", [](auto& a) { a.LevelStatus(Level::LEVEL_STARTED, 3); }, R"([["Levels",[["LEVEL_STARTED","int",3]]]])"},
    {"LevelStatus(HIGH_LEVEL_STARTED, 5)", [](auto& a) { a.LevelStatus(Level::HIGH_LEVEL_STARTED, 5); }, R"([["Levels",[["HIGH_LEVEL_STARTED","int",5]]]])"},
    {"LevelStatus(LEVEL_ENDED, 3)", [](auto& a) { a.LevelStatus(Level::LEVEL_ENDED, 3); }, R"([["Levels",[["LEVEL_ENDED","int",3]]]])"},
    {"LevelStatus(HIGH_LEVEL_ENDED, 12)", [](auto& a) { a.LevelStatus(Level::HIGH_LEVEL_ENDED, 12); }, R"([["Levels",[["HIGH_LEVEL_ENDED","int",12]]]])"},
    {"LevelStatus(OTHER_MODES, 0)", [](auto& a) { a.LevelStatus(Level::OTHER_MODES, 0); }, R"([["Levels",[["OTHER_MODES","string","Started"]]]])"},
    {"LevelStatus(OTHER_MODES, 7)", [](auto& a) { a.LevelStatus(Level::OTHER_MODES, 7); }, R"([["Levels",[["OTHER_MODES","string","Ended"]]]])"},
    {"LevelStatus(no member, 3)", [](auto& a) { a.LevelStatus(Level(9), 3); }, R"([])"},
    {"rewarded_watch(HEALTH_INCREASE, -1, -1)", [](auto& a) { a.rewarded_watch(Reward::HEALTH_INCREASE, -1, -1); }, R"([["rewarded_watch",[["state","string","HEALTH_INCREASE"]]]])"},
    {"rewarded_watch(FREE_COINS, 2, 4)", [](auto& a) { a.rewarded_watch(Reward::FREE_COINS, 2, 4); }, R"([["rewarded_watch",[["state","string","FREE_COINS"]]]])"},
    {"rewarded_watch(DOUBLE_COINS, 0, 1)", [](auto& a) { a.rewarded_watch(Reward::DOUBLE_COINS, 0, 1); }, R"([["rewarded_watch",[["state","string","DOUBLE_COINS"]]]])"},
    {"rateus()", [](auto& a) { a.rateus(); }, R"([["RATEUS",[]]])"},
    {"moregames()", [](auto& a) { a.moregames(); }, R"([["moregames",[]]])"},
    {"crossPromotionAnalysis(INTERNET-AVAILABLE)", [](auto& a) { a.crossPromotionAnalysis("INTERNET-AVAILABLE"); }, R"([["CrossPromotion",[["Status","string","INTERNET-AVAILABLE"]]]])"},
    {"currentVersion() on a first run", [](auto& a) { a.currentVersion(); }, R"([["GameVersion",[["Version","string","{v}"]]]])"},
    {"InternetConnection(true)", [](auto& a) { a.InternetConnection(true); }, R"([["isInternet",[["connected","bool",true]]]])"},
    {"InternetConnection(false)", [](auto& a) { a.InternetConnection(false); }, R"([["isInternet",[["connected","bool",false]]]])"},
    {"characterUnlock(2)", [](auto& a) { a.characterUnlock(2); }, R"([["characterUnlock",[["Status","int",2]]]])"},
    {"characterDeath(4, 2)", [](auto& a) { a.characterDeath(4, 2); }, R"([["characterDeathRatio",[["4","string","2"]]]])"},
    {"miniEvents(Rate, Visited Store)", [](auto& a) { a.miniEvents("Rate", "Visited Store"); }, R"([["Rate",[["status","string","Visited Store"]]]])"},
    {"otherads(3)", [](auto& a) { a.otherads(3); }, R"([["OtherAds",[["Adtype","int",3]]]])"},
    {"InHouseLoadStatus(ONLINE)", [](auto& a) { a.InHouseLoadStatus("ONLINE"); }, R"([["InHouseLoadStatus",[["state","string","ONLINE"]]]])"},
    {"languageSelect(en)", [](auto& a) { a.languageSelect("en"); }, R"([["Language",[["name","string","en"]]]])"},
    {"AutoFire(Shotgun, true)", [](auto& a) { a.AutoFire("Shotgun", true); }, R"([["AutoFire",[["Shotgun","bool",true]]]])"},
    {"MatchesWon()", [](auto& a) { a.MatchesWon(); }, R"([["MatchesWon",[["WinCount","string","win"]]]])"},
    {"MatchesLoss()", [](auto& a) { a.MatchesLoss(); }, R"([["MatchesLoss",[["LossCount","string","loss"]]]])"},
    {"HouseAdsNameEvent(Racer)", [](auto& a) { a.HouseAdsNameEvent("Racer"); }, R"([["HouseAds",[["GameName","string","Racer"]]]])"},
    {"HouseAds_SpecificGameEvent_Click(Racer, Clicked)", [](auto& a) { a.HouseAds_SpecificGameEvent_Click("Racer", "Clicked"); }, R"([["InHouseAd",[["Racer","string","Clicked"]]]])"},
    {"MoreGamesQuit()", [](auto& a) { a.MoreGamesQuit(); }, R"([["AdOnGameEnd",[["Status","string","Quited"]]]])"},
    {"MoreGamesCancel()", [](auto& a) { a.MoreGamesCancel(); }, R"([["AdOnGameEnd",[["Status","string","Cancel"]]]])"},
    {"MoreGamesMore()", [](auto& a) { a.MoreGamesMore(); }, R"([["AdOnGameEnd",[["Status","string","MoreGamesList"]]]])"},
    {"PrivacyPolicyConsentYes()", [](auto& a) { a.PrivacyPolicyConsentYes(); }, R"([["PrivacyPolicy",[["Consent","string","Agree"]]]])"},
    {"PrivacyPolicyConsentNo()", [](auto& a) { a.PrivacyPolicyConsentNo(); }, R"([["PrivacyPolicy",[["Consent","string","no"]]]])"},
    {"PrivacyPolicyDocumentReading()", [](auto& a) { a.PrivacyPolicyDocumentReading(); }, R"([["PrivacyPolicy",[["Consent","string","Policy"]]]])"},
    {"userTimeSpent()", [](auto& a) { a.userTimeSpent(); }, R"([])"},
};

TEST_F(AnalyticsManagerTest, EveryOperationSendsItsCatalogueEvents) {
  for (const auto& c : kCatalogue) {
    SCOPED_TRACE(c.call);
    // An empty store makes each case a fresh install; otherwise a level key or version saved by
    // one case could silence a later one and make the result depend on table order.
    Prefs::Open("");
    c.run(analytics());
    // The whole list is compared, so a missing, extra or reordered event fails. AdsLoadStatus, for
    // example, must send its own event first and GameStart second.
    EXPECT_EQ(Sent(), Events(c.events));
  }
}

// Looks operations up in the type registry and calls them with a JSON argument, the route used by
// callers that know only a name. The results must equal those of the direct C++ calls.
TEST_F(AnalyticsManagerTest, OperationsWithAtMostOneArgumentAreReachableByName) {
  const qf::TypeInfo* type = qf::Registry::Get().Of<AnalyticsManager>();
  ASSERT_NE(type, nullptr);
  struct ByName {
    const char* op;
    // Null for an operation that takes no argument.
    json arg;
    const char* events;
  };
  // The rows cover no argument, a string, a bool and an int, so each conversion from JSON to a
  // parameter type is exercised along with the lookup.
  const ByName cases[] = {
      {"rateus", nullptr, R"([["RATEUS",[]]])"},
      {"crossPromotionAnalysis", "SHOWN", R"([["CrossPromotion",[["Status","string","SHOWN"]]]])"},
      {"InternetConnection", true, R"([["isInternet",[["connected","bool",true]]]])"},
      {"characterUnlock", 5, R"([["characterUnlock",[["Status","int",5]]]])"},
      {"PrivacyPolicyConsentNo", nullptr, R"([["PrivacyPolicy",[["Consent","string","no"]]]])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    const qf::OpInfo* op = type->Op(c.op);
    ASSERT_NE(op, nullptr);
    op->call(analytics(), qf::OpArg{c.arg});
    EXPECT_EQ(Sent(), Events(c.events));
  }
}

// Each level number's start and end are reported once per installation, under keys that the
// preference store keeps.
TEST_F(AnalyticsManagerTest, LevelStartsAndEndsAreReportedOncePerLevelNumber) {
  struct Call {
    Level state;
    int number;
  };
  struct Case {
    const char* name;
    // Seeds the store before the calls, which stands in for an earlier run without having to
    // restart anything.
    const char* storedBefore;  // Stage keys an earlier run left, as {"key": value}
    std::vector<Call> calls;
    const char* events;
    // The exact lines in order. A suppressed report must also leave no line, so two starts of
    // level 3 log "Stage Started: 3" once.
    std::vector<std::string> logLines;
    const char* stageKeysAfter;
  };
  // The key depends on start or end and on the number, not on the normal or high-level state.
  // After LEVEL_STARTED 3 stores StageStarted_3, HIGH_LEVEL_STARTED 3 finds that key and sends
  // nothing, while LEVEL_ENDED 3 looks for StageEnded_3 and still reports.
  const Case cases[] = {
      {"a second start of the level sends nothing", "{}",
       {{Level::LEVEL_STARTED, 3}, {Level::LEVEL_STARTED, 3}},
       R"([["Levels",[["LEVEL_STARTED","int",3]]]])", {"Stage Started: 3"}, R"({"StageStarted_3":1})"},
      {"the high-level start shares the start key", "{}",
       {{Level::LEVEL_STARTED, 3}, {Level::HIGH_LEVEL_STARTED, 3}},
       R"([["Levels",[["LEVEL_STARTED","int",3]]]])", {"Stage Started: 3"}, R"({"StageStarted_3":1})"},
      {"the end has a key of its own", "{}",
       {{Level::LEVEL_STARTED, 3}, {Level::LEVEL_ENDED, 3}, {Level::LEVEL_ENDED, 3}},
       R"([["Levels",[["LEVEL_STARTED","int",3]]],["Levels",[["LEVEL_ENDED","int",3]]]])",
       {"Stage Started: 3", "Stage Ended: 3"}, R"({"StageStarted_3":1,"StageEnded_3":1})"},
      {"the high-level end shares the end key", "{}",
       {{Level::HIGH_LEVEL_ENDED, 4}, {Level::LEVEL_ENDED, 4}},
       R"([["Levels",[["HIGH_LEVEL_ENDED","int",4]]]])", {"Stage Ended: 4"}, R"({"StageEnded_4":1})"},
      {"each level number has its own key", "{}",
       {{Level::LEVEL_STARTED, 1}, {Level::LEVEL_STARTED, 12}, {Level::LEVEL_STARTED, 1}},
       R"([["Levels",[["LEVEL_STARTED","int",1]]],["Levels",[["LEVEL_STARTED","int",12]]]])",
       {"Stage Started: 1", "Stage Started: 12"}, R"({"StageStarted_1":1,"StageStarted_12":1})"},
      {"a level reported by an earlier run stays reported", R"({"StageStarted_2":1})",
       {{Level::LEVEL_STARTED, 2}, {Level::LEVEL_ENDED, 2}},
       R"([["Levels",[["LEVEL_ENDED","int",2]]]])", {"Stage Ended: 2"}, R"({"StageStarted_2":1,"StageEnded_2":1})"},
      {"other modes report every time, with no key and no log line", "{}",
       {{Level::OTHER_MODES, 0}, {Level::OTHER_MODES, 0}, {Level::OTHER_MODES, 7}},
       R"([["Levels",[["OTHER_MODES","string","Started"]]],["Levels",[["OTHER_MODES","string","Started"]]],["Levels",[["OTHER_MODES","string","Ended"]]]])",
       {}, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::Open("");
    // Kept in a named variable because items() only refers to the object it walks; a temporary
    // could be gone before the loop body runs.
    json before = json::parse(c.storedBefore);
    for (auto& [key, value] : before.items()) Prefs::SetInt(key, value.get<int>());
    // Drops lines logged so far, so the comparison below covers the calls of this case alone.
    qf::Log::TakeNew();

    for (const Call& call : c.calls) analytics().LevelStatus(call.state, call.number);

    EXPECT_EQ(Sent(), Events(c.events));
    std::vector<std::string> logged;
    for (auto& line : qf::Log::TakeNew()) logged.push_back(line.text);
    EXPECT_EQ(logged, c.logLines);
    json stageKeys = json::object();
    json dump = Prefs::Store().Dump();
    // Filters on the prefix "Stage", since rfind with position 0 can match only at the start of
    // the key. Other preferences the manager may store then do not disturb the comparison, and key
    // order does not matter between JSON objects.
    for (auto& [key, entry] : dump.items())
      if (key.rfind("Stage", 0) == 0) stageKeys[key] = entry["value"];
    EXPECT_EQ(stageKeys, json::parse(c.stageKeysAfter));
  }
}

TEST_F(AnalyticsManagerTest, VersionIsReportedOnlyWhenItDiffersFromTheStoredOne) {
  struct Case {
    const char* name;
    // No value leaves the key out of the store, which is a different starting state from an empty
    // string stored under it; both must lead to a report.
    std::optional<std::string> stored;
    bool sent;
  };
  const Case cases[] = {
      {"first run: no version stored", std::nullopt, true},
      {"an empty version stored", std::string(""), true},
      {"an update from another version", std::string("0.9"), true},
      {"a later run of the same version", qf::Application::version(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::Open("");
    if (c.stored) Prefs::SetString("Version", *c.stored);

    analytics().currentVersion();
    EXPECT_EQ(Sent(), Events(c.sent ? R"([["GameVersion",[["Version","string","{v}"]]]])" : "[]"));
    // Holds in every case, including the one that sends nothing, because there the stored version
    // already equals the current one.
    EXPECT_EQ(Prefs::GetString("Version"), qf::Application::version());

    analytics().currentVersion();
    EXPECT_EQ(Sent(), json::array()) << "the version is now stored: a second call sends nothing";
  }
}

// "TimeSpend" grows by the whole seconds played since the previous accounting (the first one:
// since start), at each resume and at quit, and reaches the disk at once.
TEST_F(AnalyticsManagerTest, PlayTimeCountsEachSecondOnceAndIsSavedAtOnce) {
  // A store backed by a file replaces the fixture's memory-only one, so the test can look at the
  // disk. TearDown opens the memory store again before the temporary folder is removed.
  std::string path = data_.file("prefs.db");
  Prefs::Open(path);
  // A total left by earlier runs: the accounting must add to it, not overwrite it.
  Prefs::SetInt("TimeSpend", 100);
  AnalyticsManager* manager = AnalyticsManager::Instance();

  enum Action { kCall, kPause, kResume, kQuit };
  struct Step {
    // Seconds to move the clock before the action, relative to the previous step.
    double advance;
    Action action;
    int timeSpend;
    const char* why;
  };
  // The clock reads 90.7, 95.7, 100.7, 100.7 and 106.2 at the five steps. Whole seconds are taken
  // from the running time, not from each interval: the quit adds 106 - 100 = 6 and gives 206.
  // Cutting the last interval of 5.5 s down to 5 would lose a second and give 205.
  const Step steps[] = {
      {90.7, kCall, 190, "90.7 s after start, 100 becomes 190"},
      {5.0, kPause, 190, "pausing accounts nothing"},
      {5.0, kResume, 200, "a resume adds the 10 s since the last accounting, not the whole 100.7"},
      {0.0, kResume, 200, "nothing has passed since"},
      {5.5, kQuit, 206, "the 0.7 s left over earlier count now: 100 + 106 whole seconds played"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    world_.Advance(step.advance);
    switch (step.action) {
      case kCall: manager->userTimeSpent(); break;
      case kPause: world_.SendApplicationPause(true); break;
      case kResume:
        // A resume is sent as a full pause and return, so the step also works when the application
        // was not paused before, as in the fourth row. The pause half must add nothing.
        world_.SendApplicationPause(true);
        world_.SendApplicationPause(false);
        break;
      case kQuit: world_.SendApplicationQuit(); break;
    }
    EXPECT_EQ(Prefs::GetInt("TimeSpend"), step.timeSpend);
    // No frame has ended since the accounting, so only an immediate save puts it on disk.
    qf::PrefStore disk(path);
    // A second store opened on the same file sees only what was written there, while the check
    // above reads the live store.
    EXPECT_EQ(disk.GetInt("TimeSpend"), step.timeSpend);
  }
  // Accounting for play time changes the preference only; none of the steps may send an event.
  EXPECT_EQ(Sent(), json::array());
}

// Loads a scene that carries a second manager and quits before the duplicate is removed. Both
// objects are then present when the quit arrives, but only the real manager may add the time.
TEST_F(AnalyticsManagerTest, ACopyWaitingToBeDestroyedDoesNotCountTheTimeAgain) {
  qf::test::AssetFolder assets;
  assets.SetBuildList({"WithCopy"});
  assets.WriteScene("WithCopy", json::parse(R"({"objects":[{"name":"Copy","components":[{"type":"AnalyticsManager"}]}]})"));
  // Called for its effect: the first manager has to exist before the scene brings the copy, or the
  // copy would not be the surplus one.
  AnalyticsManager::Instance();
  world_.Advance(10.2);

  ASSERT_TRUE(world_.scenes.LoadNow("WithCopy"));  // the copy is destroyed at the end of the next frame
  // No frame may run between the load and this message, or the copy would be gone and the test
  // would prove nothing.
  world_.SendApplicationQuit();

  // The store started empty and 10.2 s have passed, so one accounting gives 10; if the copy
  // counted as well, the total would be 20.
  EXPECT_EQ(Prefs::GetInt("TimeSpend"), 10);
}

}  // namespace
