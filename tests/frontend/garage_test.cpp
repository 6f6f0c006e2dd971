// The garage: ownership markers, showing and browsing fighters, buying with coins, and the coin
// label following the balance.
#include "frontend/vehicle_selection_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/scene_shapes.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "state/constants.h"
#include "state/pref_keys.h"
#include "frontend/menu_scene_session.h"

namespace {

using qf::GameObject;
using qf::Prefs;

constexpr int kFighters = 3;

// A garage of three fighters priced 0, 100 and 250, each display with its own lock, owned and
// price markers; fighter 0 on show, as the scene starts it.
class GarageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    Prefs::Open("");
    Constants::ResetForLaunch();
    // 300 coins cover either locked fighter alone: buying fighter 1 leaves 200, buying fighter 2
    // leaves 50.
    Prefs::SetInt(PrefKeys::TotalCoins, 300);
    Prefs::SetString(PrefKeys::PlayerName, "Mira");

    panel = world.CreateObject("VehicleSelectionPanel");
    // The panel stays off while the fields are filled, so the controller starts only in Open,
    // after a test has stored the preferences it needs.
    panel->SetActive(false);
    garage = panel->AddComponent<VehicleSelectionController>();
    garage->priceOfVehicles = {0, 100, 250};
    // No two bar values of one fighter are equal and no value repeats within a list, so a bar
    // filled from the wrong list or index is noticed.
    garage->speed = {0.5f, 0.8f, 0.4f};
    garage->handling = {0.6f, 0.5f, 0.9f};
    for (int i = 0; i < kFighters; ++i) {
      GameObject* display = world.CreateObject("Fighter" + std::to_string(i), panel);
      display->SetActive(i == 0);
      garage->allVehicles.push_back(display);
      // The lists run in parallel: index i means the same fighter in the displays, the prices, the
      // bars and all three kinds of marker.
      garage->lockImage.push_back(Marker("Lock", display));
      garage->greenImage.push_back(Marker("Owned", display));
      garage->vehiclePriceImages.push_back(Marker("PriceTag", display));
    }
    // The order is part of the setup: the tests read the speed bar at position 0 and the handling
    // bar at position 1.
    for (const char* bar : {"Speed", "Handling"}) garage->vehicleSpecification.push_back(Marker(bar, panel));
    garage->totalCoins = world.CreateObject("Coins", panel)->AddComponent<qf::ui::Text>();
    garage->playerName = world.CreateObject("Name", panel)->AddComponent<qf::ui::Text>();
    garage->playButton = world.CreateObject("Play", panel)->AddComponent<qf::ui::Button>();
    garage->buyBtn = world.CreateObject("Buy", panel)->AddComponent<qf::ui::Button>();
    popup = world.CreateObject("InsufficientCoins", panel);
    popup->SetActive(false);
    garage->insufficientCoins = popup;
  }
  void TearDown() override {
    // The selected fighter is static state and would carry over into the next test.
    Constants::ResetForLaunch();
    Prefs::Close();
  }

  qf::ui::Image* Marker(const std::string& name, GameObject* parent) {
    return world.CreateObject(name, parent)->AddComponent<qf::ui::Image>();
  }
  // Activation starts the controller the first time; the frame then lets its per-frame work run.
  // On a panel that is already active, only the frame has an effect.
  void Open() {
    panel->SetActive(true);
    Frame();
  }
  void Frame() { world.Frame(1.0 / 60); }

  // Lock, owned and price markers of a fighter as shown: {lock, owned, price}.
  std::vector<bool> Markers(int fighter) const {
    // activeSelf reads an object's own flag and ignores its parents, so the markers of a fighter
    // whose display is hidden can be checked as well.
    return {garage->lockImage[fighter]->gameObject()->activeSelf(), garage->greenImage[fighter]->gameObject()->activeSelf(),
            garage->vehiclePriceImages[fighter]->gameObject()->activeSelf()};
  }
  std::vector<bool> Displayed() const {
    std::vector<bool> shown;
    for (auto& display : garage->allVehicles) shown.push_back(display->activeSelf());
    return shown;
  }
  bool BuyShown() const { return garage->buyBtn->gameObject()->activeSelf(); }
  // Play is blocked by making the button not interactable, while the Buy button is hidden
  // altogether; the two helpers read different properties for that reason.
  bool PlayAllowed() const { return garage->playButton->interactable; }

  // Both lists follow the order that Markers returns: lock, owned, price.
  const std::vector<bool> kOwnedMarkers{false, true, false};
  const std::vector<bool> kLockedMarkers{true, false, true};

  // The world owns the objects behind the plain pointers below, so none of them may be used after
  // it is gone.
  qf::World world;
  GameObject* panel = nullptr;
  GameObject* popup = nullptr;
  VehicleSelectionController* garage = nullptr;
};

