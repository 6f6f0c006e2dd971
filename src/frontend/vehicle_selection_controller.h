#pragma once
// The garage: shows one fighter at a time with its speed and handling bars, buys a locked
// fighter with coins and records the fighter on show as the one to play. Fighters were vehicles
// once, hence the names. Every array is indexed by fighter and filled in by the scene, prices
// and specifications included.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

class VehicleSelectionController : public qf::Component {
 public:
  std::vector<qf::Ref<qf::GameObject>> allVehicles;  // the displayed fighter; one active at a time
  qf::Ref<qf::GameObject> insufficientCoins;         // pop-up: the coins do not cover the price
  qf::Ref<qf::GameObject> vehiclePrice;              // not driven by the code
  std::vector<int> priceOfVehicles;
  qf::Ref<qf::ui::Text> priceText;  // not driven by the code
  qf::Ref<qf::ui::Text> totalCoins;
  qf::Ref<qf::ui::Text> playerName;
  qf::Ref<qf::ui::Button> playButton;              // interactable only while an owned fighter is shown
  std::vector<qf::Ref<qf::ui::Button>> buyButton;  // not driven by the code
  qf::Ref<qf::ui::Button> buyBtn;                  // buys the fighter on show
  std::vector<qf::Ref<qf::ui::Image>> vehicleSpecification;  // bar 0 speed, bar 1 handling
  std::vector<qf::Ref<qf::ui::Image>> lockImage;             // shown while not owned
  std::vector<qf::Ref<qf::ui::Image>> greenImage;            // shown once owned
  std::vector<qf::Ref<qf::ui::Image>> vehiclePriceImages;    // shown while not owned
  std::vector<float> speed;     // bar fills, 0 to 1
  std::vector<float> handling;  // bar fills, 0 to 1
  std::vector<float> brake;     // no operation reads it
  int selectedVehicle = 0;      // the fighter last shown by VehicleToShow
  int count = 0;                // the fighter shown by next/previous browsing

  void Start() override;
  void OnEnable() override;
  void Update() override;

  void InitializeValues();
  void ResetValues();
  void NextButton();
  void PreviousButton();
  void VehicleToShow(int value);
  void VehicleSpecs(int num);
  void CheckVehicleIsLocked(int num);
  void BuyButton();
  void Buy(int num);
  void Disable();
  void Setting();
  void Play();

 private:
  void ShowCoins();
};
