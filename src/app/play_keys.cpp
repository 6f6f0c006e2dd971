/*
 * Builds the key table that Program::Start hands to the play input.
 */
#include "app/play_keys.h"

namespace qf {

render::PlayKeys FightKeys() {
  render::PlayKeys keys;
  keys.right = {"d", "right"};
  keys.left = {"a", "left"};
  keys.up = {"w", "up"};
  keys.down = {"s", "down"};
  // Controller button first, then the key it stands for: "a" here is the button, not the key that
  // walks left.
  keys.buttons = {{"a", "j"}, {"b", "k"}, {"x", "u"}, {"y", "i"},
                  {"rightshoulder", "l"}, {"leftshoulder", "o"},
                  {"start", "escape"}, {"back", "escape"},
                  {"dpup", "up"}, {"dpdown", "down"}, {"dpleft", "left"}, {"dpright", "right"}};
  return keys;
}

}  // namespace qf
