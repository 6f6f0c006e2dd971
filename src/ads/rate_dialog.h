#pragma once
// The rate dialog created by the dispatcher's rate prompt (resource
// "NativeAndroidRateDialogMenu"): the first star click decides the rating; three stars or more
// lead to the store.
#include <string>
#include <vector>

#include "crosspromo/store_links.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

class NativeAndroidRateDialogListener : public qf::Component {
 public:
  qf::Ref<qf::ui::Image> gameIcon;
  std::string passiveStar;
  std::string activeStar;
  qf::Ref<qf::ui::Text> description;
  qf::Ref<qf::ui::Text> title;
  std::vector<qf::Ref<qf::ui::Image>> stars;  // position = star number - 1
  qf::Ref<qf::GameObject> finalPanel;
  qf::Ref<qf::ui::Button> rateButton;
  int index = 1;
  std::string storeHost = StoreLinks::kDefaultHost;

  void Start() override;
  void starsClicked(qf::GameObject* star);
  void rateInStoreClicked();
  void laterBtnClicked();
};
