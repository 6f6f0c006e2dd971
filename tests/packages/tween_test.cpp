// The tween package: the easing curves, tweens on game time, incremental loops, punches and
// completion.
#include "packages/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "packages/tween/ease.h"

namespace {

using qf::Vec3;
using qf::tween::Ease;
namespace tween = qf::tween;
// Checks the easing and punch functions by value, then runs tweens on an object in a small world
// and reads its transform after a known number of frames. The default ease is shared by the whole
// program, so the fixture sets it to Linear, which makes half the time half the way, and sets
// OutQuad on leaving. Run turns seconds into frames of this length, and the expected values count
// on that.
constexpr double kFrame = 1.0 / 60;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < tween::kEaseCount; ++i) {
    Ease ease = Ease(i);
    EXPECT_EQ(tween::Evaluate(ease, 0), 0.0f) << tween::EaseName(ease);
    EXPECT_EQ(tween::Evaluate(ease, 1), 1.0f) << tween::EaseName(ease);
    // Progress outside 0 to 1 is held at the nearer end, so a frame that overshoots the duration
    // cannot carry a value past its end.
    EXPECT_EQ(tween::Evaluate(ease, -0.5f), 0.0f) << tween::EaseName(ease);
    EXPECT_EQ(tween::Evaluate(ease, 1.5f), 1.0f) << tween::EaseName(ease);
  }
}

TEST(EaseTest, CurvesFollowTheirStandardEquations) {
  const float pi = std::numbers::pi_v<float>;
  struct Case {
    Ease ease;
    float t, want;
  };
  // The wanted values are worked out by hand from the formulas. InOutCubic at 0.75 is 1 - 0.5^3 /
  // 2 = 0.9375. InBack at 0.5 is about -0.088, below the start, and OutElastic at 0.5 is 1 +
  // 0.03125 * 0.5 = 1.0156, past the end: values between the ends may leave 0 to 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f},
      {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
      {Ease::OutSine, 0.5f, std::sin(pi / 4)},
      {Ease::InOutSine, 0.25f, (1 - std::cos(pi / 4)) / 2},
      {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {Ease::OutExpo, 0.5f, 1 - std::pow(2.0f, -5.0f)},
      {Ease::InOutExpo, 0.25f, std::pow(2.0f, -5.0f) / 2},
      {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InOutCirc, 0.25f, (1 - std::sqrt(0.75f)) / 2},
      {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {Ease::OutBack, 0.5f, 1 + 0.25f * (1.70158f - 0.5f * 2.70158f)},
      {Ease::OutBounce, 0.5f, 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f},
      {Ease::InBounce, 0.5f, 1 - (7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f)},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutElastic, 0.5f, 1 + std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * pi / 0.3f)},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(tween::Evaluate(c.ease, c.t), c.want, 1e-4) << tween::EaseName(c.ease) << " at " << c.t;
}

TEST(EaseTest, InOutFlashIsSymmetricAndFlashesBackOnItsWay) {
  bool fellBack = false;
  float previous = 0;
  for (int i = 1; i < 100; ++i) {
    float t = float(i) / 100;
    float value = tween::Evaluate(Ease::InOutFlash, t);
    // The second half mirrors the first, f(1 - t) = 1 - f(t), which also forces the middle to be
    // 0.5. The falls counted below are what tell this curve from a steadily rising one.
    EXPECT_NEAR(tween::Evaluate(Ease::InOutFlash, 1 - t), 1 - value, 1e-5) << t;
    fellBack |= value < previous;
    previous = value;
  }
  EXPECT_TRUE(fellBack);
  EXPECT_NEAR(tween::Evaluate(Ease::InOutFlash, 0.5f), 0.5f, 1e-6);
}

TEST(EaseTest, SceneFilesNameCurvesByTheirFixedNumbersOrNames) {
  struct Case {
    int number;
    const char* name;
  };
  // Saved scenes may hold either form, so renumbering or renaming a curve would change or break
  // them. Reading accepts both, while Get gives back the name.
  const Case cases[] = {{0, "Linear"},     {1, "InBack"},     {7, "InOutBack"},  {12, "InOutFlash"},
                        {16, "InOutSine"}, {17, "InQuad"},    {19, "InSine"},    {20, "OutBack"},
                        {24, "OutElastic"}, {29, "OutSine"}};
  qf::detail::NoRefs refs;
  for (const auto& c : cases) {
    Ease byNumber{}, byName{};
    qf::ValueTraits<Ease>::Set(byNumber, c.number, refs);
    qf::ValueTraits<Ease>::Set(byName, c.name, refs);
    EXPECT_EQ(byNumber, byName) << c.name;
    EXPECT_EQ(qf::ValueTraits<Ease>::Get(byNumber), c.name);
  }
  Ease out{};
  // A number without a curve is an error and does not fall back to some default curve.
  EXPECT_THROW(qf::ValueTraits<Ease>::Set(out, 30, refs), qf::FieldError);
}

TEST(PunchTest, SwingsShrinkAndOnlyTheElasticOnesPassTheStart) {
  struct Case {
    float t;
    int vibrato;
    float elasticity, want;
  };
  // Vibrato 4 splits the time into four swings that peak at 0.125, 0.375, 0.625 and 0.875. The
  // peaks shrink by a quarter of the punch at a time: 1, 0.75, 0.5. Swings back are also
  // multiplied by the elasticity, so the second one at 0.5 gives -0.75 * 0.5 = -0.375.
  const Case cases[] = {
      {0.0f, 4, 1.0f, 0.0f},     {0.125f, 4, 1.0f, 1.0f},   // the first swing is the whole punch
      {0.375f, 4, 1.0f, -0.75f}, {0.375f, 4, 0.5f, -0.375f}, // swinging back, by the elasticity
      {0.375f, 4, 0.0f, 0.0f},   {0.625f, 4, 0.0f, 0.5f},   // no elasticity: never past the start
      {1.0f, 4, 1.0f, 0.0f},     {0.5f, 1, 1.0f, 1.0f},     // ends where it began; one swing
      {0.5f, 0, 1.0f, 1.0f},                                // no vibrato still swings once
  };
  for (const auto& c : cases)
    EXPECT_NEAR(tween::PunchOffset(c.t, c.vibrato, c.elasticity), c.want, 1e-5)
        << "t " << c.t << " vibrato " << c.vibrato << " elasticity " << c.elasticity;
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { tween::SetDefaultEase(Ease::Linear); }
  void TearDown() override { tween::SetDefaultEase(Ease::OutQuad); }

  // Whole frames of 1/60 s. Tweens made between frames take their first step in the next one.
  void Run(double seconds) {
    // Rounds to the nearest frame, because the division can land just under a whole number and
    // cutting it off would lose a frame.
    for (long i = std::lround(seconds / kFrame); i > 0; --i) world.Frame(kFrame);
  }

  static void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
  }
  static float ZDegrees(const qf::GameObject* o) {
    qf::Quat q = o->transform.rotation();
    // Holds for turns about z alone, where the quaternion's z and w are the sine and cosine of
    // half the angle. The remainder folds full turns away, so 225 reads as -135.
    return std::remainder(glm::degrees(2 * std::atan2(q.z, q.w)), 360.0f);  // -180..180
  }

  qf::World world;
  qf::GameObject* object = world.CreateObject("Mover");
};

