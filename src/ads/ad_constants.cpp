/*
 * Holds the steps that fill, reset and describe the static ad state the dispatcher decides from. A
 * configuration record is checked as a whole and then copied into the statics; later the
 * dispatcher asks SettingsOf for pointers to the count, counter and priority list of a placement
 * and advances the counter through them. One placement table supplies the names both for records
 * and for reflection. Consent and rating answers live in the saved preferences instead, so they
 * survive a reset of the statics.
 */
#include "ads/ad_constants.h"

#include "ads/ad_vocabulary.h"
#include "engine/platform/installed_packages.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "game/pref_keys.h"

using qf::Prefs;

// Reads the stored preference on each call and does not look at the static userConsent, so the two
// can differ. A stored value other than 1 counts as no consent.
bool AdConstants::userConsentFunc() {
  return Prefs::GetInt(PrefKeys::UserConsent, PrefKeys::kAbsentUserConsent) == 1;
}

// AdController::PromptRateMenu asks this before it creates the dialog. Once userHasRatedApp has
// stored 0 the answer stays false until the preference is written again.
bool AdConstants::shouldDisplayRateMenu() {
  return Prefs::GetInt(PrefKeys::RateKey, PrefKeys::kAbsentRateKey) == 1;
}

void AdConstants::userHasRatedApp() {
  Prefs::SetInt(PrefKeys::RateKey, 0);
  Prefs::Save();
  // The callback is empty until a dispatcher's Awake sets it, and again after ResetForLaunch.
  // Calling an empty std::function throws, hence the test.
  if (dispatcherHideBanner) dispatcherHideBanner(1);  // banner code 1: the AdMob banner
}

bool AdConstants::checkPackageAppIsPresent(std::string package) { return qf::InstalledPackages::IsInstalled(package); }

// Repeats by hand the initial values given in the class, so a new static or a changed default has
// to be entered in both places, or a reset session differs from a real launch. Preferences are
// left alone: a stored rating or consent still counts afterwards.
void AdConstants::ResetForLaunch() {
  isInternetConnected = false;
  documentSource.clear();
  documentProblems.clear();
  appliedRecord = Ads{};
  admobAppID = "";
  admobBanner = "ca-app-pub-3940256099942544/6300978111";
  admobStatic = "ca-app-pub-3940256099942544/1033173712";
  admobVideo = "ca-app-pub-3940256099942544/8691691433";
  admobRewarded = "ca-app-pub-3940256099942544/5224354917";
  admobNative = "ca-app-pub-3940256099942544/2247696110";
  unityAppID = "5108273";
  unityVideoID = "video";
  unityRewardedVideoID = "rewardedVideo";
  unityBannerID = "bannerPlacement";
  fbAppID = "";
  fbBannerID = "";
  fbInterstitial = "";
  fbRewardedID = "";
  applovinAppID = "";
  ironSourceAppID = "";
  currentState = States::OnGameOver;
  packageName = "";
  adAfterPlay = 0;
  mainmenucount_local = 0;
  gameovercount_local = 0;
  pausemenucount_local = 0;
  onbecomeactivecount_local = 0;
  onplayingcount_local = 0;
  mainmenucount = 0;
  gameovercount = 0;
  pausemenucount = 0;
  onbecomeactivecount = 0;
  onplayingcount = 0;
  timeToDelayAds = 5.0f;
  timeWhenLastAdShowed = 0;
  moreGamesPreferenceItem = 0;
  promotedGameLink = "";
  developerAccountLink = "";
  isfirstTime = true;
  userConsent = false;
  showAd = false;
  isRewardedAd = false;
  sawRewardedAd = false;
  shouldBannerAdDisplay = false;
  onBecomeActiveValues = "";
  onMainMenuValues = "";
  onPlayingValues = "";
  onPauseValues = "";
  onHalfSummaryMenuValues = "";
  onGameoverValues = "";
  onRewardedValues = "";
  onMoreGamesValues = "";
  adSwitch = 1;
  shouldBannerShowInMatch = 1;
  // The entries are told apart only by their position: image link, package, image file, title,
  // icon link, icon file. Keep this order the same as in the class.
  crossPromoArray = {AdDefaults::kPromotedImageUrl, AdDefaults::kPromotedPackage, "image.png",
                     AdDefaults::kPromotedTitle,    AdDefaults::kPromotedIconUrl, "icon.png"};
  crossPromoVideoAd = {AdDefaults::kPromotedVideoUrl, AdDefaults::kPromotedPackage, AdDefaults::kVideoFile};
  shouldShowRateMenu = true;
  // Until another dispatcher wakes, userHasRatedApp still saves its answer but hides no banner.
  dispatcherHideBanner = nullptr;
}

