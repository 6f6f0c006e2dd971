#pragma once
// The shipped menu scene in a real program on a fresh data folder, driven through the driver's
// commands (docs/driver.md), for tests of a panel as the scene builds and wires it.
#include "support/scene_session.h"

namespace qf::test {

class MenuSceneSession : public SceneSession {
 protected:
  void SetUp() override { Open("MainMenu"); }
};

}  // namespace qf::test
