#pragma once
// The video house ad: a panel with a video surface, a store button and a close button. The video
// is downloaded once into the persistent data folder and plays from there. What to promote comes
// from AdConstants::crossPromoVideoAd: video address, package id, file name. After the third
// store-button press in one run, "VideoClicked" keeps the video from starting for good.
#include <string>

#include "crosspromo/store_links.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphics.h"
#include "engine/video/video_player.h"

namespace qf {
class GameObject;
}

class VideoDownloader : public qf::Component {
 public:
  // The live widget, for the dispatcher's ad code 26; reads null once its object is gone.
  static inline qf::Ref<VideoDownloader> instance;
  static inline int clickCount = 0;  // store-button presses in this run

  // A scene setting kept so that scenes which set it still load; the download never waits on it.
  int loadingTime = 10;
  int loadTimer = 0;
  bool isDownloaded = false;
  qf::Ref<qf::GameObject> videoAdWidget;
  qf::Ref<qf::GameObject> VideoPlayerGO;
  qf::Ref<qf::ui::Text> loadingTimeText;
  bool showAdImmediatelyAfterLoad = true;
  qf::Ref<qf::VideoPlayer> videoPlayer;
  bool isAdLoaded = false;
  std::string storeHost = StoreLinks::kDefaultHost;

  void Awake() override;
  void Start() override;

  qf::Routine testVideoDownload();
  void timer();
  void playVideo();
  void PlayVideo(const std::string& fileName);
  void downloadGame();
  void disableAd();
  int getPrefValue();
  void setPrefValue();

  // Back to a launch: no widget, no presses (tests).
  static void ResetForLaunch();

 private:
  void ResolveFile();
  std::string videoFile_;  // the cache file name of this start
};
