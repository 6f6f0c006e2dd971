#pragma once
// The shipped menu scene in a real program on a fresh data folder, driven through the driver's
// commands (docs/driver.md), for tests of a panel as the scene builds and wires it.
#include "support/shipped_scene_session.h"

namespace qf::test {

class MenuSceneSession : public ShippedSceneSession {
 protected:
  MenuSceneSession() : ShippedSceneSession("MainMenu") {}
};

}  // namespace qf::test