bool ApplyToAdConstants(const Ads& record) {
  // Has to come before the first write, both to keep a refused record from being half applied and
  // because the parse results below are dereferenced without a test.
  if (!CheckAds(record).empty()) return false;
  using A = AdConstants;
  // A snapshot of what the document said. Later writes to the statics do not reach it: when Decide
  // sets adAfterPlay to 0, the record here keeps its configured text.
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
  // Dereferenced unchecked like the strict integers below, so CheckAds must go on refusing each
  // text that ParseMoreGamesChoice cannot read.
  A::moreGamesPreferenceItem = *AdVocabulary::ParseMoreGamesChoice(record.onMoreGames);

  // The game's own links.
  A::packageName = record.appLink;
  A::developerAccountLink = record.accountLink;
  A::promotedGameLink = record.promotedAppLink;

  // The numbers; CheckAds has made sure the strict integers parse.
  A::adSwitch = *AdVocabulary::ParseStrictInt(record.adsSwitch);
  // Arms the block again each time a document is applied; Decide clears it at the first game over
  // or half summary that gets that far.
  A::adAfterPlay = *AdVocabulary::ParseStrictInt(record.adAfterPlay);
  A::timeToDelayAds = static_cast<float>(*AdVocabulary::ParseStrictInt(record.TimetoDelayAdinSeconds));
  A::shouldBannerShowInMatch = *AdVocabulary::ParseStrictInt(record.shouldbanneradshowinmatch);
  // Counts go through a parser whose result needs no dereference. A value below 1 switches the
  // placement off in Decide. The running counters are kept, so a new count meets an old counter:
  // with the counter at 4 and a new count of 5, the next counted request makes 5 and passes.
  A::mainmenucount = AdVocabulary::ParseCount(record.mainmenucount);
  A::gameovercount = AdVocabulary::ParseCount(record.gameovercount);
  A::pausemenucount = AdVocabulary::ParseCount(record.pausemenucount);
  A::onbecomeactivecount = AdVocabulary::ParseCount(record.onbecomeactivecount);
  A::onplayingcount = AdVocabulary::ParseCount(record.onplayingcount);
  return true;
}

// The table has static storage, so the returned span stays valid for the whole run. A new member
// of States needs a row here; without it NameOf answers "?" and reflection does not learn its
// name.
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

// Hands out pointers to the live statics, not copies: the increment in Decide changes the counter
// itself. Count and counter are either both set or both null, which lets Decide test the counter
// alone before it reads the count.
AdConstants::PlacementSettings AdConstants::SettingsOf(States state) {
  using S = States;
  switch (state) {
    case S::OnGameOver: return {&gameovercount, &gameovercount_local, &onGameoverValues};
    case S::OnPlaying: return {&onplayingcount, &onplayingcount_local, &onPlayingValues};
    case S::OnBecomeActive: return {&onbecomeactivecount, &onbecomeactivecount_local, &onBecomeActiveValues};
    case S::OnPause: return {&pausemenucount, &pausemenucount_local, &onPauseValues};
    case S::OnMainMenu: return {&mainmenucount, &mainmenucount_local, &onMainMenuValues};
    case S::OnHalfSummaryMenu: return {nullptr, nullptr, &onHalfSummaryMenuValues};
    case S::OnRewarded: return {nullptr, nullptr, &onRewardedValues};
    // OnMoreGames, Default and numbers that are no member get three null pointers.
    default: return {};
  }
}

