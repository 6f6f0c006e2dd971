#include "crosspromo/ui_load_texture.h"

#include <fstream>
#include <iterator>
#include <span>

#include "ads/ad_constants.h"
#include "analytics/analytics_manager.h"
#include "crosspromo/cache_file.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/ui/textures.h"

using qf::Log;

namespace {

// Positions in AdConstants::crossPromoArray.
enum Position : size_t { kPictureUrl = 0, kPackage = 1, kPictureFile = 2, kTitle = 3, kIconUrl = 4, kIconFile = 5 };
constexpr const char* kDefaultPictureFile = "image.png";
constexpr const char* kDefaultIconFile = "icon.png";

std::string Config(Position position) { return HouseAdCache::At(AdConstants::crossPromoArray, position); }
std::string PicturePath() {
  return HouseAdCache::Path(HouseAdCache::FileName(AdConstants::crossPromoArray, kPictureFile, kDefaultPictureFile));
}
std::string IconPath() {
  return HouseAdCache::Path(HouseAdCache::FileName(AdConstants::crossPromoArray, kIconFile, kDefaultIconFile));
}

void Report(const std::string& status) { AnalyticsManager::Instance()->crossPromotionAnalysis(status); }

std::span<const uint8_t> Bytes(const std::string& body) {
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

// Why a transfer's body may not become a cache file; empty when it may.
std::string PictureFault(const qf::WebResult& result) {
  if (!result.error.empty()) return result.error;
  if (!result.ok) return "status " + std::to_string(result.status);
  if (!qf::ui::DecodePicture(Bytes(result.body))) return "not a PNG or JPEG picture";
  return {};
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
  if (HouseAdCache::Exists(PicturePath())) {
    isAdLoaded = true;
    if (showAdImmediatelyAfterLoad) showCrossPromoStaticAd();
    return;
  }
  StartCoroutine(checkInternetFile([this](bool connected) { OnProbe(connected); }));
}

qf::Routine UILoadTexture::checkInternetFile(std::function<void(bool)> callback) {
  qf::WebRequestOptions discardBody;
  discardBody.keep_body = false;
  auto probe = qf::WebRequest::Get(connectivityProbeUrl, discardBody);
  qf::WaitUntil answered{[probe] { return probe->isDone(); }};
  co_await answered;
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

qf::Routine UILoadTexture::LoadandSetTexture(float sec) {
  co_await qf::WaitForSeconds{sec};
  if (!internetPossiblyAvailable) {
    Report("NO-INTERNET");
    Log::Info("no internet");
    co_return;
  }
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
  if (std::string fault = PictureFault(picture->result()); !fault.empty()) {
    Log::Warning("house ad picture " + url + ": " + fault);
    co_return;
  }
  isPromoLoaded = true;
  SetTitle();
  Report("TEXTURE-LOADED");

  // The picture file marks the ad as cached for every later start, so it is written last:
  // an icon that fails leaves nothing behind and the next start downloads both again.
  if (!iconUrl.empty()) {
    auto icon = qf::WebRequest::Get(iconUrl);
    qf::WaitUntil iconArrived{[icon] { return icon->isDone(); }};
    co_await iconArrived;
    if (std::string fault = PictureFault(icon->result()); !fault.empty()) {
      Log::Warning("house ad icon " + iconUrl + ": " + fault);
      co_return;
    }
    if (std::string error = HouseAdCache::Write(IconPath(), icon->result().body); !error.empty()) {
      Log::Error("house ad icon: " + error);
      co_return;
    }
    isIconLoaded = true;
  }
  if (std::string error = HouseAdCache::Write(PicturePath(), picture->result().body); !error.empty()) {
    Log::Error("house ad picture: " + error);
    co_return;
  }
  isAdLoaded = true;
  if (showAdImmediatelyAfterLoad) showCrossPromoStaticAd();
  if (isIconLoaded) Report("ICON-LOADED");
  Log::Info(std::string("isAdLoaded: ") + (isAdLoaded ? "True" : "False"));
}

void UILoadTexture::showCrossPromoStaticAd() {
  if (!isAdLoaded || AdConstants::checkPackageAppIsPresent(Config(kPackage))) return;
  if (crossAdWidget) crossAdWidget->SetActive(true);
  SetTitle();
  LoadSprite(PicturePath());
  LoadIcon(IconPath());
  if (AdConstants::dispatcherHideBanner) AdConstants::dispatcherHideBanner(1);
  Report("SHOWN");
  AdConstants::showAd = false;
}

void UILoadTexture::openUrl() {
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

void UILoadTexture::LoadPicture(const std::string& path, qf::ui::RawImage* widget, const char* textureName) {
  if (path.empty()) Log::Info("erro");
  if (!HouseAdCache::Exists(path)) return;
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto decoded = qf::ui::DecodePicture(Bytes(bytes));
  if (!decoded) {
    Log::Error("house ad picture " + path + " is not a PNG or JPEG picture");
    return;
  }
  qf::ui::Textures::Put(textureName, std::move(*decoded));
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
  type.need("crossPromoTexture", qf::needs::Wired(&UILoadTexture::crossPromoTexture));
  type.need("crossIconTexture", qf::needs::Wired(&UILoadTexture::crossIconTexture));
  type.need("crossAdWidget", qf::needs::Wired(&UILoadTexture::crossAdWidget));
  type.need("gameNameTitle", qf::needs::Wired(&UILoadTexture::gameNameTitle));
}
