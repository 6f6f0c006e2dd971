#pragma once
// The makers' inspector: F9 in any scene that carries the dispatcher's object opens an overlay
// over the game with everything that decides an ad. The applied document and where it came
// from, the switch, the delay clock and the counters, each network ad's state, the house ads'
// cache, the last decision records, and buttons that request each placement and load each
// network ad. The model is plain data, built headless; the overlay draws it with the GUI.
#include <string>
#include <vector>

#include "engine/core/component.h"

struct AdInspectorModel {
  struct Placement {
    std::string name;
    std::string list;       // its priority list, empty for the placements without one
    int counter = 0, count = 0;  // the counted placements' counter and configured count
    bool counted = false;
  };
  struct NetworkAd {
    int code;
    std::string name, unit, state;
  };
  struct HouseAd {
    std::string name, file;
    bool cached = false;  // its file is in the data folder
    bool loaded = false;  // its widget has the media ready
    bool present = false;  // its widget exists
  };

  bool dispatcher = false;  // a dispatcher exists to inspect
  std::string documentSource;  // "server", "shipped", "defaults", or empty before the boot applies one
  std::vector<std::string> documentProblems;  // why the documents tried first were refused
  std::vector<std::string> documentWarnings;  // what validate would say of the applied one
  int adSwitch = 1, adAfterPlay = 0, moreGamesChoice = 0;
  double delay = 0, delayLeft = 0;  // the delay and the seconds left of it now
  std::vector<Placement> placements;
  std::vector<NetworkAd> networkAds;
  std::vector<HouseAd> houseAds;
  std::vector<std::string> decisions;  // the newest records for people, oldest first

  // The overlay's text, one line an entry, as it is drawn: the newest decisions come before the
  // tables, so a small window keeps them.
  std::vector<std::string> Lines() const;
};

// The model as things stand now.
AdInspectorModel InspectAds();

class AdInspector : public qf::Component {
 public:
  static constexpr const char* kKey = "f9";
  static constexpr std::size_t kDecisionsShown = 6;
  bool open = false;

  void Update() override;
  void OnGUI() override;

  // The buttons' actions.
  void RequestPlacement(int placement);
  void LoadNetworkAd(int code);
};
