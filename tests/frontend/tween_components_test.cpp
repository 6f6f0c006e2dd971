// The panel animations: slides in to the canvas centre and out beyond the screen, growing and
// shrinking, punches and spins, and the easing each leaves as the default for later tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "frontend/tween_position.h"
#include "frontend/tween_rotation.h"
#include "frontend/tween_scaling.h"
#include "packages/tween/tween.h"

namespace {

using nlohmann::json;
using qf::GameObject;
using qf::Vec3;
using qf::tween::Ease;
using List = std::vector<json>;
// One simulated step. Run counts its time in these, so the durations below come out as whole
// numbers of frames, such as 30 for half a second.
constexpr double kFrame = 1.0 / 60;

// A 1080x1920 overlay canvas named "Canvas"; under it "Holder" (the panel's parent) and in it
// "Panel", 400x600, standing 100 right of and 50 above the centre, with the given component.
json Screen(const json& tweenComponent) {
  json panel = {{"name", "Panel"},
                {"components", List{{{"type", "RectTransform"},
                                     {"fields", {{"sizeDelta", {400, 600}}, {"anchoredPosition", {100, 50}}}}},
                                    tweenComponent}}};
  // The extra level gives the panel a parent that is not the canvas, so a test can see whether
  // closing hid the parent, the panel itself or neither.
  json holder = {{"name", "Holder"}, {"children", List{panel}}};
  return {{"name", "Canvas"},
          {"components", List{{{"type", "Canvas"}, {"fields", {{"referenceResolution", {1080, 1920}}}}},
                              {{"type", "RectTransform"}}}},
          {"children", List{holder}}};
}

class PanelTweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::ui::SetScreenSize(qf::Vec2(0.0f));
    // The default easing is one value shared by the whole process, and each panel overwrites it on
    // opening. It is put back both before and after a test so that no test inherits another's
    // easing.
    qf::tween::SetDefaultEase(Ease::OutQuad);
  }
  void TearDown() override {
    qf::tween::SetDefaultEase(Ease::OutQuad);
    qf::Log::SetEcho(true);
  }

  // Builds the objects from JSON, hands them to the world and returns the first root, or null when
  // nothing was built.
  GameObject* Build(const List& roots) {
    auto built = qf::BuildObjects(json{{"objects", roots}}, "tween-test");
    EXPECT_TRUE(built.ok()) << built.error;
    // The pointer has to be read before the move below empties the list; the object then lives as
    // long as the world keeps it.
    GameObject* first = built.objects.empty() ? nullptr : built.objects[0].get();
    world.Adopt(std::move(built.objects));
    return first;
  }
  // The panel of a fresh screen, its component's fields as given.
  GameObject* Panel(const std::string& type, const json& fields) {
    // The opening animation has already begun when this returns: the slide-in test reads the start
    // position without running a frame.
    GameObject* canvas = Build({Screen({{"type", type}, {"fields", fields}})});
    return canvas->Child("Holder")->Child("Panel");
  }
  void Run(double seconds) {
    // Rounding guards against a quotient such as 29.999..., which truncation would turn into one
    // frame too few and leave a tween just short of its end.
    for (long i = std::lround(seconds / kFrame); i > 0; --i) world.Frame(kFrame);
  }
  static void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
    EXPECT_NEAR(got.z, want.z, 0.01) << what;
  }

  qf::World world;
};

// Half of the 1080x1920 reference resolution. The standing position below adds the panel's
// anchored offset: 540 + 100 and 960 + 50.
constexpr Vec3 kCentre{540, 960, 0};
constexpr Vec3 kStanding{640, 1010, 0};  // where the panel's layout puts it

