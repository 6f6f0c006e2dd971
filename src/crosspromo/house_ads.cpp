/*
 * Creates the house-ad widgets from their resource when the delayed call set up in Start comes
 * due, and keeps them across scene loads.
 */
#include "crosspromo/house_ads.h"

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

void HouseAds::CreateWidgets() {
  // A build may leave the house ads out; the ad framework runs on without them.
  if (!qf::Resources::Exists(resource)) {
    qf::Log::Warning("no house ads: there is no resource \"" + resource + "\"");
    return;
  }
  if (qf::GameObject* widgets = qf::Resources::Instantiate(resource)) qf::DontDestroyOnLoad(widgets);
}

QF_REGISTER_TYPE(HouseAds) {
  type.field("resource", &HouseAds::resource);
  type.field("delay", &HouseAds::delay);
  type.op("CreateWidgets", &HouseAds::CreateWidgets);
  // An empty text means the need is met. It makes the same test as CreateWidgets, so a missing
  // resource is reported as well as skipped.
  type.need("resource", [](const HouseAds& h) -> qf::Unmet {
    return qf::Resources::Exists(h.resource) ? "" : "no resource '" + h.resource + "': the house ads never show";
  });
}
