// Driver sessions in process: the real program on the shipped assets, driven line by line.
#include "app/driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ref_traits.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "state/constants.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using qf::GameObject;

// Starts the real program in process, feeds its driver text commands and checks the JSON answers,
// often against the C++ state behind them as well. The fixture adds two objects carrying a small
// registered component, so a test can hold direct pointers to the fields that the commands read
// and write by name. Value and Error both go through Run and check the ok flag, one expecting an
// accepted line and the other a refused one. State carries over from line to line within a test,
// so the order of the commands matters.
class ProbeGauge : public qf::Component {
 public:
  float level = 0;
  int count = 0;
  std::string title;
  // Three different starting values show which index a write reached: setting slots.1 to 9 has to
  // give [1,9,3].
  std::vector<int> slots{1, 2, 3};
  // SetUp links only the panel's gauge, so link.ProbeGauge.title goes from that gauge to the
  // button object and on to the button's own gauge.
  qf::Ref<GameObject> link;

  void Bump() { ++count; }
  void Add(int n) { count += n; }
};

// Commands find the members by these strings, so a renamed entry also needs its command lines
// changed. Bump takes no argument and Add takes one int, which lets the call tests try a missing,
// a superfluous and a wrongly typed argument.
QF_REGISTER_TYPE(ProbeGauge) {
  type.field("level", &ProbeGauge::level);
  type.field("count", &ProbeGauge::count);
  type.field("title", &ProbeGauge::title);
  type.field("slots", &ProbeGauge::slots);
  type.field("link", &ProbeGauge::link);
  type.op("Bump", &ProbeGauge::Bump);
  type.op("Add", &ProbeGauge::Add);
}

// The default dump throws on invalid UTF-8. Replacing the bad bytes keeps the failure messages
// printable even for the garbage lines.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// GoogleTest builds a new fixture for each test, so no program or driver is shared between tests.
// The unique_ptrs own those two; the object and gauge pointers only look into the program's world
// and are invalid once it is gone.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Log::Clear();
    // These statics outlive a program, so values set by an earlier test would otherwise still be
    // there when this one starts.
    Constants::ResetForLaunch();
    qf::Options options = qf::test::DrivenRunOptions(data.path());
    program = std::make_unique<qf::Program>(options);
    // A fatal failure here skips the test body but still runs TearDown, where resetting a null
    // driver does no harm.
    ASSERT_TRUE(program->Start());
    driver = std::make_unique<qf::Driver>(*program);

    // Objects of our own beside the boot scene's: ProbePanel (gauge) / ProbeButton (gauge).
    qf::World& world = program->world();
    panel = world.CreateObject("ProbePanel");
    button = world.CreateObject("ProbeButton", panel);
    panelGauge = panel->AddComponent<ProbeGauge>();
    buttonGauge = button->AddComponent<ProbeGauge>();
    // 1.5 has an exact float form, so it compares equal to the double in the answer. The button's
    // gauge stays at 0, which tells the two apart when a lookup picks one.
    panelGauge->level = 1.5f;
    panelGauge->link = button;
    buttonGauge->title = "second";
  }
  void TearDown() override {
    // The driver was built on a reference to the program, so it has to go first.
    driver.reset();
    program.reset();
    qf::Assets::SetRoot(previousRoot);
    Constants::ResetForLaunch();
    qf::Log::SetEcho(true);
  }

  json Run(const std::string& line) { return driver->Execute(line); }
  json Value(const std::string& line) {
    json answer = Run(line);
    // A non-fatal check is required here, because GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(answer["ok"], true) << line << " -> " << Dump(answer);
    return answer.value("value", json());
  }
  std::string Error(const std::string& line) {
    json answer = Run(line);
    EXPECT_EQ(answer["ok"], false) << line << " -> " << Dump(answer);
    EXPECT_TRUE(answer.contains("error") && answer["error"].is_string()) << Dump(answer);
    return answer.value("error", std::string());
  }

  // Read while the fixture is being constructed, before SetUp starts a program, so that TearDown
  // can put the earlier root back.
  std::string previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  std::unique_ptr<qf::Program> program;
  std::unique_ptr<qf::Driver> driver;
  GameObject* panel = nullptr;
  GameObject* button = nullptr;
  ProbeGauge* panelGauge = nullptr;
  ProbeGauge* buttonGauge = nullptr;
};

