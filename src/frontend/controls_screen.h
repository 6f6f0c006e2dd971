#pragma once
// The controls screen: one row a bindable move, each showing the key that works it now. A
// row's button waits for the next key pressed and gives the move to it (the key's former move
// goes to the row's former key); Escape gives up waiting. The bindings are kept in the data
// folder's key file as they change.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

class ControlsScreen : public qf::Component {
 public:
  std::vector<std::string> gameKeys;            // the key each row's move is read by ("j" punches)
  std::vector<qf::Ref<qf::ui::Text>> keyLabels;  // per row, the key that works it now
  qf::Ref<qf::ui::Text> hint;                   // what the screen waits for
  std::string idleHint = "CLICK A KEY TO CHANGE IT";

  void OnEnable() override;
  void OnDisable() override;

  // Waits for the key of row `row`.
  void Rebind(int row);
  // Every move back on the game's own key.
  void ResetKeys();

 private:
  void Refresh();
  void Take(int row, const std::string& key);
};