TEST_F(GarageTest, FreshInstallShowsTheFreeFighterOwnedFromTheFirstStart) {
  Open();
  // SetUp stores no ownership, so this 1 was written by the controller's own start.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Vehicle(0)), 1);
  EXPECT_EQ(Markers(0), kOwnedMarkers);
  EXPECT_EQ(Markers(1), kLockedMarkers);
  EXPECT_EQ(Markers(2), kLockedMarkers);
  EXPECT_FALSE(BuyShown());
  EXPECT_EQ(garage->totalCoins->text, "300");
  EXPECT_EQ(garage->playerName->text, "Mira");
}

TEST_F(GarageTest, StartShowsEveryFighterBoughtEarlierAsOwned) {
  // Stored before Open, because the start is what turns saved ownership into markers.
  Prefs::SetInt(PrefKeys::Vehicle(2), 1);
  Open();
  EXPECT_EQ(Markers(1), kLockedMarkers);
  EXPECT_EQ(Markers(2), kOwnedMarkers);
}

TEST_F(GarageTest, ShowingAFighterShowsItAloneWithItsBarsAndRecordsItEvenWhenLocked) {
  Open();
  garage->VehicleToShow(2);
  EXPECT_EQ(Displayed(), (std::vector<bool>{false, false, true}));
  // Bar 0 takes speed[2] = 0.4 and bar 1 takes handling[2] = 0.9.
  EXPECT_FLOAT_EQ(garage->vehicleSpecification[0]->fillAmount, 0.4f);
  EXPECT_FLOAT_EQ(garage->vehicleSpecification[1]->fillAmount, 0.9f);
  EXPECT_EQ(garage->selectedVehicle, 2);
  EXPECT_EQ(Constants::selectedPlayer, 2) << "recorded although it cannot be played";
  EXPECT_TRUE(BuyShown());
  EXPECT_FALSE(PlayAllowed());

  // Going back to an owned fighter must undo everything the locked one changed: the display, the
  // recorded choice, Buy and Play.
  garage->VehicleToShow(0);
  EXPECT_EQ(Displayed(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Constants::selectedPlayer, 0);
  EXPECT_FALSE(BuyShown());
  EXPECT_TRUE(PlayAllowed());
}

TEST_F(GarageTest, BrowsingMovesOnlyTheDisplayAndStopsAtBothEnds) {
  Open();
  garage->PreviousButton();
  EXPECT_EQ(Displayed(), (std::vector<bool>{true, false, false}));
  // Four steps from fighter 0 with three fighters: two reach fighter 2 and the other two must
  // leave the display and count there.
  for (int i = 0; i < kFighters + 1; ++i) garage->NextButton();
  EXPECT_EQ(Displayed(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(garage->count, kFighters - 1);
  garage->PreviousButton();
  EXPECT_EQ(Displayed(), (std::vector<bool>{false, true, false}));
  // Browsing changes count but not the selection. Play goes with the selected fighter, still the
  // free one, so it stays allowed while fighter 1 is on display.
  EXPECT_EQ(garage->selectedVehicle, 0);
  EXPECT_EQ(Constants::selectedPlayer, 0);
  EXPECT_TRUE(PlayAllowed());
}

// One purchase of fighter 2, priced 250: the coins before it, whether it goes through, and the
// coins left.
struct BuyCase {
  const char* what;
  int coins;
  bool bought;
  int coinsAfter;
};

TEST_F(GarageTest, BuyingTakesThePriceWhenTheCoinsCoverItAndOtherwiseOpensThePopup) {
  // The cases sit around the price: 250 - 250 = 0 still buys, 400 - 250 = 150 leaves change, and
  // 249 is refused with nothing taken.
  const BuyCase cases[] = {
      {"exactly the price", 250, true, 0},
      {"more than the price", 400, true, 150},
      {"one coin short", 249, false, 249},
  };
  for (const BuyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have bought the fighter, so its ownership is removed to make each case
    // start from a locked one.
    Prefs::DeleteKey(PrefKeys::Vehicle(2));
    Prefs::SetInt(PrefKeys::TotalCoins, c.coins);
    Open();
    // The panel stays active between cases, so from the second one on Open brings no fresh start.
    // The garage has to take up the new preferences through these calls instead.
    garage->ResetValues();
    garage->VehicleToShow(2);
    // BuyButton takes no index; it buys the fighter that VehicleToShow chose just before.
    garage->BuyButton();

    EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalCoins), c.coinsAfter);
    EXPECT_EQ(garage->totalCoins->text, std::to_string(c.coinsAfter));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Vehicle(2)), c.bought ? 1 : 0);
    EXPECT_EQ(Markers(2), c.bought ? kOwnedMarkers : kLockedMarkers);
    EXPECT_EQ(BuyShown(), !c.bought);
    EXPECT_EQ(PlayAllowed(), c.bought);
    EXPECT_EQ(popup->activeSelf(), !c.bought);
    // Closing the garage also closes the popup, which keeps a refused purchase from leaving it
    // open on the next visit.
    garage->Disable();
    EXPECT_FALSE(popup->activeSelf());
  }
}