TEST_F(PanelTweenTest, SlidesInFromItsSideByItsOwnSizeAndRestsOnTheCanvasCentre) {
  struct Case {
    const char* side;
    Vec3 start;
  };
  // Left and right shift the start by the panel's width, top and bottom by its height. From the
  // left it starts at x = 640 - 400 = 240 with y still 1010, then ends at (540, 960), not back
  // where the layout put it.
  const Case cases[] = {{"SlideFromLeft", kStanding - Vec3(400, 0, 0)},
                        {"SlideFromRight", kStanding + Vec3(400, 0, 0)},
                        {"SlideFromTop", kStanding + Vec3(0, 600, 0)},
                        {"SlideFromBottom", kStanding - Vec3(0, 600, 0)}};
  for (const auto& c : cases) {
    GameObject* panel = Panel("TweenPosition", {{"transitionInType", c.side}, {"speed", 0.5}});
    ExpectNear(panel->transform.position(), c.start, c.side);
    Run(0.5);
    ExpectNear(panel->transform.position(), kCentre, c.side);
    // Destroying the root takes the canvas with it, so the next case builds on an empty world.
    Destroy(panel->root());
    world.Frame(kFrame);
  }
}

TEST_F(PanelTweenTest, CancelSlidesOutBeyondTheScreenWithTheCloseEasingThenHidesTheParent) {
  struct Case {
    const char* side;
    Vec3 target;
  };
  // Each target lies one full canvas size from the centre: 540 - 1080 = -540 to the left, 960 +
  // 1920 = 2880 to the top.
  const Case cases[] = {{"SlideOutToLeft", {-540, 960, 0}},
                        {"SlideOutToRight", {1620, 960, 0}},
                        {"SlideOutToTop", {540, 2880, 0}},
                        {"SlideOutToBottom", {540, -960, 0}}};
  for (const auto& c : cases) {
    GameObject* panel = Panel("TweenPosition", {{"transitionOutType", c.side}, {"speed", 0.25},
                                                {"close_Speed", 1.0}, {"openEasingType", "InQuad"},
                                                {"closeEasingType", "Linear"}});
    // Lets the slide-in finish, so that the slide-out starts exactly from the centre.
    Run(0.25);
    panel->GetComponent<TweenPosition>()->Cancel();
    EXPECT_EQ(qf::tween::DefaultEase(), Ease::Linear) << c.side;
    Run(0.5);
    // Half of close_Speed has passed, so linear easing is at the midpoint, x = 0 for the left
    // side. The opening InQuad would have covered only a quarter of the way, x = 270.
    ExpectNear(panel->transform.position(), (kCentre + c.target) * 0.5f, c.side);
    EXPECT_TRUE(panel->parent()->activeSelf()) << c.side;
    Run(0.5);
    ExpectNear(panel->transform.position(), c.target, c.side);
    EXPECT_FALSE(panel->parent()->activeSelf()) << c.side;
    Destroy(panel->root());
    world.Frame(kFrame);
  }
}

// Unlike Cancel, disabling leaves the default easing alone, and the slide goes on moving the panel
// although it is inactive.
TEST_F(PanelTweenTest, DisablingSlidesOutWithTheEasingInForceAndAReopenedPanelStaysOpen) {
  GameObject* panel = Panel("TweenPosition", {{"speed", 0.25}, {"close_Speed", 0.5},
                                              {"openEasingType", "InQuad"}, {"closeEasingType", "Linear"}});
  Run(0.25);
  panel->SetActive(false);
  EXPECT_EQ(qf::tween::DefaultEase(), Ease::InQuad);
  Run(0.25);
  // With no side given the panel leaves to the right. Half of the 0.5 s gives 0.5 * 0.5 = 0.25
  // under InQuad, so x = 540 + 1080 * 0.25 = 810; the linear close easing would give 1080.
  ExpectNear(panel->transform.position(), kCentre + (Vec3(1620, 960, 0) - kCentre) * 0.25f, "eased in");

  // Shown again before the slide-out ends: the slide-out must not hide it when its time is up.
  panel->SetActive(true);
  // Long enough to pass both the 0.25 s left of the slide-out and the whole new slide-in, so a
  // late hide would show here.
  Run(1);
  EXPECT_TRUE(panel->parent()->activeSelf());
  ExpectNear(panel->transform.position(), kCentre, "reopened");
}

