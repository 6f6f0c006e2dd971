/*
 * Keeps a promotional video in the cache folder and plays it in a panel. Awake finds the player
 * and Start checks the cached file: a playable one sets isAdLoaded and may open at once, otherwise
 * testVideoDownload fetches, checks and stores one for later. playVideo opens the panel only when
 * isAdLoaded is set, and PlayVideo starts the player unless the saved click preference forbids it.
 * downloadGame counts clicks and sets that preference, so clicks decide whether later calls still
 * play.
 */
#include "crosspromo/video_downloader.h"

#include "adconfig/ad_constants.h"
#include "analytics/analytics_manager.h"
#include "crosspromo/cache_file.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "state/pref_keys.h"

using qf::Log;

namespace {

// Positions in AdConstants::crossPromoVideoAd.
enum Position : size_t { kVideoUrl = 0, kPackage = 1, kVideoFile = 2 };
constexpr size_t kMaxVideoBytes = 64 * 1024 * 1024;  // a trailer, not a film

std::string Config(Position position) { return HouseAdCache::At(AdConstants::crossPromoVideoAd, position); }

void Report(const std::string& status) { AnalyticsManager::Instance()->crossPromotionAnalysis(status); }

}  // namespace

void VideoDownloader::Awake() {
  instance = this;
  // PlayVideo does nothing while videoPlayer is unset, so a widget without a player still runs the
  // rest of its code.
  if (VideoPlayerGO) videoPlayer = VideoPlayerGO->GetComponent<qf::VideoPlayer>();
}

void VideoDownloader::Start() {
  // Comes before the offline return so that the panel is closed on that path too.
  if (videoAdWidget) videoAdWidget->SetActive(false);
  if (qf::WebRequest::IsOffline()) return;  // the player switched the network off: no house ads
  ResolveFile();
  // A cached file that cannot be played (a page saved as the video, a cut file) is removed and
  // downloaded again rather than kept for good.
  const std::string path = HouseAdCache::Path(videoFile_);
  // "is missing" only serves as a non-empty fault that leads to the download; it is not logged,
  // because Discard below is limited to a file that exists.
  std::string fault = HouseAdCache::Exists(path) ? HouseAdCache::CheckVideo(path) : "is missing";
  if (fault.empty()) {
    isAdLoaded = true;
    if (showAdImmediatelyAfterLoad) playVideo();
    return;
  }
  if (HouseAdCache::Exists(path)) HouseAdCache::Discard(path, fault);
  StartCoroutine(testVideoDownload());
}

// Resolved once a start, so that a name that is not safe costs one error line, not one a use.
void VideoDownloader::ResolveFile() {
  // The name doubles as the mark that this is done, so playVideo can call it again at no cost.
  if (!videoFile_.empty()) return;
  videoFile_ = HouseAdCache::FileName(AdConstants::crossPromoVideoAd, kVideoFile, AdDefaults::kVideoFile,
                                      HouseAdCache::Kind::Video);
  HouseAdCache::AdoptOldFile(videoFile_);
}

qf::Routine VideoDownloader::testVideoDownload() {
  const std::string address = Config(kVideoUrl);
  if (address.empty()) {
    Log::Info("no video url found");
    co_return;
  }
  qf::WebRequestOptions options;
  // The whole body is held in memory until Write stores it, so the transfer is given a limit: 64 *
  // 1024 * 1024 = 67,108,864 bytes.
  options.max_body_bytes = kMaxVideoBytes;
  auto request = qf::WebRequest::Get(address, options);
  // Starts the seconds counter, first after one second and then every second; the string must
  // match the name under which timer is registered below.
  InvokeRepeating("timer", 1, 1);
  qf::WaitUntil arrived{[request] { return request->isDone(); }};
  co_await arrived;
  // Marks the end of the transfer, failed or not; isAdLoaded tells whether there is a video to
  // play.
  isDownloaded = true;
  const qf::WebResult& result = request->result();
  // An empty body is refused even with a good status, before anything is written.
  if (!result.ok || result.body.empty()) {
    std::string why = !result.error.empty() ? result.error
                      : !result.ok          ? "status " + std::to_string(result.status)
                                            : "an empty body";
    Log::Warning("house ad video " + address + ": " + why);
    co_return;
  }
  // CheckVideo opens its file by path, so it runs on the side file; a download it refuses never
  // takes the video's name.
  auto written = HouseAdCache::Write(HouseAdCache::Path(videoFile_), result.body, HouseAdCache::CheckVideo);
  // Write fills at most one of the two texts: `refused` for bad content, logged as a warning, and
  // `error` for trouble with the disk, logged as an error.
  if (!written.refused.empty()) {
    Log::Warning("house ad video " + address + ": the download " + written.refused);
    co_return;
  }
  if (!written.error.empty()) {
    Log::Error("Exception in Native Ad: " + written.error);
    co_return;
  }
  // Playable from now on, by ad code 26; it opens by itself only at a start that finds it cached.
  isAdLoaded = true;
}

