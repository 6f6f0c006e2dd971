#pragma once
// The ad configuration record: the schema of the ad configuration document. Every field's name
// is the document's key; every value is a string, except the two house-ad arrays. A document is
// read into a freshly constructed record, so a missing key keeps the default below.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/mapper.h"

// The makers' other game, promoted by the house ads until a document names another.
namespace AdDefaults {
inline constexpr const char* kPromotedPackage = "games.quorbek.streetrun";
inline constexpr const char* kPromotedTitle = "Quorbek Street Run";
inline constexpr const char* kPromotedImageUrl = "https://cdn.quorbek.games/crosspromo/streetrun/banner.png";
inline constexpr const char* kPromotedIconUrl = "https://cdn.quorbek.games/crosspromo/streetrun/icon.png";
inline constexpr const char* kPromotedVideoUrl = "https://cdn.quorbek.games/crosspromo/streetrun/trailer.mp4";
inline constexpr const char* kVideoFile = "videoFile.mp4";
// The house ads of the ad state at launch, before a document is applied.
inline std::vector<std::string> CrossPromoArray() {
  return {kPromotedImageUrl, kPromotedPackage, "image.png", kPromotedTitle, kPromotedIconUrl, "icon.png"};
}
inline std::vector<std::string> CrossPromoVideoAd() { return {kPromotedVideoUrl, kPromotedPackage, kVideoFile}; }
}  // namespace AdDefaults

struct Ads {
  std::string appLink = "";
  std::string accountLink = "";
  std::string promotedAppLink = "";
  std::string Extras_key = "(0_off) (1_fb^s) (2_fb^v) (3_uni^v) (4_uni^r)";  // a note for the editors only
  std::string adAfterPlay = "0";
  std::string TimetoDelayAdinSeconds = "10";
  std::string shouldbanneradshowinmatch = "1";
  std::string mainmenucount = "1";
  std::string gameovercount = "1";
  std::string pausemenucount = "1";
  std::string onbecomeactivecount = "1";
  std::string onplayingcount = "1";
  std::string adsSwitch = "1";
  std::string admobAppID = "";
  std::string admobBanner = "";
  std::string admobStatic = "";
  std::string admobVideo = "";
  std::string admobRewarded = "";
  std::string admobNative = "";
  std::string unity_app_id = "";
  std::string applovinAppID = "V46ZQnu1uKmmWsq94rfe2HSPN9drRzl_XkFVkay_tcr8YGObH5TflBBe8Mr9qEflL_LYCUnFjuaOKA9jhGXMTC";
  std::string ironSourceAppID = "";
  std::string fbAppID = "756293812377377";
  std::string fbBanner = "756293812377377_756301178937012";
  std::string fbInterstitial = "756293812377377_756301352270328";
  std::string fbRewarded = "756293812377377_756301508936979";
  // Four elements only; a document must supply all six that the image house ad reads.
  std::vector<std::string> crossPromoArray = {AdDefaults::kPromotedImageUrl, AdDefaults::kPromotedPackage, "", ""};
  std::vector<std::string> crossPromoVideoAd = {AdDefaults::kPromotedVideoUrl, AdDefaults::kPromotedPackage,
                                                AdDefaults::kVideoFile};
  std::string onBecomeActive = "0";
  std::string onGameover = "6+5+1+2+3+21";
  std::string onHalfSummaryMenu = "6+5+1+2+3+21";
  std::string onMainMenu = "1+2+3+21";
  std::string onPauseMenu = "1+2+3+21";
  std::string onPlaying = "0";
  std::string onRewarded = "9+12+8+10+20";
  std::string onMoreGames = "1";

  static std::span<const qf::json::Field<Ads>> JsonFields();
};

// The values that stop a record from being applied: adsSwitch, adAfterPlay,
// TimetoDelayAdinSeconds and shouldbanneradshowinmatch must be strict integers, onMoreGames
// must start with a digit. Counts and priority lists never stop it (they read as "off" or end
// the dispatcher's walk instead).
std::vector<qf::json::Problem> CheckAds(const Ads& record);

// Reads a document into a fresh record and reports every problem that stops it from being
// applied: not JSON, not an object, a value of the wrong kind, and CheckAds's problems.
qf::json::Reading<Ads> ReadAds(std::string_view document);
