/*
 * Runs the garage screen on top of the preference store, which holds the coins and the ownership
 * of fighters. Start brings the lock, owned and price markers in line with the store;
 * VehicleToShow then puts one fighter on show, fills its bars and sets the buy and play buttons by
 * its ownership. BuyButton buys the fighter VehicleToShow last recorded in selectedVehicle, while
 * next and previous browse by count and only swap models. The registration also states which
 * references and list lengths the scene has to supply.
 */
#include "frontend/vehicle_selection_controller.h"

#include <string>

#include "engine/core/needs.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "frontend/menu_calls.h"
#include "state/constants.h"
#include "state/pref_keys.h"

using qf::Prefs;

namespace {

// A missing bar or an index outside the list leaves the fill as it was, so the bar keeps the value
// of the fighter shown before.
void SetFill(qf::ui::Image* bar, const std::vector<float>& values, int index) {
  if (bar && index >= 0 && index < static_cast<int>(values.size())) bar->fillAmount = values[index];
}

bool IsOwned(int fighter) { return Prefs::GetInt(PrefKeys::Vehicle(fighter)) != 0; }

// Fighter 0 is free: it is stored as owned before any marker or button reads the ownership,
// so a fresh install never shows it locked.
void OwnFirstFighter() { Prefs::SetInt(PrefKeys::Vehicle(0), 1); }

}  // namespace

void VehicleSelectionController::Start() {
  ResetValues();
  qf::SetShown(buyBtn.get(), false);
}

void VehicleSelectionController::OnEnable() { InitializeValues(); }

// Every frame, so that coins earned or spent elsewhere show while the garage is open.
void VehicleSelectionController::Update() { ShowCoins(); }

void VehicleSelectionController::ShowCoins() {
  if (totalCoins) totalCoins->text = std::to_string(Prefs::GetInt(PrefKeys::TotalCoins));
}

void VehicleSelectionController::InitializeValues() {
  ShowCoins();
  if (playerName) playerName->text = Prefs::GetString(PrefKeys::PlayerName);
}

void VehicleSelectionController::ResetValues() {
  OwnFirstFighter();
  // The price images set the number of fighters visited; the other two lists are read at the same
  // index.
  for (int i = 0; i < static_cast<int>(vehiclePriceImages.size()); ++i) {
    const bool owned = IsOwned(i);
    qf::SetShown(qf::ItemAt(lockImage, i), !owned);
    qf::SetShown(qf::ItemAt(greenImage, i), owned);
    qf::SetShown(qf::ItemAt(vehiclePriceImages, i), !owned);
  }
}

void VehicleSelectionController::NextButton() {
  // Browsing stops at the last fighter without wrapping round: with three fighters, count 2
  // returns. The cast comes before the subtraction, so an empty list gives -1 and returns too,
  // where an unsigned size would wrap to a huge number.
  if (count >= static_cast<int>(allVehicles.size()) - 1) return;
  ++count;
  qf::SetShown(qf::ItemAt(allVehicles, count), true);
  qf::SetShown(qf::ItemAt(allVehicles, count - 1), false);
}

void VehicleSelectionController::PreviousButton() {
  if (count <= 0) return;
  --count;
  qf::SetShown(qf::ItemAt(allVehicles, count), true);
  qf::SetShown(qf::ItemAt(allVehicles, count + 1), false);
}

void VehicleSelectionController::VehicleToShow(int value) {
  // Hides all models first, so it works whichever one was active; next and previous hide only the
  // neighbour they leave.
  for (auto& fighter : allVehicles) qf::SetShown(fighter.get(), false);
  qf::SetShown(qf::ItemAt(allVehicles, value), true);
  VehicleSpecs(value);
  CheckVehicleIsLocked(value);
  selectedVehicle = value;
}

void VehicleSelectionController::VehicleSpecs(int num) {
  SetFill(qf::ItemAt(vehicleSpecification, 0), speed, num);
  SetFill(qf::ItemAt(vehicleSpecification, 1), handling, num);
}

// Sets the buttons for the fighter and records it in Constants::selectedPlayer even when it is
// locked; the play button being off is what holds a locked one back. AIDeathScriptCustom later
// picks the exit arrow by that number.
void VehicleSelectionController::CheckVehicleIsLocked(int num) {
  OwnFirstFighter();
  const bool owned = IsOwned(num);
  qf::SetShown(buyBtn.get(), !owned);
  if (playButton) playButton->interactable = owned;
  Constants::selectedPlayer = num;
}

void VehicleSelectionController::BuyButton() { Buy(selectedVehicle); }

