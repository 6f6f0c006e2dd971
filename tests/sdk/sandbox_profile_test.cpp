// The sandbox's profile: the shipped default, loading a file, entries over "default", refusals
// that keep the profile in use, and the driver's overrides on top.
#include <fstream>

#include <gmock/gmock.h>

#include "sdk/sandbox/sandbox.h"
#include "support/test_support.h"
#include "sdk/sandbox_fixture.h"

namespace qf::sdk::test {
namespace {

using ::testing::HasSubstr;

// The tests write JSON to a file, load it into the sandbox and read back through ProfileFor what a
// unit ends up with. The settings form layers: the driver's overrides win over the unit's own
// entry, that over the file's "default", and fields given nowhere still get a value. A refused
// file returns false with a message and leaves the layers as they were.
class SandboxProfileTest : public SandboxTest {
 protected:
  // The counter gives each text its own path, starting with profile-1.json, so a path found in an
  // error message points to exactly one text.
  std::string Write(const std::string& text) {
    std::string path = dir.file("profile-" + std::to_string(++files) + ".json");
    std::ofstream(path) << text;
    return path;
  }
  // Returns the result and the message instead of asserting as UseProfile does, so the caller
  // decides whether a refusal is a failure.
  bool Load(const std::string& text, std::string& error) { return Sandbox::LoadProfile(Write(text), error); }

  qf::test::TempDir dir;
  int files = 0;
};

TEST_F(SandboxProfileTest, ShippedProfileFillsEverythingSoonAndLetsEveryAdFinish) {
  UnitProfile unit = Sandbox::ProfileFor("any-unit");
  EXPECT_EQ(unit.load, LoadOutcome::Fill);
  EXPECT_GT(unit.latency, 0);
  // A bound rather than an exact value, so the shipped latency can be changed within it. Tests
  // elsewhere that wait 0.6 s under the shipped profile need it to stay below that.
  EXPECT_LE(unit.latency, 1.0);
  EXPECT_EQ(unit.user, UserAction::Finish);
  EXPECT_TRUE(unit.validation);
  EXPECT_FALSE(Log::Contains("ads sandbox"));  // the shipped file itself parsed
}

TEST_F(SandboxProfileTest, UnitEntriesOverrideDefaultFieldByField) {
  std::string error;
  ASSERT_TRUE(Load(R"({
    "default": {"latency": 2, "user": "skip"},
    "unit-a": {"load": "nofill"},
    "unit-b": {"latency": 0, "user": "stay", "watch": 3, "validation": "failure", "load": "error"}
  })", error)) << error;

  // "unit-a" sets only `load` and takes latency 2 and "skip" from "default"; "x" has no entry and
  // takes everything from there.
  UnitProfile a = Sandbox::ProfileFor("unit-a"), b = Sandbox::ProfileFor("unit-b"), other = Sandbox::ProfileFor("x");
  EXPECT_EQ(a.load, LoadOutcome::NoFill);
  EXPECT_EQ(a.latency, 2);
  EXPECT_EQ(a.user, UserAction::Skip);
  EXPECT_EQ(b.load, LoadOutcome::Error);
  // An explicit 0 replaces the default of 2; it is not read as a missing value.
  EXPECT_EQ(b.latency, 0);
  EXPECT_EQ(b.user, UserAction::Stay);
  EXPECT_EQ(b.watch, 3);
  EXPECT_FALSE(b.validation);
  EXPECT_EQ(other.load, LoadOutcome::Fill);
  EXPECT_EQ(other.latency, 2);
}

TEST_F(SandboxProfileTest, BadProfilesAreRefusedWithTheReasonAndTheOldProfileStays) {
  std::string error;
  // The latency of 3 marks this profile. Finding it again after each refusal shows that the bad
  // file was not applied even in part.
  ASSERT_TRUE(Load(R"({"default": {"latency": 3}})", error)) << error;
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "must be an object"},
      {R"({"default": {"load": "maybe"}})", "\"default\".load must be"},
      {R"({"u": {"user": "wander"}})", "\"u\".user must be one of"},
      {R"({"u": {"latency": -1}})", "\"u\".latency must be a number of seconds"},
      {R"({"u": {"watch": "long"}})", "\"u\".watch must be a number of seconds"},
      {R"({"u": {"validation": true}})", "\"u\".validation must be"},
      {R"({"u": {"latenc": 1}})", "unknown field \"latenc\""},
      {R"({"u": 5})", "\"u\" must be an object"},
      {"{\"default\": {", "not valid JSON"},
      {R"({"u": {"latency": 1e400}})", "1e400"},  // beyond a double: refused, not thrown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write(c.text);
    // Cleared so that a refusal without a message shows up as an empty string and not as the
    // previous case's text.
    error.clear();
    EXPECT_FALSE(Sandbox::LoadProfile(path, error));
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr(c.reason));
    // "u" is the unit named in most of the bad files and has no entry in the good one, so it has
    // to fall back to the default of 3.
    EXPECT_EQ(Sandbox::ProfileFor("u").latency, 3);
  }
  EXPECT_FALSE(Sandbox::LoadProfile(dir.file("missing.json"), error));
  EXPECT_THAT(error, HasSubstr("missing.json"));
}

TEST_F(SandboxProfileTest, OverridesApplyOnTopOfTheProfileUntilTheRunEnds) {
  std::string error;
  ASSERT_TRUE(Load(R"({"default": {"latency": 4}, "u": {"load": "error"}})", error)) << error;
  {
    World inner;  // a world of its own, so that its end ends the run
    // Outcome and latency are overridden separately. The outcome covers the unit's own "error",
    // the latency the 4 it inherits from "default".
    Sandbox::ForceOutcome("u", LoadOutcome::Fill);
    Sandbox::SetLatency("u", 0.25);
    EXPECT_EQ(Sandbox::ProfileFor("u").load, LoadOutcome::Fill);
    EXPECT_EQ(Sandbox::ProfileFor("u").latency, 0.25);
    EXPECT_EQ(Sandbox::ProfileFor("v").latency, 4);  // other units keep theirs
  }
  // The run's overrides went with the world; the loaded profile stays.
  EXPECT_EQ(Sandbox::ProfileFor("u").load, LoadOutcome::Error);
  EXPECT_EQ(Sandbox::ProfileFor("u").latency, 4);

  // Reset also puts the shipped profile back.
  Sandbox::Reset();
  EXPECT_EQ(Sandbox::ProfileFor("u").load, LoadOutcome::Fill);
  EXPECT_LT(Sandbox::ProfileFor("u").latency, 4);
}

}  // namespace
}  // namespace qf::sdk::test