void VideoDownloader::timer() {
  ++loadTimer;
  if (loadingTimeText) loadingTimeText->text = std::to_string(loadTimer);
}

void VideoDownloader::playVideo() {
  if (!isAdLoaded || AdConstants::checkPackageAppIsPresent(Config(kPackage))) return;
  if (videoAdWidget) videoAdWidget->SetActive(true);
  ResolveFile();
  // Passes "/houseads/NAME", and PlayVideo puts the data folder in front; the leading slash is
  // therefore needed, and a full path would not work.
  PlayVideo(HouseAdCache::InDataFolder(videoFile_));
  Report("VIDEO-PLAYED");
}

void VideoDownloader::PlayVideo(const std::string& fileName) {
  // Any saved value other than 0 stops playback, not just the 1 that setPrefValue writes.
  if (getPrefValue() != 0 || !videoPlayer) return;
  videoPlayer->url = qf::Application::persistentDataPath() + fileName;
  videoPlayer->Play();
}

void VideoDownloader::downloadGame() {
  if (std::string package = Config(kPackage); !package.empty())
    qf::Application::OpenURL(StoreLinks::AppDetails(storeHost, package));
  Report("VIDEO-CLICKED");
  // Counting from 0, the first two clicks leave 1 and 2, and the third finds 2 and saves the
  // preference. Later clicks find 3 or more and do not save it again.
  if (clickCount == 2) setPrefValue();
  ++clickCount;
}

void VideoDownloader::disableAd() {
  if (videoAdWidget) videoAdWidget->SetActive(false);
}

// PrefKeys::kAbsentVideoClicked stands in for a preference not yet saved, so its value decides
// whether the video plays before the third click.
int VideoDownloader::getPrefValue() { return qf::Prefs::GetInt(PrefKeys::VideoClicked, PrefKeys::kAbsentVideoClicked); }

void VideoDownloader::setPrefValue() { qf::Prefs::SetInt(PrefKeys::VideoClicked, 1); }

// Static members outlive the widget, so a new launch within the same process would otherwise
// inherit the old click count. The saved preference is not touched.
void VideoDownloader::ResetForLaunch() {
  instance = nullptr;
  clickCount = 0;
}

QF_REGISTER_TYPE(VideoDownloader) {
  type.field("loadingTime", &VideoDownloader::loadingTime);
  type.field("loadTimer", &VideoDownloader::loadTimer);
  type.field("isDownloaded", &VideoDownloader::isDownloaded);
  type.field("videoAdWidget", &VideoDownloader::videoAdWidget);
  type.field("VideoPlayerGO", &VideoDownloader::VideoPlayerGO);
  type.field("loadingTimeText", &VideoDownloader::loadingTimeText);
  type.field("showAdImmediatelyAfterLoad", &VideoDownloader::showAdImmediatelyAfterLoad);
  type.field("videoPlayer", &VideoDownloader::videoPlayer);
  type.field("isAdLoaded", &VideoDownloader::isAdLoaded);
  type.field("storeHost", &VideoDownloader::storeHost);
  type.staticField("clickCount", &VideoDownloader::clickCount);
  type.op("timer", &VideoDownloader::timer);
  type.op("playVideo", &VideoDownloader::playVideo);
  type.op("downloadGame", &VideoDownloader::downloadGame);
  type.op("disableAd", &VideoDownloader::disableAd);
  type.need("videoAdWidget", qf::needs::Wired(&VideoDownloader::videoAdWidget));
  // The player is taken from this object when the widget starts.
  type.need("VideoPlayerGO", [](const VideoDownloader& v) -> qf::Unmet {
    if (!v.VideoPlayerGO) return "not wired";
    // Makes the same lookup as Awake; an empty text means the need is met.
    return v.VideoPlayerGO->GetComponent<qf::VideoPlayer>() ? "" : "'" + v.VideoPlayerGO->Path() + "' has no VideoPlayer";
  });
}
