#pragma once
// The boot scene's start of the ad framework: obtains the ad configuration document (shipped,
// or from the server with the shipped one as fallback), applies it to the ad state, creates the
// dispatcher's persistent object, reports how the configuration was obtained and schedules the
// reminder notification.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adconfig/ads.h"
#include "engine/core/component.h"
#include "engine/core/text_asset.h"
#include "engine/net/web_request.h"

class AdloadPlistJsonData : public qf::Component {
 public:
  qf::TextAsset jsonfile;
  std::string androidLinkJson;
  qf::TextAsset Iosjsonfile;
  std::string iosLinkJson;
  int waitForSceneLoad = 2;
  bool isLocalJson = false;
  std::shared_ptr<qf::WebRequest> www;
  Ads adsObject;
  std::string adstate;
  bool waitForInternet = false;
  int loadingTime = 10;
  int loadTimer = 0;
  std::vector<std::string> NotificationTexts = {
      "Some Enemies Attacked The City Go and Kill Them", "Play Challeneging levels In Free Time",
      "Come Into Game And Clear The Area From Enemies", "Time To Show Your Skills"};

  // The command line may choose the mode over the scene's setting: --local-config, or
  // --config-url URL for the server mode with that address.
  struct ModeOverride {
    bool local = false;
    std::string url;
  };
  static inline std::optional<ModeOverride> commandLineMode;

  void Awake() override;
  void Start() override;

  qf::Routine GetServerJson();
  qf::Routine checkInternetFile(std::function<void(bool)> action);
  void isConnected(bool connected);
  void timer();
  void loadfromJson(const std::string& json);
  void KeysAssignment();
  void PreGameDialogs();
  void CustomNotifications();

  // How far the boot has come, 0 to 1, for the splash: waiting for the document (the wait's
  // share grows with the seconds waited), the document read, the ad state set from it.
  float progress() const;

 private:
  enum class Stage { Waiting, Read, Applied };
  Stage stage_ = Stage::Waiting;
  void UseShippedDocument();
  // Reads a document into adsObject; a document that cannot be applied falls back to the
  // shipped one and then to the record's defaults, so the boot always goes on.
  void ReadDocument(const std::string& json);
};