TEST_F(TweenTest, MoveLandsExactlyAtItsEndAndCompletesOnce) {
  object->transform.setLocalPosition({10, 0, 0});
  int completions = 0;
  tween::Move(*object, {110, 50, 0}, 1.0f)->OnComplete([&] { ++completions; });
  Run(0.5);
  ExpectNear(object->transform.position(), {60, 25, 0}, "halfway");
  EXPECT_EQ(completions, 0);
  Run(0.5);
  // Compared without tolerance: the last step has to set the end value itself, not a sum of small
  // steps that comes close to it.
  EXPECT_EQ(object->transform.position(), Vec3(110, 50, 0));
  EXPECT_EQ(completions, 1);
  // Running on shows that a finished tween does not report again and has left the running list.
  Run(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tween::RunningCount(), 0u);
}

TEST_F(TweenTest, StandsStillWhileTheTimeScaleIsZero) {
  tween::Scale(*object, {3, 3, 3}, 1.0f);
  Run(0.25);
  world.clock.setTimeScale(0);
  Run(5);
  // A quarter of the way from 1 to 3 is 1.5. The five paused seconds add nothing, so another
  // quarter second after the pause gives 2.
  ExpectNear(object->transform.localScale(), {1.5f, 1.5f, 1.5f}, "paused");
  world.clock.setTimeScale(1);
  Run(0.25);
  ExpectNear(object->transform.localScale(), {2, 2, 2}, "resumed");
}