TEST_F(PanelTweenTest, ScalingShrinksOnDisableOverItsOpeningTimeAndEasing) {
  GameObject* panel = Panel("TweenScaling", {{"_fromSize", {0, 0, 0}}, {"_toSize", {2, 2, 2}},
                                             {"speed", 1.0}, {"close_Speed", 4.0},
                                             {"openEasingType", "Linear"}, {"closeEasingType", "InQuad"}});
  Run(1);
  ExpectNear(panel->transform.localScale(), {2, 2, 2}, "open");
  panel->SetActive(false);
  Run(0.5);
  // The close settings would barely have moved it: an eighth of 4 s under InQuad leaves the scale
  // near 1.97.
  ExpectNear(panel->transform.localScale(), {1, 1, 1}, "halfway, linearly");
  Run(0.5);
  ExpectNear(panel->transform.localScale(), {0, 0, 0}, "closed");
  EXPECT_TRUE(panel->parent()->activeSelf());
}

TEST_F(PanelTweenTest, ScalingCancelShrinksOverTheCloseTimeThenHidesTheParent) {
  GameObject* panel = Panel("TweenScaling", {{"_fromSize", {0, 0, 0}}, {"_toSize", {1, 1, 1}},
                                             {"speed", 0.5}, {"close_Speed", 1.0},
                                             {"openEasingType", "Linear"}, {"closeEasingType", "InQuad"}});
  Run(0.5);
  panel->GetComponent<TweenScaling>()->Cancel();
  Run(0.5);
  // Halfway through close_Speed, InQuad has covered 0.25, so 1 - 0.25 = 0.75 remains. The opening
  // time of 0.5 s would already have brought the scale to 0.
  ExpectNear(panel->transform.localScale(), {0.75f, 0.75f, 0.75f}, "eased in");
  EXPECT_TRUE(panel->parent()->activeSelf());
  Run(0.5);
  ExpectNear(panel->transform.localScale(), {0, 0, 0}, "closed");
  EXPECT_FALSE(panel->parent()->activeSelf());
}

TEST_F(PanelTweenTest, TheLastPanelOpenedSetsTheEasingOfTweensThatFollow) {
  Panel("TweenScaling", {{"openEasingType", "InBounce"}});
  EXPECT_EQ(qf::tween::DefaultEase(), Ease::InBounce);
  Panel("TweenPosition", {{"openEasingType", "OutElastic"}});
  EXPECT_EQ(qf::tween::DefaultEase(), Ease::OutElastic);
  GameObject* other = world.CreateObject("Other");
  // This tween is given no easing of its own, so it shows the default that the second panel left
  // behind.
  EXPECT_EQ(qf::tween::Move(*other, {1, 0, 0}, 1)->ease(), Ease::OutElastic);
}

TEST_F(PanelTweenTest, RotationSpinsEndlesslyWhenLoopingAndCancelPunchesThenHidesItself) {
  qf::tween::SetDefaultEase(Ease::Linear);  // rotations take the default current when they begin
  GameObject* spinner = Panel("TweenRotation", {{"isLoop", true}, {"_toRotation", {0, 0, 90}}, {"speed", 1.0}});
  // Each loop adds to the last: 2.5 turns of 90 degrees make 225. Starting over each time would
  // end at 45.
  Run(2.5);
  qf::Quat q = spinner->transform.localRotation();
  // atan2 yields half the angle, hence the doubling. A quaternion and its negative are the same
  // rotation but give angles 360 apart; the remainder folds both into -180 to 180, so 225 reads as
  // -135.
  float z = std::remainder(glm::degrees(2 * std::atan2(q.z, q.w)), 360.0f);
  EXPECT_NEAR(z, -135, 0.5) << "225 degrees on";

  // The field here is spelled close_speed, with a small s, unlike the close_Speed of the other two
  // components.
  GameObject* punched = Panel("TweenRotation", {{"_toRotation", {0, 0, 20}}, {"_fromRotation", {0, 0, -20}},
                                                {"speed", 0.5}, {"close_speed", 0.5}, {"vibrato", 3}});
  Run(0.5);
  ExpectNear(punched->transform.localEulerAngles(), {0, 0, 0}, "back at the start");
  punched->GetComponent<TweenRotation>()->Cancel();
  Run(0.5);
  // This component's Cancel hides the panel itself and leaves the parent active, the reverse of
  // what the position and scaling panels are tested for.
  EXPECT_FALSE(punched->activeSelf());
  EXPECT_TRUE(punched->parent()->activeSelf());
}

}  // namespace