TEST_F(DriverTest, StaticsReadAndWriteTheGameState) {
  EXPECT_EQ(Value("get Constants.counter"), 0);
  EXPECT_EQ(Value("set Constants.counter 7"), 7);
  EXPECT_EQ(Constants::counter, 7);
  EXPECT_EQ(Value("get Constants.counter"), 7);
  // The value is the whole rest of the line, so text with spaces needs no quotes.
  EXPECT_EQ(Value("set Constants.whichReward Gold coins"), "Gold coins");
  EXPECT_EQ(Constants::whichReward, "Gold coins");
  EXPECT_EQ(Value("set Constants.stopAttack false"), false);
  EXPECT_FALSE(Constants::stopAttack);
  EXPECT_EQ(Value("set Constants.currentHealth 42.5"), 42.5);
  EXPECT_FLOAT_EQ(Constants::currentHealth, 42.5f);
  EXPECT_EQ(Value("scene"), "Boot");
}

TEST_F(DriverTest, ObjectPathsAndTypeTargetsWalkFieldsAndReferences) {
  EXPECT_EQ(Value("get ProbePanel ProbeGauge.level"), 1.5);
  EXPECT_EQ(Value("get @ProbeGauge level"), 1.5) << "the first active gauge is the panel's";
  EXPECT_EQ(Value("set ProbePanel/ProbeButton ProbeGauge.title hello there"), "hello there");
  EXPECT_EQ(buttonGauge->title, "hello there");
  EXPECT_EQ(Value("get @ProbeGauge link.ProbeGauge.title"), "hello there");
  EXPECT_EQ(Value("get ProbePanel children.0.name"), "ProbeButton");
  EXPECT_EQ(Value("get ProbePanel/ProbeButton gameObject.name"), "ProbeButton");
  EXPECT_EQ(Value("set @ProbeGauge slots.1 9"), 9);
  EXPECT_EQ(Value("get @ProbeGauge slots"), json::parse("[1,9,3]"));
  EXPECT_EQ(Value("get Constants activeInHierarchy"), true) << "the boot scene's own object";

  // Both registered methods return void, and a successful call then answers with null.
  EXPECT_TRUE(Value("call @ProbeGauge Bump").is_null());
  EXPECT_TRUE(Value("call ProbePanel/ProbeButton Add 5").is_null());
  EXPECT_EQ(panelGauge->count, 1);
  EXPECT_EQ(buttonGauge->count, 5);

  // Disabling the button's gauge prepares the failed lookup below: with the panel switched off as
  // well, neither gauge is active. Without this step the lookup would rest on the panel's state
  // alone.
  EXPECT_EQ(Value("set ProbePanel/ProbeButton ProbeGauge.enabled false"), false);
  EXPECT_FALSE(buttonGauge->enabled());
  EXPECT_EQ(Value("set ProbePanel activeSelf false"), false);
  EXPECT_FALSE(panel->activeSelf());
  // The button was not switched off itself; it is inactive through its parent. That is why
  // SetActive on the panel alone brings it back at the end.
  EXPECT_EQ(Value("get ProbePanel/ProbeButton activeInHierarchy"), false);
  EXPECT_NE(Error("get @ProbeGauge level").find("no active ProbeGauge"), std::string::npos);
  EXPECT_EQ(Value("active ProbePanel/ProbeButton"), false);
  EXPECT_TRUE(Value("call ProbePanel SetActive true").is_null());
  EXPECT_EQ(Value("active ProbePanel/ProbeButton"), true);
}

struct BadLine {
  std::string line;
  std::string names;  // what the error must mention
};

