#pragma once
// Brings the house-ad widgets into the run beside the dispatcher: creates their resource once,
// `delay` seconds after the dispatcher's object starts (as the boot hands over to the menu, so
// nothing of theirs happens during the boot), and keeps it across scene loads like the
// dispatcher itself.
#include <string>

#include "engine/core/component.h"

class HouseAds : public qf::Component {
 public:
  std::string resource = "CrossPromotion";
  float delay = 1;

  void Start() override { Invoke("CreateWidgets", delay); }
  void CreateWidgets();
};
