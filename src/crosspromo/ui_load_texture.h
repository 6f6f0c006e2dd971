#pragma once
// The image house ad: a panel with a promotional picture, the promoted game's icon and title,
// a store button and a close button. The two pictures are downloaded once into the persistent
// data folder; from then on every start shows them from there without touching the network.
// What to promote comes from AdConstants::crossPromoArray: picture address, package id,
// picture file name, title, icon address, icon file name.
#include <functional>
#include <optional>
#include <string>

#include "crosspromo/store_links.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/textures.h"

namespace qf {
class GameObject;
}

class UILoadTexture : public qf::Component {
 public:
  // The live widget, for the dispatcher's ad code 25; reads null once its object is gone.
  static inline qf::Ref<UILoadTexture> instance;

  qf::Ref<qf::ui::RawImage> crossPromoTexture;
  qf::Ref<qf::ui::RawImage> crossIconTexture;
  bool internetPossiblyAvailable = false;
  qf::Ref<qf::GameObject> crossAdWidget;
  qf::Ref<qf::ui::Text> gameNameTitle;
  std::string url;
  std::string iconUrl;
  bool showAdImmediatelyAfterLoad = true;
  bool isPromoLoaded = false;
  bool isIconLoaded = false;
  bool isAdLoaded = false;
  // Any answer from this address counts as being online; the shipped resource sets it. Empty
  // (a widget built without it) probes nothing and counts as offline.
  std::string connectivityProbeUrl;
  std::string storeHost = StoreLinks::kDefaultHost;

  // The pictures' names in ui::Textures, shown by the two raw images.
  static constexpr const char* kPictureTexture = "CrossPromoPicture";
  static constexpr const char* kIconTexture = "CrossPromoIcon";

  void Awake() override;
  void Start() override { StarterPack(); }

  void StarterPack();
  qf::Routine checkInternetFile(std::function<void(bool)> callback);
  qf::Routine LoadandSetTexture(float sec);
  void showCrossPromoStaticAd();
  void openUrl();
  void exitCrossPromotion();
  void LoadSprite(const std::string& path) { LoadPicture(path, crossPromoTexture.get(), kPictureTexture, keptPicture_); }
  void LoadIcon(const std::string& path) { LoadPicture(path, crossIconTexture.get(), kIconTexture, keptIcon_); }

 private:
  // showAdImmediatelyAfterLoad's show: everywhere but in a level.
  void OpenByItself();
  void OnProbe(bool connected);
  void SetTitle();
  void ResolveFiles();
  bool UseCache();
  // Reads, checks and decodes a cached picture into ui::Textures; a file that fails its check is
  // removed.
  bool KeepFile(const std::string& path, const char* textureName, std::string& keptFrom);
  void Keep(qf::ui::Picture picture, const std::string& path, const char* textureName, std::string& keptFrom);
  // Shows the picture of `path`, decoded only when what the texture holds came from elsewhere.
  void LoadPicture(const std::string& path, qf::ui::RawImage* widget, const char* textureName, std::string& keptFrom);

  std::string picturePath_, iconPath_;  // the cache files of this start
  std::string keptPicture_, keptIcon_;  // the files the two textures were decoded from
};