// Expects a fighter not yet owned: the price is taken without asking IsOwned, and
// CheckVehicleIsLocked hides the buy button for owned fighters.
void VehicleSelectionController::Buy(int num) {
  MenuCalls::PlayButtonSound();
  if (num < 0 || num >= static_cast<int>(priceOfVehicles.size())) return;  // no price, not for sale
  const int price = priceOfVehicles[num];
  const int coins = Prefs::GetInt(PrefKeys::TotalCoins);
  // Coins equal to the price are enough: 500 coins buy at 500 and leave 0, while 499 only bring up
  // the pop-up.
  if (coins < price) {
    qf::SetShown(insufficientCoins.get(), true);
    return;
  }
  Prefs::SetInt(PrefKeys::TotalCoins, coins - price);
  Prefs::SetInt(PrefKeys::Vehicle(num), 1);
  qf::SetShown(buyBtn.get(), false);
  qf::SetShown(qf::ItemAt(vehiclePriceImages, num), false);
  qf::SetShown(qf::ItemAt(lockImage, num), false);
  qf::SetShown(qf::ItemAt(greenImage, num), true);
  if (playButton) playButton->interactable = true;
  InitializeValues();
}

// Closes the pop-up that Buy opened; the component itself stays enabled.
void VehicleSelectionController::Disable() { qf::SetShown(insufficientCoins.get(), false); }

void VehicleSelectionController::Setting() { MenuCalls::PlayButtonSound(); }

// The move on to level selection is wired in the scene.
void VehicleSelectionController::Play() { MenuCalls::PlayButtonSound(); }

QF_REGISTER_TYPE(VehicleSelectionController) {
  using V = VehicleSelectionController;
  type.field("allVehicles", &V::allVehicles);
  type.field("insufficientCoins", &V::insufficientCoins);
  type.field("vehiclePrice", &V::vehiclePrice);
  type.field("priceOfVehicles", &V::priceOfVehicles);
  type.field("priceText", &V::priceText);
  type.field("totalCoins", &V::totalCoins);
  type.field("playerName", &V::playerName);
  type.field("playButton", &V::playButton);
  type.field("buyButton", &V::buyButton);
  type.field("buyBtn", &V::buyBtn);
  type.field("vehicleSpecification", &V::vehicleSpecification);
  type.field("lockImage", &V::lockImage);
  type.field("greenImage", &V::greenImage);
  type.field("vehiclePriceImages", &V::vehiclePriceImages);
  type.field("speed", &V::speed);
  type.field("handling", &V::handling);
  type.field("brake", &V::brake);
  type.field("selectedVehicle", &V::selectedVehicle);
  type.field("count", &V::count);
  type.op("InitializeValues", &V::InitializeValues);
  type.op("ResetValues", &V::ResetValues);
  type.op("NextButton", &V::NextButton);
  type.op("PreviousButton", &V::PreviousButton);
  type.op("VehicleToShow", &V::VehicleToShow);
  type.op("VehicleSpecs", &V::VehicleSpecs);
  type.op("CheckVehicleIsLocked", &V::CheckVehicleIsLocked);
  type.op("BuyButton", &V::BuyButton);
  type.op("Buy", &V::Buy);
  type.op("Disable", &V::Disable);
  type.op("Setting", &V::Setting);
  type.op("Play", &V::Play);
  using qf::needs::Wired;
  type.need("allVehicles", Wired(&V::allVehicles));
  // Every list by fighter holds an entry for each fighter shown.
  auto perFighter = [](auto member) {
    // An empty result means the need is met, and a longer list passes. Four prices for five
    // fighters report "holds 4 entries for 5 fighters".
    return [member](const V& v) -> qf::Unmet {
      const size_t held = (v.*member).size();
      if (held >= v.allVehicles.size()) return {};
      return "holds " + std::to_string(held) + " entries for " + std::to_string(v.allVehicles.size()) + " fighters";
    };
  };
  type.need("priceOfVehicles", perFighter(&V::priceOfVehicles));
  type.need("lockImage", perFighter(&V::lockImage));
  type.need("greenImage", perFighter(&V::greenImage));
  type.need("vehiclePriceImages", perFighter(&V::vehiclePriceImages));
  type.need("speed", perFighter(&V::speed));
  type.need("handling", perFighter(&V::handling));
  // Checked by position, not by fighter: VehicleSpecs reads only entries 0 and 1.
  type.need("vehicleSpecification", qf::needs::Positions(&V::vehicleSpecification, {"the speed bar", "the handling bar"}));
  type.need("insufficientCoins", Wired(&V::insufficientCoins));
  type.need("totalCoins", Wired(&V::totalCoins));
  type.need("playerName", Wired(&V::playerName));
  type.need("playButton", Wired(&V::playButton));
  type.need("buyBtn", Wired(&V::buyBtn));
}
