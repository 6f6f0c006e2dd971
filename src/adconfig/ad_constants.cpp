/*
 * Holds the ad settings as static state that the whole program shares. A launch resets the fields
 * to their starting values, and a record that passes CheckAds then overwrites the configured ones
 * in one go. Consent and the rating prompt are not kept in those fields but read from the
 * preferences on each call. Placements is the one table of state names, used for lookup and for
 * registering the enum, while SettingsOf maps a state to its live counters and priority list.
 */
#include "adconfig/ad_constants.h"

#include "adconfig/ad_vocabulary.h"
#include "engine/platform/installed_packages.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "state/pref_keys.h"

using qf::Prefs;

bool AdConstants::userConsentFunc() {
  // Only a stored 1 means consent; a missing key counts as whatever kAbsentUserConsent says.
  return Prefs::GetInt(PrefKeys::UserConsent, PrefKeys::kAbsentUserConsent) == 1;
}

bool AdConstants::shouldDisplayRateMenu() {
  return Prefs::GetInt(PrefKeys::RateKey, PrefKeys::kAbsentRateKey) == 1;
}

// Stores 0, which makes shouldDisplayRateMenu answer false from then on, and saves at once so the
// answer is not lost. The banner is hidden only if a dispatcher has set its hook.
void AdConstants::userHasRatedApp() {
  Prefs::SetInt(PrefKeys::RateKey, 0);
  Prefs::Save();
  if (dispatcherHideBanner) dispatcherHideBanner(1);  // banner code 1: the AdMob banner
}

bool AdConstants::checkPackageAppIsPresent(std::string package) { return qf::InstalledPackages::IsInstalled(package); }

void AdConstants::ResetForLaunch() {
// The field lists are macros that call the given macro once per field, so each entry becomes one
// assignment of its launch value. A field added to either list is reset without any change here.
#define QF_AD_STATE_RESET(type, name, launch) name = launch;
  QF_AD_STATE_FIELDS(QF_AD_STATE_RESET)
  QF_AD_STATE_INSPECTED(QF_AD_STATE_RESET)
#undef QF_AD_STATE_RESET
}

// All or nothing: a record with any complaint from CheckAds returns false before the first field
// is written, so the previous settings stay whole.
bool ApplyToAdConstants(const Ads& record) {
  if (!CheckAds(record).empty()) return false;
  using A = AdConstants;
  A::appliedRecord = record;

  // The ids. The Unity Ads placement names are not in the document; they are set again.
  A::admobAppID = record.admobAppID;
  A::admobBanner = record.admobBanner;
  A::admobRewarded = record.admobRewarded;
  A::admobStatic = record.admobStatic;
  A::admobVideo = record.admobVideo;
  A::admobNative = record.admobNative;
  A::unityAppID = record.unity_app_id;
  A::unityBannerID = "bannerPlacement";
  A::unityVideoID = "video";
  A::unityRewardedVideoID = "rewardedVideo";
  A::applovinAppID = record.applovinAppID;
  A::ironSourceAppID = record.ironSourceAppID;
  A::fbAppID = record.fbAppID;
  A::fbBannerID = record.fbBanner;
  A::fbInterstitial = record.fbInterstitial;
  A::fbRewardedID = record.fbRewarded;
  A::crossPromoArray = record.crossPromoArray;
  A::crossPromoVideoAd = record.crossPromoVideoAd;

  // The priority lists, kept as text: the dispatcher reads them code by code.
  A::onBecomeActiveValues = record.onBecomeActive;
  A::onGameoverValues = record.onGameover;
  A::onHalfSummaryMenuValues = record.onHalfSummaryMenu;
  A::onMainMenuValues = record.onMainMenu;
  A::onPauseValues = record.onPauseMenu;
  A::onPlayingValues = record.onPlaying;
  A::onRewardedValues = record.onRewarded;
  // The star needs a parsed value; the check at the top is the only guard before it, so it must
  // stay ahead of this line.
  A::moreGamesPreferenceItem = *AdVocabulary::ParseMoreGamesChoice(record.onMoreGames);

  // The game's own links.
  A::packageName = record.appLink;
  A::developerAccountLink = record.accountLink;
  A::promotedGameLink = record.promotedAppLink;

  // The numbers; CheckAds has made sure the strict integers parse.
  A::adSwitch = *AdVocabulary::ParseStrictInt(record.adsSwitch);
  A::adAfterPlay = *AdVocabulary::ParseStrictInt(record.adAfterPlay);
  A::timeToDelayAds = static_cast<float>(*AdVocabulary::ParseStrictInt(record.TimetoDelayAdinSeconds));
  A::shouldBannerShowInMatch = *AdVocabulary::ParseStrictInt(record.shouldbanneradshowinmatch);
  // ParseCount gives a plain value, so these lines dereference nothing. The matching _local
  // counters are not touched, so counting under way carries on against the new limits.
  A::mainmenucount = AdVocabulary::ParseCount(record.mainmenucount);
  A::gameovercount = AdVocabulary::ParseCount(record.gameovercount);
  A::pausemenucount = AdVocabulary::ParseCount(record.pausemenucount);
  A::onbecomeactivecount = AdVocabulary::ParseCount(record.onbecomeactivecount);
  A::onplayingcount = AdVocabulary::ParseCount(record.onplayingcount);
  return true;
}

