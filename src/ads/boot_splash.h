#pragma once
// The boot scene's splash: a bar that follows the boot's progress (the ad configuration it waits
// for), from the first frame until the menu takes over.
#include "ads/ad_loader.h"
#include "engine/core/component.h"
#include "engine/ui/controls.h"

class BootSplash : public qf::Component {
 public:
  qf::Ref<AdloadPlistJsonData> loader;
  qf::Ref<qf::ui::Slider> progressBar;

  void Start() override { Update(); }
  void Update() override;
};
