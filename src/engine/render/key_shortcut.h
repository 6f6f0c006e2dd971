#pragma once
// A key that works a button as a finger would: on the key's press the button at the centre of
// its rectangle is pressed, on its release released and clicked. The touch rules decide, as for
// a finger: a hidden button, one whose image takes no touches or one under a covering panel is
// not reached. Keys come from the keyboard, the driver's `key` or a game controller's buttons.
#include <string>

#include "engine/core/component.h"

namespace qf::render {

class KeyShortcut : public Component {
 public:
  std::string key;             // lower-case key name, as Input names keys
  std::string alternateKey;    // a second key for the same button; empty for none

  void Update() override;
  void OnDisable() override;

 private:
  void Press();
  void Release();
  bool held_ = false;
};

}  // namespace qf::render