TEST_F(DriverTest, MalformedOrUnknownCommandsAreAnsweredAndTheSessionGoesOn) {
  // The integer rows catch silent narrowing: 99999999999 is above the int maximum of 2147483647,
  // 18446744073709551615 would become -1 and 4294967297 would become 1. The two long indexes are
  // 2^64 and 2^64 + 1, which would wrap to 0 and 1, both existing elements. Text in the second
  // column is searched for within the error, not compared whole.
  const std::vector<BadLine> lines = {
      {"frobnicate now", "frobnicate"},
      {"get", "missing target"},
      {"get Nowhere name", "Nowhere"},
      {"get ProbePanel//ProbeButton name", "ProbePanel//ProbeButton"},
      {"get @ProbeNoSuchType level", "ProbeNoSuchType"},
      {"get @ProbeGauge nosuch", "nosuch"},
      {"get ProbePanel ProbeGauge.level.deeper", "deeper"},
      {"get ProbePanel children.5", "5"},
      {"set Constants.counter", "needs a value"},
      {"set Constants.counter lots", "int"},
      {"set Constants.counter 1.5", "int"},
      {"set Constants.counter 99999999999", "int"},
      {"set Constants.counter 18446744073709551615", "int"},
      {"set Constants.counter \"4294967297\"", "int"},
      {"set Constants.stopAttack maybe", "bool"},
      {"set @ProbeGauge level", "usage"},
      {"set @ProbeGauge level fast", "number"},
      {"set ProbePanel activeInHierarchy true", "read-only"},
      {"set ProbePanel ProbeGauge 5", "only a value"},
      {"call @ProbeGauge Explode", "Explode"},
      {"call @ProbeGauge", "usage"},
      {"call @ProbeGauge Add", "int"},
      {"call @ProbeGauge Add lots", "Add"},
      {"call @ProbeGauge Bump now", "no argument"},
      {"call ProbePanel SetActive perhaps", "SetActive"},
      {"frames -1", "frames"},
      {"frames 1.5", "frames"},
      {"frames many", "frames"},
      {"wait -2", "wait"},
      {"wait soon", "wait"},
      {"load Nowhere", "Nowhere"},
      {"prefs", "usage"},
      {"prefs set OnlyAKey", "usage"},
      {"app sideways", "usage"},
      {"expect get Constants.counter", "usage"},
      // An index past 2^64 must not wrap round to a small one.
      {"get ProbePanel children.18446744073709551616", "no '18446744073709551616'"},
      {"set @ProbeGauge slots.18446744073709551617 5", "no '18446744073709551617'"},
      {"set @ProbeGauge slots " + std::string(1000, '[') + std::string(1000, ']'), "nested deeper than 128"},
  };
  for (const BadLine& c : lines) {
    SCOPED_TRACE(c.line);
    std::string error = Error(c.line);
    EXPECT_NE(error.find(c.names), std::string::npos) << error;
    EXPECT_FALSE(driver->quitRequested());
  }
  // Nothing was changed by the refused lines, and the session still answers.
  EXPECT_EQ(Value("get Constants.counter"), 0);
  EXPECT_EQ(Value("get Constants.stopAttack"), true);
  EXPECT_EQ(Value("get @ProbeGauge level"), 1.5);
  EXPECT_EQ(Value("get @ProbeGauge slots"), json::parse("[1,2,3]"));
  EXPECT_EQ(panelGauge->count, 0);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(Value("scene"), "Boot");
}

// A client waits for one answer a line: blank and comment lines get an empty one, in order.
TEST_F(DriverTest, EveryLineOfASessionIsAnswered) {
  // Six lines go in: an empty one, one of spaces, two comments, the get, and one holding a tab.
  // The second comment ends in CR LF, so a stray carriage return must not earn it a different
  // answer.
  std::istringstream in("\n   \n# a note\n  # an indented note\r\nget Constants.counter\n\t\n");
  std::ostringstream out;
  EXPECT_EQ(driver->RunInteractive(in, out), 0);
  const std::string empty = R"({"ok":true,"value":null})";
  EXPECT_EQ(out.str(), empty + "\n" + empty + "\n" + empty + "\n" + empty + "\n" + R"({"ok":true,"value":0})" + "\n" +
                           empty + "\n");
}

