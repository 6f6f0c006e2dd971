// The makers' inspector: its model tells why a request showed nothing (the delay clock, the
// counters, each network ad's state, the records), and on the shipped dispatcher object F9 opens
// it in any scene and its buttons request placements and load network ads.
#include "ads/ad_inspector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/ad_network_state.h"
#include "adconfig/ad_vocabulary.h"
#include "ads/admob_ad_listener.h"
#include "ads/driven_game.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"
#include "support/test_support.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using A = AdConstants;

// The reference points into the model passed in. A temporary such as InspectAds() therefore serves
// only within one full expression; keep the model in a variable to use the entry longer.
const AdInspectorModel::NetworkAd& Ad(const AdInspectorModel& model, const std::string& name) {
  for (const auto& ad : model.networkAds)
    if (ad.name == name) return ad;
  throw std::runtime_error("no network ad " + name);
}

std::string ShippedDocument() {
  std::ifstream in(qf::test::SourceDir() + "/assets/config/androidJson.json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the dispatcher object by hand in a bare world, with no boot scene or loader, so each test
// drives time itself.
class AdInspectorModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    savedHeadless_ = qf::Application::headless();
    qf::Application::SetHeadless(true);
    qf::Prefs::Open("");
    qf::test::ResetLaunchState();
    // Applied after the reset because the ad constants are statics shared by the whole process.
    ApplyToAdConstants(ReadAds(ShippedDocument()).record);
    // Set by hand since no loader runs here; the model reports it back as its documentSource.
    A::documentSource = "shipped";
    // Set before the adapters exist, so the loads they start on their own already meet NoFill.
    for (const ::NetworkAd& ad : NetworkAds()) qf::sdk::Sandbox::ForceOutcome(*ad.unit, qf::sdk::LoadOutcome::NoFill);
    qf::GameObject* object = world_.CreateObject("AdController");
    object->tag = "UI";
    object->AddComponent<UnityAdListener>();
    object->AddComponent<FacebookAdListener>();
    object->AddComponent<AdmobAdListener>();
    object->AddComponent<AdController>();
    inspector_ = object->AddComponent<AdInspector>();
    world_.Frame(1.0 / 60);
  }
  void TearDown() override {
    qf::test::ResetLaunchState();
    qf::Application::SetHeadless(savedHeadless_);
  }
  // Costs one frame more than asked: Wait(4) moves the clock by 4 + 1/60 s. The flush sits between
  // the two steps so that the closing frame runs after it.
  void Wait(double seconds) {
    world_.Advance(seconds);
    qf::sdk::admob::Sandbox::Flush();
    world_.Frame(1.0 / 60);
  }

  // Declared before the world, so it is destroyed after it.
  qf::test::TempDataFolder data_;  // decisions.jsonl goes here
  qf::World world_;
  AdInspector* inspector_ = nullptr;
  bool savedHeadless_ = false;
};

TEST_F(AdInspectorModelTest, TellsWhyTheLastGameOverShowedNothing) {
  Wait(1);
  EXPECT_EQ(Ad(InspectAds(), "admob-static").state, "failed");
  inspector_->RequestPlacement(int(A::States::OnGameOver));
  // Taken with no frame in between, so loads started by the request are still under way.
  AdInspectorModel model = InspectAds();
  EXPECT_EQ(model.documentSource, "shipped");
  // Code 3 is warned about but not dropped: the placement's line below still lists it.
  EXPECT_THAT(model.documentWarnings, Contains("warning: onGameover \"6+5+1+2+3+21\": code 3 is no ad code"));
  // Asked to show, the adapters load their full-screen ads again.
  EXPECT_EQ(Ad(model, "admob-static").state, "loading");
  ASSERT_EQ(model.decisions.size(), 1u);
  // The record keeps the state each ad had when it was tried. That is why admob-static reads
  // failed here while the model already shows it loading.
  EXPECT_THAT(model.decisions[0], HasSubstr("OnGameOver: counter 1 of 1; tried 6 unity-video (loading): not shown, "
                                            "5 admob-video (failed): not shown, 1 admob-static (failed): not shown"));
  EXPECT_THAT(model.decisions[0], HasSubstr("21: reported NO-ADS-False; nothing shown"));
  EXPECT_THAT(model.Lines(), Contains("  OnGameOver  counter 1 of every 1  list 6+5+1+2+3+21"));

  // A load forced from the inspector ends with a fill once the network has one.
  Wait(1);
  EXPECT_EQ(Ad(InspectAds(), "audience-interstitial").state, "failed");
  // Only this unit changes to Fill; the others stay at NoFill.
  qf::sdk::Sandbox::ForceOutcome(A::fbInterstitial, qf::sdk::LoadOutcome::Fill);
  inspector_->LoadNetworkAd(AdCode::kAudienceInterstitial);
  EXPECT_EQ(Ad(InspectAds(), "audience-interstitial").state, "loading");
  Wait(1);
  EXPECT_EQ(Ad(InspectAds(), "audience-interstitial").state, "loaded");
}

TEST_F(AdInspectorModelTest, ShowsTheDelayClockAfterAReturn) {
  // The pause and the return together start the delay clock at its full 10 s.
  world_.SendApplicationPause(true);
  world_.SendApplicationPause(false);
  Wait(4);
  const AdInspectorModel model = InspectAds();
  // 10 - 4 - 1/60 leaves about 5.983 s, which the text line rounds to 6.0.
  EXPECT_NEAR(model.delayLeft, 10 - 4 - 1.0 / 60, 1e-6);
  EXPECT_THAT(model.Lines(), Contains(::testing::StartsWith("Delay 10.0 s: 6.0 s left")));
}

// On the shipped resource, through the real program: F9 opens the overlay in the menu scene,
// and its buttons act.
TEST(AdInspectorDrivenTest, F9OpensItAndItsButtonsRequestPlacements) {
  qf::test::TempDir dir;
  qf::test::CopyHermeticAssets(dir);
  const std::string output = qf::test::RunDrivenGame(dir, R"(wait 4
expect scene == "MainMenu"
expect get @AdInspector open == false
key down f9
frames 1
key up f9
frames 1
expect get @AdInspector open == true
expect gui buttons contains "Request OnPause"
expect gui buttons contains "Load admob-rewarded"
decisions
gui press Request OnPause
frames 1
decisions
gui press Close (F9)
frames 2
expect get @AdInspector open == false
)");
  // A script command that fails answers with ok false, so this one check covers every expect in
  // the script.
  EXPECT_THAT(output, ::testing::Not(HasSubstr("\"ok\":false"))) << output;
  // The match starts at the opening bracket of the array, so the record must come first in its
  // reply. One of the two decisions replies matching is enough.
  EXPECT_THAT(output, HasSubstr("decisions -> {\"ok\":true,\"value\":[{\"count\":1,\"counter\":1,\"list\":\"1+2+3+21\"")) << output;
}

}  // namespace