TEST_F(GarageTest, ABoughtFighterStaysOwnedWhenShownAgain) {
  Open();
  // 300 - 100 = 200. Showing the fighter again must not charge a second time, which would leave
  // 100.
  garage->Buy(1);
  garage->VehicleToShow(0);
  garage->VehicleToShow(1);
  EXPECT_FALSE(BuyShown());
  EXPECT_TRUE(PlayAllowed());
  EXPECT_EQ(Prefs::GetInt(PrefKeys::TotalCoins), 200) << "bought once";
}

TEST_F(GarageTest, TheCoinLabelFollowsChangesMadeElsewhereWithinAFrame) {
  Open();
  Prefs::SetInt(PrefKeys::TotalCoins, 350);  // a reward granted while the garage is open
  // Nobody tells the garage about the new balance; the frame is what lets the label catch up.
  Frame();
  EXPECT_EQ(garage->totalCoins->text, "350");
}

TEST_F(GarageTest, ReopeningTheGarageShowsTheNameEnteredMeanwhile) {
  Open();
  panel->SetActive(false);
  Prefs::SetString(PrefKeys::PlayerName, "Tomas");
  panel->SetActive(true);
  // No frame is run after the panel comes back, so the name must be refreshed by the activation
  // itself, not by a later update.
  EXPECT_EQ(garage->playerName->text, "Tomas");
}

// ---- The garage as the menu scene builds and wires it -------------------------------------------

class GarageSceneTest : public qf::test::MenuSceneSession {
 protected:
  // fighters is built from garage, so garage has to be declared first.
  const std::string garage = "Canvas/VehicleSelectionPanel";
  const std::string fighters = garage + "/Fighters/";
};

TEST_F(GarageSceneTest, EveryFighterHasAPriceBarsAndMarkersAndTheFirstIsFree) {
  const nlohmann::json fields = Run("get " + garage + " VehicleSelectionController")["fields"];
  const size_t n = fields["allVehicles"].size();
  EXPECT_GE(n, 4u);
  EXPECT_LE(n, 6u);
  // Each list is read with the same fighter index, so a shorter one in the scene would leave some
  // fighter without a price, a bar or a marker.
  for (const char* list : {"priceOfVehicles", "speed", "handling", "lockImage", "greenImage", "vehiclePriceImages"})
    EXPECT_EQ(fields[list].size(), n) << list;
  EXPECT_EQ(fields["priceOfVehicles"][0], 0);
  // The values are used as fill amounts, where 1 is a full bar and 0 would show nothing.
  for (size_t i = 0; i < n; ++i)
    for (const char* bar : {"speed", "handling"})
      EXPECT_TRUE(fields[bar][i] > 0.0 && fields[bar][i] <= 1.0) << bar << " of fighter " << i;
}