TEST_F(TweenTest, TakesTheDefaultEaseCurrentWhenItIsMade) {
  tween::SetDefaultEase(Ease::InQuad);
  auto made = tween::Move(*object, {100, 0, 0}, 1.0f);
  tween::SetDefaultEase(Ease::OutCubic);
  Run(0.5);
  EXPECT_EQ(made->ease(), Ease::InQuad);
  // InQuad at half time gives 0.5^2 = 0.25, so x is 25. Had the later default been picked up,
  // OutCubic would give 87.5.
  EXPECT_NEAR(object->transform.position().x, 25, 0.5);
}

TEST_F(TweenTest, IncrementalLoopsAddEachLoopOnWhereTheLastEnded) {
  // -1 loops without end. Two and a half loops of 90 degrees make 225.
  tween::Rotate(*object, {0, 0, 90}, 1.0f)->SetLoops(-1);
  Run(2.5);
  EXPECT_NEAR(ZDegrees(object), -135, 0.5);  // 225 degrees on

  qf::GameObject* mover = world.CreateObject("Second");
  int completions = 0;
  // A loop starts from where the one before ended: 1.25 s is two and a half loops of 10, so x is
  // 25, and the third ends at 30. The completion belongs to the whole set of loops, not to a
  // single one.
  tween::Move(*mover, {10, 0, 0}, 0.5f)->SetLoops(3).OnComplete([&] { ++completions; });
  Run(1.25);
  ExpectNear(mover->transform.position(), {25, 0, 0}, "two and a half loops");
  Run(1);
  ExpectNear(mover->transform.position(), {30, 0, 0}, "three loops");
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RotateTakesTheShortWayRound) {
  tween::Rotate(*object, {0, 0, 270}, 1.0f);
  Run(0.5);
  // 270 degrees is the same heading as -90, so halfway is -45; the long way round would pass 135.
  EXPECT_NEAR(ZDegrees(object), -45, 0.5);
  Run(0.5);
  EXPECT_NEAR(ZDegrees(object), -90, 0.01);
}

TEST_F(TweenTest, PunchRotationSwingsOutByThePunchAndComesBackToTheStart) {
  object->transform.setLocalEulerAngles({0, 0, 10});
  // Two swings of half a second peak at 0.25 s and 0.75 s. The first adds the full 30 to the
  // starting 10; the second goes back by half the punch, 15, and reaches -5.
  tween::PunchRotation(*object, {0, 0, 30}, 1.0f, 2, 1.0f);
  Run(0.25);
  EXPECT_NEAR(ZDegrees(object), 40, 0.5);
  Run(0.5);
  EXPECT_NEAR(ZDegrees(object), 10 - 15, 0.5);
  Run(0.25);
  EXPECT_NEAR(ZDegrees(object), 10, 1e-3);
}

TEST_F(TweenTest, KilledOrOrphanedTweensStopWithoutCompleting) {
  qf::GameObject* doomed = world.CreateObject("Doomed");
  int completions = 0;
  auto killed = tween::Move(*object, {100, 0, 0}, 1.0f);
  killed->OnComplete([&] { ++completions; });
  tween::Move(*doomed, {100, 0, 0}, 1.0f)->OnComplete([&] { ++completions; });
  Run(0.5);
  // Killing leaves the object where it is, near 50, without a jump to the end. A tween whose
  // object is destroyed also ends, and neither calls its completion.
  killed->Kill();
  qf::Destroy(doomed);
  Run(2);
  EXPECT_NEAR(object->transform.position().x, 50, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tween::RunningCount(), 0u);
}

TEST_F(TweenTest, ATweenOfNoLengthLandsInOneFrameEvenWhenEndless) {
  int completions = 0;
  tween::Move(*object, {5, 0, 0}, 0)->SetLoops(2).OnComplete([&] { ++completions; });
  qf::GameObject* spinner = world.CreateObject("Spinner");
  // Endless loops of no length could not be run out within a frame, so this one makes a single
  // loop to 90 degrees and ends. The finite tween above still does both its loops, 5 + 5 = 10.
  tween::Rotate(*spinner, {0, 0, 90}, 0)->SetLoops(-1);
  world.Frame(kFrame);
  EXPECT_EQ(object->transform.position(), Vec3(10, 0, 0));
  EXPECT_NEAR(ZDegrees(spinner), 90, 0.01);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tween::RunningCount(), 0u);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
  // The callback adds a tween while the first is finishing, so the update must cope with a new one
  // at that point. The second has to start by the next frame to land within the one second.
  tween::Move(*object, {10, 0, 0}, 0.5f)->OnComplete([this] { tween::Move(*object, {10, 20, 0}, 0.5f); });
  Run(1.0);
  EXPECT_EQ(object->transform.position(), Vec3(10, 20, 0));
}

}  // namespace
