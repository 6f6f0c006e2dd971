#pragma once
// A key that works a button as a finger would, at the centre of the button's rectangle: its
// press taps the button at once (pressed, released and clicked), so a strike lands on the key's
// press; a `hold` button (block) is pressed while the key is held and released and clicked when
// it comes up. The touch rules decide, as for a finger: a hidden button, one whose image takes no
// touches or one under a covering panel is not reached. Keys come from the keyboard, the
// driver's `key` or a game controller's buttons.
#include <string>

#include "engine/core/component.h"

namespace qf::render {

class KeyShortcut : public Component {
 public:
  std::string key;             // lower-case key name, as Input names keys
  std::string alternateKey;    // a second key for the same button; empty for none
  bool hold = false;           // pressed for as long as the key is held, instead of tapped

  void Update() override;
  void OnDisable() override;

 private:
  void Press();
  void Release();
  bool held_ = false;
};

}  // namespace qf::render
