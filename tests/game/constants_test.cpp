// Constants: the first-run preferences it fills in when a launch starts.
#include "state/constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "state/pref_keys.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using qf::Prefs;

// The four keys with the kind and value a first run stores.
const json kFirstRun = json::parse(R"({
  "MusicManager": {"kind": "string", "value": "true"},
  "SensitivityManager": {"kind": "float", "value": 1.0},
  "LevelManager": {"kind": "int", "value": 1},
  "FirstAd": {"kind": "int", "value": 0}
})");

// What a player's store holds after some play: every key differs from its first value.
void StorePlayedValues() {
  // The kinds match those of a first run, so a dump taken after play differs from the first one in
  // its values alone.
  Prefs::SetString(PrefKeys::MusicManager, "false");
  Prefs::SetFloat(PrefKeys::SensitivityManager, 0.25f);
  Prefs::SetInt(PrefKeys::LevelManager, 6);
  Prefs::SetInt(PrefKeys::FirstAd, 1);
}

class ConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    // stopAttack is static and outlives each test's world. The reset leaves it true, which the
    // last test relies on.
    Constants::ResetForLaunch();
  }
  void TearDown() override {
    // The store is closed here, before the fixture's temporary directory is destroyed.
    Prefs::Close();
    Constants::ResetForLaunch();
    qf::Log::SetEcho(true);
  }
  // One launch: open the store, run the boot object's first frame, save and close.
  void Launch() {
    // The store is still open on return, so a test can dump it straight away; closing it is left
    // to the test or to TearDown.
    Prefs::Open(file);
    {
      // The inner scope ends the world before the save.
      qf::World world;
      world.CreateObject("Constants")->AddComponent<Constants>();
      world.Frame(1.0 / 60);
    }
    Prefs::Save();
  }

  qf::test::TempDir dir;
  // Initialised from dir, which must therefore be declared first.
  std::string file = dir.file("prefs.db");
};

TEST_F(ConstantsTest, FirstRunStoresTheFourFirstValuesWithTheirKinds) {
  Launch();
  EXPECT_EQ(Prefs::Store().Dump(), kFirstRun);
  EXPECT_FALSE(Constants::stopAttack);
  // Reopening makes the second dump come from the file.
  Prefs::Close();
  Prefs::Open(file);
  EXPECT_EQ(Prefs::Store().Dump(), kFirstRun) << "they are committed, not only in memory";
}

TEST_F(ConstantsTest, LaterRunLeavesPresentKeysAsThePlayerLeftThem) {
  Prefs::Open(file);
  StorePlayedValues();
  Prefs::Save();
  const json played = Prefs::Store().Dump();
  Prefs::Close();

  Launch();
  EXPECT_EQ(Prefs::Store().Dump(), played);
  EXPECT_EQ(Prefs::GetString(PrefKeys::MusicManager), "false");
}

TEST_F(ConstantsTest, EachMissingKeyAloneGetsItsFirstValue) {
  for (auto& [key, first] : kFirstRun.items()) {
    SCOPED_TRACE(key);
    // The store is closed whenever this runs: the first pass has not opened it yet, and each pass
    // ends by closing it.
    std::filesystem::remove(file);
    Prefs::Open(file);
    Prefs::DeleteAll();
    StorePlayedValues();
    // Dumped while all four keys are present, then corrected for the one removed. With
    // LevelManager missing, the launch must restore 1 there while MusicManager stays "false",
    // SensitivityManager 0.25 and FirstAd 1.
    json expected = Prefs::Store().Dump();
    Prefs::DeleteKey(key);
    expected[key] = first;
    Prefs::Save();
    Prefs::Close();

    Launch();
    EXPECT_EQ(Prefs::Store().Dump(), expected);
    Prefs::Close();
  }
}

TEST_F(ConstantsTest, SetPrefsByItsOperationNameDoesTheSame) {
  Prefs::Open(file);
  Prefs::DeleteAll();
  qf::World world;
  auto* constants = world.CreateObject("Constants")->AddComponent<Constants>();
  const qf::TypeInfo* type = qf::Registry::Get().Of<Constants>();
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->Op("SetPrefs"), nullptr);
  // No frame runs in this test, so Start is not called and the values can come only from this
  // operation.
  type->Op("SetPrefs")->call(*constants, {});
  EXPECT_EQ(Prefs::Store().Dump(), kFirstRun);
  EXPECT_TRUE(Constants::stopAttack) << "only Start lifts the attack stop";
}

}  // namespace