TEST_F(GarageSceneTest, ANewPlayerSavesUpBuysTheSecondFighterAndGoesOnToTheLevels) {
  Run("call " + garage + " SetActive true");
  Run("frames 1");
  EXPECT_EQ(Run("get " + garage + "/Coins/Value Text.text"), "50");
  EXPECT_EQ(Run("get " + garage + "/PlayerName Text.text"), "You");
  EXPECT_TRUE(Active(fighters + "Fighter0/Owned"));
  EXPECT_FALSE(Active(fighters + "Fighter0/Lock"));

  // Every fighter's display carries its own Next button, so the path names the fighter on show.
  Run("click " + fighters + "Fighter0/Next");
  EXPECT_TRUE(Active(fighters + "Fighter1"));
  EXPECT_FALSE(Active(fighters + "Fighter0"));
  EXPECT_TRUE(Active(fighters + "Fighter1/Lock"));
  // The scene's click must do more than NextButton, which on its own leaves the selection and Play
  // as they were: here Play is blocked as soon as the locked fighter appears.
  EXPECT_EQ(Run("get " + garage + "/PlayButton Button.interactable"), false);
  Run("click " + garage + "/BuyButton");
  ASSERT_TRUE(Active(garage + "/InsufficientCoinsPopup")) << "50 coins do not buy the second fighter";
  Run("click " + garage + "/InsufficientCoinsPopup/Box/OkButton");
  EXPECT_FALSE(Active(garage + "/InsufficientCoinsPopup"));

  // The price is read from the scene, so the test survives a new price as long as it stays above
  // the 50 coins a new player has.
  const int price = Run("get " + garage + " VehicleSelectionController.priceOfVehicles.1");
  Run("prefs set TotalCoins " + std::to_string(price));
  Run("frames 1");
  EXPECT_EQ(Run("get " + garage + "/Coins/Value Text.text"), std::to_string(price));
  Run("click " + garage + "/BuyButton");
  // The balance was set to exactly the price, so the purchase must leave 0.
  EXPECT_EQ(Run("prefs get TotalCoins")["value"], 0);
  EXPECT_TRUE(Active(fighters + "Fighter1/Owned"));
  EXPECT_FALSE(Active(fighters + "Fighter1/Lock"));

  Run("click " + garage + "/PlayButton");
  // Buying must also have made fighter 1 the selected one, since Play passes that choice on to the
  // level screen.
  EXPECT_EQ(Run("get Constants.selectedPlayer"), 1);
  EXPECT_TRUE(Active("Canvas/LevelSelectionPanel"));
  EXPECT_FALSE(Active(garage));
}

// Each portrait is drawn from fighter N's figure as the arena has it (the gameplay scene's
// fighterN, colours and height alike), into the picture its image shows, and the garage's
// figures stay out of any arena.
TEST_F(GarageSceneTest, EachPortraitIsTheArenaFigureOfItsFighterAndNoArenaDrawsIt) {
  std::ifstream in(qf::test::SourceDir() + "/assets/scenes/Gameplay.json");
  const nlohmann::json arena = nlohmann::json::parse(in);
  // Gives the fields of the Figure component on the arena's fighter with this number, or a null
  // value when there is none; the null check in the loop then stops the test with a clear failure.
  auto arenaFigure = [&](size_t index) {
    for (const auto& root : arena["objects"])
      if (root.value("id", "") == "fighter" + std::to_string(index))
        for (const auto& c : root["components"])
          if (c["type"] == "Figure") return c["fields"];
    return nlohmann::json();
  };
  const size_t n = Run("get " + garage + " VehicleSelectionController")["fields"]["allVehicles"].size();
  Run("call " + garage + " SetActive true");
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("fighter " + std::to_string(i));
    const std::string figure = fighters + "Fighter" + std::to_string(i) + "/Portrait/Figure";
    // Only one fighter is on show when the garage opens. Each one is switched on here and stays
    // on, so every figure is live once the loop ends.
    Run("call " + fighters + "Fighter" + std::to_string(i) + " SetActive true");
    const nlohmann::json shown = Run("get " + figure + " Figure")["fields"], drawn = arenaFigure(i);
    ASSERT_FALSE(drawn.is_null());
    // The colour loop skips fields the arena leaves out; requiring this one makes sure that at
    // least one colour is really compared.
    ASSERT_TRUE(drawn.contains("bodyColor"));
    for (const char* field : {"bodyColor", "legColor", "skinColor"})  // the arena's own or the default
      if (drawn.contains(field))
        EXPECT_EQ(shown[field].get<std::vector<float>>(), drawn[field].get<std::vector<float>>()) << field;
    // An arena figure without a height counts as height 1.
    EXPECT_FLOAT_EQ(shown["height"].get<float>(), drawn.value("height", 1.0f));
    const std::string picture = Run("get " + figure + " FigurePortrait.texture");
    EXPECT_FALSE(picture.empty());
    // The portrait draws into a named texture and the image shows one by name; the picture appears
    // only when the two names match.
    EXPECT_EQ(Run("get " + figure + " RawImage.texture"), picture);
  }
  // This count gives the next check its meaning: all n figures exist, so an empty scene shows that
  // they were left out and not merely absent.
  EXPECT_EQ(qf::render::Figure::live().size(), n);
  EXPECT_TRUE(qf::render::CollectScene({0, 1, -10}).empty());
}

}  // namespace
