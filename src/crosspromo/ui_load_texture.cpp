/*
 * Gets the promoted game's picture and icon from the cache or the network and shows them in a
 * panel. Awake hides the panel and publishes the instance; StarterPack then tries the cached files
 * and, failing that, goes through the probe, OnProbe and LoadandSetTexture. Both ways end with the
 * pictures in ui::Textures and isAdLoaded set, which showCrossPromoStaticAd requires before it
 * opens the panel. ResolveFiles must run before the cache paths are used. keptPicture_ and
 * keptIcon_ record which file each texture stands for, so that showing the panel need not decode
 * it again.
 */
#include "crosspromo/ui_load_texture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "adconfig/ad_constants.h"
#include "analytics/analytics_manager.h"
#include "crosspromo/cache_file.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/ui/textures.h"
#include "state/scene_names.h"

using qf::Log;

namespace {

// Positions in AdConstants::crossPromoArray.
enum Position : size_t { kPictureUrl = 0, kPackage = 1, kPictureFile = 2, kTitle = 3, kIconUrl = 4, kIconFile = 5 };
constexpr const char* kDefaultPictureFile = "image.png";
constexpr const char* kDefaultIconFile = "icon.png";

// Reads the list anew on each call, so a changed configuration is seen; a position past its end
// gives an empty text.
std::string Config(Position position) { return HouseAdCache::At(AdConstants::crossPromoArray, position); }

void Report(const std::string& status) { AnalyticsManager::Instance()->crossPromotionAnalysis(status); }

// Why a transfer's body may not become a cache file, empty when it may; `decoded` receives it.
std::string PictureFault(const qf::WebResult& result, std::optional<qf::ui::Picture>& decoded) {
  // The order gives the log the nearest cause: an error page sent with status 404 is reported as
  // "status 404", not as a bad picture.
  if (!result.error.empty()) return result.error;
  if (!result.ok) return "status " + std::to_string(result.status);
  return HouseAdCache::CheckPicture(result.body, decoded);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string, which is left to CheckPicture to judge.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

void UILoadTexture::Awake() {
  url = Config(kPictureUrl);
  iconUrl = Config(kIconUrl);
  if (crossPromoTexture) crossPromoTexture->texture.clear();
  if (crossAdWidget) crossAdWidget->SetActive(false);
  instance = this;
}

void UILoadTexture::StarterPack() {
  if (qf::WebRequest::IsOffline()) return;  // the player switched the network off: no house ads
  ResolveFiles();
  if (UseCache()) {
    isAdLoaded = true;
    if (showAdImmediatelyAfterLoad) OpenByItself();
    return;
  }
  // OnProbe is called at the end of the probe coroutine and starts the download from there.
  StartCoroutine(checkInternetFile([this](bool connected) { OnProbe(connected); }));
}

qf::Routine UILoadTexture::checkInternetFile(std::function<void(bool)> callback) {
  qf::WebRequestOptions discardBody;
  discardBody.keep_body = false;
  auto probe = qf::WebRequest::Get(connectivityProbeUrl, discardBody);
  qf::WaitUntil answered{[probe] { return probe->isDone(); }};
  co_await answered;
  // Only a transfer error counts as offline; a status such as 404 is still an answer and passes
  // true.
  callback(probe->result().error.empty());
}

void UILoadTexture::OnProbe(bool connected) {
  internetPossiblyAvailable = connected;
  if (connected) {
    Log::Info("coonected");
    Report("INTERNET-AVAILABLE");
    StartCoroutine(LoadandSetTexture(0.2f));
  } else {
    Log::Info("not coonected");
    Report("NO-INTERNET");
  }
}

// The order is fixed: fetch and check the picture, fetch, check and write the icon, write the
// picture, and only then fill the textures. A failure on the way returns without setting
// isAdLoaded, so the panel stays shut, and without writing the picture file, so the next start
// tries again.
qf::Routine UILoadTexture::LoadandSetTexture(float sec) {
  co_await qf::WaitForSeconds{sec};
  if (!internetPossiblyAvailable) {
    Report("NO-INTERNET");
    Log::Info("no internet");
    co_return;
  }
  // Read again because the list may have changed since Awake filled both fields.
  url = Config(kPictureUrl);
  iconUrl = Config(kIconUrl);
  Log::Info(url);
  if (url.empty()) {
    Log::Info("no url found");
    Report("NO-URL");
    co_return;
  }
  auto picture = qf::WebRequest::Get(url);
  qf::WaitUntil pictureArrived{[picture] { return picture->isDone(); }};
  co_await pictureArrived;
  // The decoded pictures wait here while the icon is fetched, so ui::Textures changes only after
  // the files are written.
  std::optional<qf::ui::Picture> pictureDecoded, iconDecoded;
  if (std::string fault = PictureFault(picture->result(), pictureDecoded); !fault.empty()) {
    Log::Warning("house ad picture " + url + ": " + fault);
    co_return;
  }
  // Says only that the picture passed its check; the panel depends on isAdLoaded, which is set
  // much later.
  isPromoLoaded = true;
  SetTitle();
  Report("TEXTURE-LOADED");

  // The picture file marks the ad as cached for every later start, so it is written last:
  // an icon that fails leaves nothing behind and the next start downloads both again.
  if (!iconUrl.empty()) {
    auto icon = qf::WebRequest::Get(iconUrl);
    qf::WaitUntil iconArrived{[icon] { return icon->isDone(); }};
    co_await iconArrived;
    if (std::string fault = PictureFault(icon->result(), iconDecoded); !fault.empty()) {
      Log::Warning("house ad icon " + iconUrl + ": " + fault);
      co_return;
    }
    // No check is passed because PictureFault has already decoded these same bytes, so a failure
    // here can only be in `error`.
    if (auto written = HouseAdCache::Write(iconPath_, icon->result().body); !written.ok()) {
      Log::Error("house ad icon: " + written.error);
      co_return;
    }
    isIconLoaded = true;
  }
  if (auto written = HouseAdCache::Write(picturePath_, picture->result().body); !written.ok()) {
    Log::Error("house ad picture: " + written.error);
    co_return;
  }
  // The picture is sure to be present, as an empty fault means it was decoded. The icon's is
  // absent when no icon address is configured, hence the test on the next line.
  Keep(std::move(*pictureDecoded), picturePath_, kPictureTexture, keptPicture_);
  if (iconDecoded) Keep(std::move(*iconDecoded), iconPath_, kIconTexture, keptIcon_);
  isAdLoaded = true;
  if (showAdImmediatelyAfterLoad) OpenByItself();
  if (isIconLoaded) Report("ICON-LOADED");
  Log::Info(std::string("isAdLoaded: ") + (isAdLoaded ? "True" : "False"));
}

void UILoadTexture::OpenByItself() {
  // Over a running fight the panel would take the taps meant for the controls and the game's
  // own panels, so a picture that arrives during a level waits for ad code 25.
  if (qf::ActiveSceneName() == SceneNames::kGameplay) {
    Log::Info("house ad loaded during a level: shown on ad code 25");
    return;
  }
  showCrossPromoStaticAd();
}

void UILoadTexture::showCrossPromoStaticAd() {
  // Both conditions sit here rather than in the callers, so they hold for OpenByItself and for
  // outside calls alike.
  if (!isAdLoaded || AdConstants::checkPackageAppIsPresent(Config(kPackage))) return;
  if (crossAdWidget) crossAdWidget->SetActive(true);
  SetTitle();
  // Returns at once when StarterPack has already resolved the names; the paths must be set before
  // the two loads below.
  ResolveFiles();
  LoadSprite(picturePath_);
  LoadIcon(iconPath_);
  if (AdConstants::dispatcherHideBanner) AdConstants::dispatcherHideBanner(1);
  Report("SHOWN");
  AdConstants::showAd = false;
}

void UILoadTexture::openUrl() {
  // Without a package id no page opens, but the click is still reported.
  if (std::string package = Config(kPackage); !package.empty())
    qf::Application::OpenURL(StoreLinks::AppDetails(storeHost, package));
  Report("CLICKED");
}

void UILoadTexture::exitCrossPromotion() {
  Report("EXIT");
  if (crossAdWidget) crossAdWidget->SetActive(false);
}

void UILoadTexture::SetTitle() {
  if (gameNameTitle) gameNameTitle->text = Config(kTitle);
}

// Resolved once a start, so that a name that is not safe costs one error line, not one a use.
void UILoadTexture::ResolveFiles() {
  // picturePath_ doubles as the mark that this is done, so both paths must be set together. They
  // then stay fixed for the life of this object, even if the list changes.
  if (!picturePath_.empty()) return;
  using HouseAdCache::Kind;
  std::string pictureFile = HouseAdCache::FileName(AdConstants::crossPromoArray, kPictureFile, kDefaultPictureFile, Kind::Picture);
  std::string iconFile = HouseAdCache::FileName(AdConstants::crossPromoArray, kIconFile, kDefaultIconFile, Kind::Picture);
  // Has to come before the first look into the cache folder, or a picture still lying in the data
  // folder would be downloaded again.
  HouseAdCache::AdoptOldFile(pictureFile);
  HouseAdCache::AdoptOldFile(iconFile);
  picturePath_ = HouseAdCache::Path(pictureFile);
  iconPath_ = HouseAdCache::Path(iconFile);
}

// The picture file marks the ad as cached. Both files are checked and decoded here, once a
// run; an icon that fails takes the picture with it, so that both are downloaded again.
bool UILoadTexture::UseCache() {
  if (!HouseAdCache::Exists(picturePath_)) return false;
  // A missing icon is no fault, since an ad without an icon address never gets one. Testing the
  // icon first avoids decoding a picture that would be thrown away with it.
  if (HouseAdCache::Exists(iconPath_) && !KeepFile(iconPath_, kIconTexture, keptIcon_)) {
    std::error_code ignored;
    // KeepFile has already removed the icon. With the picture gone too, the next start misses the
    // cache even if the download in this run fails.
    std::filesystem::remove(picturePath_, ignored);
    return false;
  }
  return KeepFile(picturePath_, kPictureTexture, keptPicture_);
}

bool UILoadTexture::KeepFile(const std::string& path, const char* textureName, std::string& keptFrom) {
  std::optional<qf::ui::Picture> decoded;
  if (std::string fault = HouseAdCache::CheckPicture(ReadFile(path), decoded); !fault.empty()) {
    HouseAdCache::Discard(path, fault);
    return false;
  }
  Keep(std::move(*decoded), path, textureName, keptFrom);
  return true;
}

// `keptFrom` must be the member that belongs to `textureName`, keptPicture_ or keptIcon_; a mixed
// pair would make LoadPicture take the wrong texture for the file's.
void UILoadTexture::Keep(qf::ui::Picture picture, const std::string& path, const char* textureName, std::string& keptFrom) {
  qf::ui::Textures::Put(textureName, std::move(picture));
  keptFrom = path;
}

void UILoadTexture::LoadPicture(const std::string& path, qf::ui::RawImage* widget, const char* textureName,
                                std::string& keptFrom) {
  if (path.empty()) Log::Info("erro");
  // Without a file the widget keeps whatever texture name it had.
  if (!HouseAdCache::Exists(path)) return;
  // After a start from the cache keptPicture_ equals picturePath_ and the texture is found, so
  // nothing is read again. A different path or a texture that is gone sends the file through
  // KeepFile once more.
  bool kept = keptFrom == path && qf::ui::Textures::Find(textureName);
  if (!kept && !KeepFile(path, textureName, keptFrom)) return;
  if (widget) widget->texture = textureName;
}

QF_REGISTER_TYPE(UILoadTexture) {
  type.field("crossPromoTexture", &UILoadTexture::crossPromoTexture);
  type.field("crossIconTexture", &UILoadTexture::crossIconTexture);
  type.field("internetPossiblyAvailable", &UILoadTexture::internetPossiblyAvailable);
  type.field("crossAdWidget", &UILoadTexture::crossAdWidget);
  type.field("gameNameTitle", &UILoadTexture::gameNameTitle);
  type.field("url", &UILoadTexture::url);
  type.field("iconUrl", &UILoadTexture::iconUrl);
  type.field("showAdImmediatelyAfterLoad", &UILoadTexture::showAdImmediatelyAfterLoad);
  type.field("isPromoLoaded", &UILoadTexture::isPromoLoaded);
  type.field("isIconLoaded", &UILoadTexture::isIconLoaded);
  type.field("isAdLoaded", &UILoadTexture::isAdLoaded);
  type.field("connectivityProbeUrl", &UILoadTexture::connectivityProbeUrl);
  type.field("storeHost", &UILoadTexture::storeHost);
  type.op("showCrossPromoStaticAd", &UILoadTexture::showCrossPromoStaticAd);
  type.op("openUrl", &UILoadTexture::openUrl);
  type.op("exitCrossPromotion", &UILoadTexture::exitCrossPromotion);
  // The code tests each of these four references before using it, so an unwired one leaves out its
  // part of the panel; the needs state that all are expected.
  type.need("crossPromoTexture", qf::needs::Wired(&UILoadTexture::crossPromoTexture));
  type.need("crossIconTexture", qf::needs::Wired(&UILoadTexture::crossIconTexture));
  type.need("crossAdWidget", qf::needs::Wired(&UILoadTexture::crossAdWidget));
  type.need("gameNameTitle", qf::needs::Wired(&UILoadTexture::gameNameTitle));
}
