// The fighting controls: each move's lock-out (immunity, stillness, the enemies' attack gate
// and the buttons it blocks), overlapping moves and the combo's long hold. Blocking against the
// shipped level's enemies and the combo buttons' cool-down are tested on the shipped scene
// (shipped_level_test.cpp, shipped_gameplay_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

class CombatControlsTest : public GameplayFixture {
 protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    Start();
    hud->SkipCutScene();
  }

  // What a running move holds: the fighter immune and still, the enemies holding back.
  void ExpectHeld(bool held) {
    EXPECT_EQ(Fighter()->tag, held ? "Untagged" : "Player");
    EXPECT_EQ(Body()->isKinematic, held);
    EXPECT_EQ(Constants::stopAttack, !held);
  }
};

struct LockOut {
  const char* move;
  void (*press)(GamePlayUIController&);
  double release;
  std::vector<int> blocked;  // of allButtons
  bool blocksSwing;          // the weapon-swing button stops being interactable
};

const LockOut kLockOuts[] = {
    {"punch", [](GamePlayUIController& hud) { hud.PunchButton(); }, 0.45, {1, 2}, false},
    {"kick", [](GamePlayUIController& hud) { hud.KickButton(); }, 0.4, {1}, false},
    {"weapon swing", [](GamePlayUIController& hud) { hud.PickUpButton(); }, 0.8, {}, true},
};

TEST_F(CombatControlsTest, EachMoveHoldsTheFightForItsLockOutAndBlocksOnlyItsButtons) {
  for (const LockOut& l : kLockOuts) {
    SCOPED_TRACE(l.move);
    Constants::stopAttack = true;
    auto expectLocked = [&] {
      ExpectHeld(true);
      for (int b = 0; b < kButtons; ++b) {
        const bool blocked = std::find(l.blocked.begin(), l.blocked.end(), b) != l.blocked.end();
        EXPECT_EQ(Touchable(b), !blocked) << "button " << b;
      }
      EXPECT_EQ(hud->pickUpAnimationButton->interactable, !l.blocksSwing);
    };
    l.press(*hud);
    expectLocked();
    Advance(l.release - 2 * kFrame);
    expectLocked();
    Advance(3 * kFrame);
    ExpectHeld(false);
    for (int b = 0; b < kButtons; ++b) EXPECT_TRUE(Touchable(b)) << "button " << b;
    EXPECT_TRUE(hud->pickUpAnimationButton->interactable);
  }
}

TEST_F(CombatControlsTest, PressingAMoveAgainRestartsItsLockOut) {
  for (const LockOut& l : kLockOuts) {
    SCOPED_TRACE(l.move);
    l.press(*hud);
    Advance(l.release / 2);
    l.press(*hud);
    Advance(l.release - 2 * kFrame);
    ExpectHeld(true);
    Advance(3 * kFrame);
    ExpectHeld(false);
  }
}

TEST_F(CombatControlsTest, TheFirstReleaseOfOverlappingMovesReopensTheGateWhileTheOtherStillRuns) {
  hud->KickButton();
  Advance(0.2);
  hud->PunchButton();
  Advance(0.2 + 2 * kFrame);  // the kick's release, the punch's 0.25 s still to run
  ExpectHeld(false);
  EXPECT_TRUE(Touchable(1));
  EXPECT_FALSE(Touchable(2));
  Advance(0.25);
  EXPECT_TRUE(Touchable(2));
}

TEST_F(CombatControlsTest, AComboKeepsTheFighterImmuneForFourPointEightSeconds) {
  struct Case {
    int val;
    qf::ui::Image* fill;
    qf::ui::Image* other;
  };
  for (Case c : {Case{0, hud->fillImageCombo1.get(), hud->fillImageCombo2.get()},
                 Case{1, hud->fillImageCombo2.get(), hud->fillImageCombo1.get()}}) {
    SCOPED_TRACE(c.val);
    c.fill->gameObject()->SetActive(false);
    c.other->gameObject()->SetActive(false);
    hud->Combo(c.val);
    EXPECT_EQ(hud->temp, c.val);
    EXPECT_TRUE(c.fill->gameObject()->activeSelf());
    EXPECT_FALSE(c.other->gameObject()->activeSelf());
    Advance(4.8 - 2 * kFrame);
    ExpectHeld(true);
    for (int b = 0; b < kButtons; ++b) EXPECT_EQ(Touchable(b), b < 2) << "button " << b;
    Advance(3 * kFrame);
    EXPECT_EQ(Fighter()->tag, "Player");
    EXPECT_FALSE(Body()->isKinematic);
    EXPECT_FALSE(Constants::stopAttack);  // the enemies hold on
    for (int b = 0; b < kButtons; ++b) EXPECT_TRUE(Touchable(b)) << "button " << b;
    Advance(7);
    EXPECT_TRUE(Constants::stopAttack);
  }
}

TEST_F(CombatControlsTest, AfterAComboTheEnemiesHoldForAWholeNumberOfSecondsFromTwoToSix) {
  std::set<long> holds;
  for (int seed = 0; seed < 40; ++seed) {
    qf::Random::Seed(seed);
    const double pressed = qf::Time::timeAsDouble();
    hud->Combo(seed % 2);
    while (!Constants::stopAttack && qf::Time::timeAsDouble() - pressed < 20) world.Frame(kFrame);
    // The call fires in the first frame that reaches its time.
    const double hold = qf::Time::timeAsDouble() - pressed - 4.8;
    const long whole = std::lround(std::floor(hold + 1e-6));
    EXPECT_LT(hold - whole, kFrame + 1e-6) << "seed " << seed << ": " << hold;
    holds.insert(whole);
  }
  EXPECT_EQ(holds, (std::set<long>{2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace gameplay_test