// Each level inverts the one below it; past the bound the whole line fails, however deep it goes
// (unbounded, a long line of them overflowed the stack and grew memory with its length squared).
TEST_F(DriverTest, ExpectNestsABoundedNumberOfTimes) {
  // The innermost get always fails. One level turns that into success, and a second level fails
  // because the first succeeded, so odd depths pass and even ones fail up to the bound.
  auto nested = [](int levels) {
    std::string line;
    for (int i = 0; i < levels; ++i) line += "expect error ";
    return line + "get Nowhere name";
  };
  Value(nested(1));
  EXPECT_NE(Error(nested(2)).find("to fail"), std::string::npos);
  Value(nested(3));
  EXPECT_NE(Error(nested(4)).find("to fail"), std::string::npos);
  // By the odd and even rule 5 would pass and 6 would fail. The same error for both shows that the
  // bound decided, not the inversion.
  for (int levels : {5, 6, 3000}) {
    SCOPED_TRACE(levels);
    EXPECT_EQ(Error(nested(levels)), "expect nests at most 4 deep");
    EXPECT_TRUE(driver->lastExpectFailed());
  }
  // The comparing form counts towards the same bound as the error form; five are nested here.
  EXPECT_NE(Error("expect expect expect expect expect get Constants.counter == 0 == 0 == 0 == 0 == 0")
                .find("expect nests at most 4 deep"),
            std::string::npos);
  Value(nested(1));  // the next line starts afresh
}

TEST_F(DriverTest, GarbageAndHugeLinesNeverTakeTheSessionDown) {
  // The fixed seed gives the same sequence on every run, so a failing line can be reproduced.
  std::mt19937 random(7);
  std::vector<std::string> lines;
  // Lengths run from 0 to 199 and bytes over the full range, zeros and line breaks included. The
  // first 20 of these lines are used again below behind each verb.
  for (int i = 0; i < 300; ++i) {
    std::string line(size_t(random() % 200), '\0');
    for (char& c : line) c = char(random() % 256);
    lines.push_back(line);
  }
  // Garbage after a real verb reaches the argument parsers.
  for (std::string verb : {"get ", "set ", "call ", "expect ", "prefs set K ", "set Constants.whichReward ",
                           "set Constants.counter ", "get ProbePanel ", "set @ProbeGauge slots "})
    for (int i = 0; i < 20; ++i) lines.push_back(verb + lines[size_t(i)]);
  // This is 1048576 characters. Halved into opening and closing brackets it makes 524288 levels,
  // far deeper than a parser that recurses without a limit could survive.
  const size_t huge = 1 << 20;
  lines.push_back(std::string(huge, 'a'));
  lines.push_back("get " + std::string(huge, 'b'));
  // Two characters a step give a path of 524288 segments.
  lines.push_back("get ProbePanel " + [&] {
    std::string path;
    while (path.size() < huge) path += "a.";
    return path;
  }());
  lines.push_back("set Constants.counter " + std::string(huge / 2, '[') + std::string(huge / 2, ']'));
  lines.push_back("set Constants.whichReward " + std::string(huge / 2, '{'));
  lines.push_back("expect get Constants.counter == " + std::string(huge / 2, '[') + std::string(huge / 2, ']'));
  lines.push_back("set @ProbeGauge slots " + std::string(huge / 2, '[') + std::string(huge / 2, ']'));
  lines.push_back("prefs set K " + std::string(huge / 2, '[') + std::string(huge / 2, ']'));

  for (const std::string& line : lines) {
    json answer = Run(line);
    // A fatal check stops at the first bad answer, and the cut to 200 characters keeps a huge one
    // from flooding the output.
    ASSERT_TRUE(answer.is_object() && answer["ok"].is_boolean()) << Dump(answer).substr(0, 200);
    ASSERT_FALSE(Dump(answer).empty());
    if (answer["ok"] == false) {
      ASSERT_TRUE(answer["error"].is_string());
    }
  }
  // Whatever the lines did, the game still runs frames and answers.
  EXPECT_TRUE(Value("frames 3").is_number());
  EXPECT_EQ(Value("scene"), "Boot");
  // A random line may have stored a valid number, so only the type can be checked here, not the
  // value.
  EXPECT_TRUE(Value("get Constants.counter").is_number_integer());
}