// The span points into a static array, so callers may keep it. A new state needs a row here, or
// NameOf answers "?" and the enum is registered without it.
std::span<const AdConstants::Placement> AdConstants::Placements() {
  using S = States;
  static const Placement placements[] = {
      {S::OnGameOver, "OnGameOver"},   {S::OnPlaying, "OnPlaying"},
      {S::OnBecomeActive, "OnBecomeActive"}, {S::OnPause, "OnPause"},
      {S::OnMainMenu, "OnMainMenu"},   {S::OnMoreGames, "OnMoreGames"},
      {S::OnHalfSummaryMenu, "OnHalfSummaryMenu"}, {S::Default, "Default"},
      {S::OnRewarded, "OnRewarded"},
  };
  return placements;
}

const char* AdConstants::NameOf(States state) {
  for (const Placement& p : Placements())
    if (p.state == state) return p.name;
  return "?";
}

// Returns pointers to the static fields themselves, so a write through them changes the shared
// state and a later ApplyToAdConstants shows through them.
AdConstants::PlacementSettings AdConstants::SettingsOf(States state) {
  using S = States;
  switch (state) {
    case S::OnGameOver: return {&gameovercount, &gameovercount_local, &onGameoverValues};
    case S::OnPlaying: return {&onplayingcount, &onplayingcount_local, &onPlayingValues};
    case S::OnBecomeActive: return {&onbecomeactivecount, &onbecomeactivecount_local, &onBecomeActiveValues};
    case S::OnPause: return {&pausemenucount, &pausemenucount_local, &onPauseValues};
    case S::OnMainMenu: return {&mainmenucount, &mainmenucount_local, &onMainMenuValues};
    // These two placements have a priority list but no counters; callers must test the count
    // pointers for null.
    case S::OnHalfSummaryMenu: return {nullptr, nullptr, &onHalfSummaryMenuValues};
    case S::OnRewarded: return {nullptr, nullptr, &onRewardedValues};
    // OnMoreGames and Default end here, with neither counters nor list.
    default: return {};
  }
}

QF_REGISTER_STATICS(AdConstants) {
  std::vector<std::pair<std::string, AdConstants::States>> names;
  for (const AdConstants::Placement& p : AdConstants::Placements()) names.emplace_back(p.name, p.state);
  qf::RegisterEnum<AdConstants::States>(names);
// The first parameter is spelled type_ so that it does not replace type, the registrar being
// called. Each field is registered under its own identifier, so renaming one changes its reflected
// name. The inspected list is reset at launch but not registered here.
#define QF_AD_STATE_REGISTER(type_, name, launch) type.staticField(#name, &AdConstants::name);
  QF_AD_STATE_FIELDS(QF_AD_STATE_REGISTER)
#undef QF_AD_STATE_REGISTER
}
