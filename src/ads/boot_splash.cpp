/*
 * Copies the loader's progress into the bar at every update.
 */
#include "ads/boot_splash.h"

#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"

void BootSplash::Update() {
  // With either reference unset the bar simply keeps its value.
  if (loader && progressBar) progressBar->value = loader->progress();
}

QF_REGISTER_TYPE(BootSplash) {
  type.field("loader", &BootSplash::loader);
  type.field("progressBar", &BootSplash::progressBar);
  type.need("loader", qf::needs::Wired(&BootSplash::loader));
  type.need("progressBar", qf::needs::Wired(&BootSplash::progressBar));
}