TEST_F(DriverTest, ExpectComparesAnswersAndReportsWhatItGot) {
  Value("set Constants.counter 7");
  Value("set @ProbeGauge title two words");
  Error("load Nowhere");  // logs why
  // A bare word and a quoted string compare alike, while the missing key gives a real null rather
  // than the text \"Null\". The level row passes although 1.5 and 1.5000001 differ, so == on
  // numbers allows a small tolerance.
  for (std::string line :
       {"expect get Constants.counter == 7", "expect get Constants.counter != 6", "expect get Constants.counter > 5",
        "expect get Constants.counter >= 7", "expect get Constants.counter < 8", "expect get Constants.counter <= 7",
        "expect get Constants.whichReward == Null", "expect get Constants.whichReward == \"Null\"",
        "expect get Constants.whichReward contains ul", "expect get @ProbeGauge title == \"two words\"",
        "expect get @ProbeGauge slots contains 2", "expect get @ProbeGauge level == 1.5000001",
        "expect prefs get NoSuchKey == null", "expect error get Nowhere name", "expect logged Scene 'Nowhere' couldn't be loaded"}) {
    SCOPED_TRACE(line);
    Value(line);
    EXPECT_FALSE(driver->lastExpectFailed());
  }
  // Every failed expectation is flagged, and says what it got.
  struct Failing {
    std::string line, names;
  };
  for (const Failing& c : std::vector<Failing>{{"expect get Constants.counter == 8", "got 7"},
                                               {"expect get Constants.counter < 7", "got 7"},
                                               {"expect get Constants.whichReward == Gold", "\"Null\""},
                                               {"expect get Constants.whichReward < 3", "numbers only"},
                                               {"expect get Nowhere name == 1", "Nowhere"},
                                               {"expect error get Constants.counter", "to fail"},
                                               {"expect logged words nobody wrote", "words nobody wrote"}}) {
    SCOPED_TRACE(c.line);
    EXPECT_NE(Error(c.line).find(c.names), std::string::npos);
    EXPECT_TRUE(driver->lastExpectFailed());
    // An ordinary line between the cases shows that a failed expectation does not end a session
    // driven line by line, unlike a script.
    Value("get Constants.counter");
  }
  // Also when what it got is not valid text.
  Value("set Constants.whichReward \xff\xfe");
  // The bytes FF and FE never occur in UTF-8, so reporting the value that was got must cope with
  // text that JSON cannot hold as it is.
  Error("expect get Constants.whichReward == Null");
  EXPECT_TRUE(driver->lastExpectFailed());
}

TEST_F(DriverTest, ScriptStopsAtTheFirstFailedExpect) {
  std::string script = (data.path() / "stop.qfs").string();
  // The temporary stream closes at the end of the statement, so the file is complete before
  // RunScript opens it.
  std::ofstream(script) << "# a comment\n"
                           "set Constants.counter 3\n"
                           "expect get Constants.counter == 3\n"
                           "expect get Constants.counter == 4\n"
                           "set Constants.counter 99\n";
  std::ostringstream out;
  EXPECT_EQ(driver->RunScript(script, out), 1);
  EXPECT_EQ(Constants::counter, 3) << out.str();
  EXPECT_NE(out.str().find(script + ":4: expectation failed"), std::string::npos) << out.str();

  std::ofstream(script) << "set Constants.counter 5\nfrobnicate\nexpect get Constants.counter == 5\n";
  // Emptied so that the search below can only match output of the second run.
  out.str("");
  EXPECT_EQ(driver->RunScript(script, out), 1) << "a refused command fails the script, which runs on";
  EXPECT_NE(out.str().find("1 command(s) refused"), std::string::npos) << out.str();
}

}  // namespace