QF_REGISTER_STATICS(AdConstants) {
  // Built from the same table as NameOf, so the names known to reflection and those written in
  // decision records agree.
  std::vector<std::pair<std::string, AdConstants::States>> names;
  for (const AdConstants::Placement& p : AdConstants::Placements()) names.emplace_back(p.name, p.state);
  qf::RegisterEnum<AdConstants::States>(names);
  // Names are given as text, so renaming a member in C++ does not rename it here. The document's
  // source, its problems, the applied record and the dispatcher callback are not registered.
  type.staticField("isInternetConnected", &AdConstants::isInternetConnected)
      .staticField("admobAppID", &AdConstants::admobAppID)
      .staticField("admobBanner", &AdConstants::admobBanner)
      .staticField("admobStatic", &AdConstants::admobStatic)
      .staticField("admobVideo", &AdConstants::admobVideo)
      .staticField("admobRewarded", &AdConstants::admobRewarded)
      .staticField("admobNative", &AdConstants::admobNative)
      .staticField("unityAppID", &AdConstants::unityAppID)
      .staticField("unityVideoID", &AdConstants::unityVideoID)
      .staticField("unityRewardedVideoID", &AdConstants::unityRewardedVideoID)
      .staticField("unityBannerID", &AdConstants::unityBannerID)
      .staticField("fbAppID", &AdConstants::fbAppID)
      .staticField("fbBannerID", &AdConstants::fbBannerID)
      .staticField("fbInterstitial", &AdConstants::fbInterstitial)
      .staticField("fbRewardedID", &AdConstants::fbRewardedID)
      .staticField("applovinAppID", &AdConstants::applovinAppID)
      .staticField("ironSourceAppID", &AdConstants::ironSourceAppID)
      .staticField("currentState", &AdConstants::currentState)
      .staticField("packageName", &AdConstants::packageName)
      .staticField("adAfterPlay", &AdConstants::adAfterPlay)
      .staticField("mainmenucount_local", &AdConstants::mainmenucount_local)
      .staticField("gameovercount_local", &AdConstants::gameovercount_local)
      .staticField("pausemenucount_local", &AdConstants::pausemenucount_local)
      .staticField("onbecomeactivecount_local", &AdConstants::onbecomeactivecount_local)
      .staticField("onplayingcount_local", &AdConstants::onplayingcount_local)
      .staticField("mainmenucount", &AdConstants::mainmenucount)
      .staticField("gameovercount", &AdConstants::gameovercount)
      .staticField("pausemenucount", &AdConstants::pausemenucount)
      .staticField("onbecomeactivecount", &AdConstants::onbecomeactivecount)
      .staticField("onplayingcount", &AdConstants::onplayingcount)
      .staticField("timeToDelayAds", &AdConstants::timeToDelayAds)
      .staticField("timeWhenLastAdShowed", &AdConstants::timeWhenLastAdShowed)
      .staticField("moreGamesPreferenceItem", &AdConstants::moreGamesPreferenceItem)
      .staticField("promotedGameLink", &AdConstants::promotedGameLink)
      .staticField("developerAccountLink", &AdConstants::developerAccountLink)
      .staticField("isfirstTime", &AdConstants::isfirstTime)
      .staticField("userConsent", &AdConstants::userConsent)
      .staticField("showAd", &AdConstants::showAd)
      .staticField("isRewardedAd", &AdConstants::isRewardedAd)
      .staticField("sawRewardedAd", &AdConstants::sawRewardedAd)
      .staticField("shouldBannerAdDisplay", &AdConstants::shouldBannerAdDisplay)
      .staticField("onBecomeActiveValues", &AdConstants::onBecomeActiveValues)
      .staticField("onMainMenuValues", &AdConstants::onMainMenuValues)
      .staticField("onPlayingValues", &AdConstants::onPlayingValues)
      .staticField("onPauseValues", &AdConstants::onPauseValues)
      .staticField("onHalfSummaryMenuValues", &AdConstants::onHalfSummaryMenuValues)
      .staticField("onGameoverValues", &AdConstants::onGameoverValues)
      .staticField("onRewardedValues", &AdConstants::onRewardedValues)
      .staticField("onMoreGamesValues", &AdConstants::onMoreGamesValues)
      .staticField("adSwitch", &AdConstants::adSwitch)
      .staticField("shouldBannerShowInMatch", &AdConstants::shouldBannerShowInMatch)
      .staticField("crossPromoArray", &AdConstants::crossPromoArray)
      .staticField("crossPromoVideoAd", &AdConstants::crossPromoVideoAd)
      .staticField("shouldShowRateMenu", &AdConstants::shouldShowRateMenu);
}
