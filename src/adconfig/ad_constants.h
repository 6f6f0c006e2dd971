#pragma once
// The process-wide ad state: the values taken from the ad configuration document, and the
// per-run counters and flags through which the dispatcher, the network adapters, the reward
// callbacks and the house ads talk to each other. Plain statics, read and written directly by
// all of them, never saved; a run starts from the values below.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "adconfig/ads.h"

// The ad state, one line a field: its type, its name (also the name it is registered under)
// and the value a launch starts from. The class declares the fields, ResetForLaunch restores
// them and the registry lists them, all from this list.
#define QF_AD_STATE_FIELDS(FIELD)                                                      \
  FIELD(bool, isInternetConnected, false)                                              \
  FIELD(std::string, admobAppID, "")                                                   \
  /* AdMob's public test units, in force until a document is applied. */              \
  FIELD(std::string, admobBanner, "ca-app-pub-3940256099942544/6300978111")            \
  FIELD(std::string, admobStatic, "ca-app-pub-3940256099942544/1033173712")            \
  FIELD(std::string, admobVideo, "ca-app-pub-3940256099942544/8691691433")             \
  FIELD(std::string, admobRewarded, "ca-app-pub-3940256099942544/5224354917")          \
  FIELD(std::string, admobNative, "ca-app-pub-3940256099942544/2247696110")            \
  FIELD(std::string, unityAppID, "5108273")                                            \
  FIELD(std::string, unityVideoID, "video")                                            \
  FIELD(std::string, unityRewardedVideoID, "rewardedVideo")                            \
  FIELD(std::string, unityBannerID, "bannerPlacement")                                 \
  FIELD(std::string, fbAppID, "")                                                      \
  FIELD(std::string, fbBannerID, "")                                                   \
  FIELD(std::string, fbInterstitial, "")                                               \
  FIELD(std::string, fbRewardedID, "")                                                 \
  FIELD(std::string, applovinAppID, "")                                                \
  FIELD(std::string, ironSourceAppID, "")                                              \
  FIELD(States, currentState, States::OnGameOver)                                      \
  FIELD(std::string, packageName, "")                                                  \
  FIELD(int, adAfterPlay, 0)                                                           \
  FIELD(int, mainmenucount_local, 0)                                                   \
  FIELD(int, gameovercount_local, 0)                                                   \
  FIELD(int, pausemenucount_local, 0)                                                  \
  FIELD(int, onbecomeactivecount_local, 0)                                             \
  FIELD(int, onplayingcount_local, 0)                                                  \
  FIELD(int, mainmenucount, 0)                                                         \
  FIELD(int, gameovercount, 0)                                                         \
  FIELD(int, pausemenucount, 0)                                                        \
  FIELD(int, onbecomeactivecount, 0)                                                   \
  FIELD(int, onplayingcount, 0)                                                        \
  FIELD(float, timeToDelayAds, 5.0f)                                                   \
  FIELD(int, timeWhenLastAdShowed, 0)                                                  \
  FIELD(int, moreGamesPreferenceItem, 0)                                               \
  FIELD(std::string, promotedGameLink, "")                                             \
  FIELD(std::string, developerAccountLink, "")                                         \
  FIELD(bool, isfirstTime, true)                                                       \
  FIELD(bool, userConsent, false)                                                      \
  FIELD(bool, showAd, false)                                                           \
  FIELD(bool, isRewardedAd, false)                                                     \
  FIELD(bool, sawRewardedAd, false)                                                    \
  FIELD(bool, shouldBannerAdDisplay, false)                                            \
  FIELD(std::string, onBecomeActiveValues, "")                                         \
  FIELD(std::string, onMainMenuValues, "")                                             \
  FIELD(std::string, onPlayingValues, "")                                              \
  FIELD(std::string, onPauseValues, "")                                                \
  FIELD(std::string, onHalfSummaryMenuValues, "")                                      \
  FIELD(std::string, onGameoverValues, "")                                             \
  FIELD(std::string, onRewardedValues, "")                                             \
  FIELD(std::string, onMoreGamesValues, "")                                            \
  FIELD(int, adSwitch, 1)                                                              \
  FIELD(int, shouldBannerShowInMatch, 1)                                               \
  FIELD(std::vector<std::string>, crossPromoArray, AdDefaults::CrossPromoArray())      \
  FIELD(std::vector<std::string>, crossPromoVideoAd, AdDefaults::CrossPromoVideoAd())  \
  FIELD(bool, shouldShowRateMenu, true)

// Fields kept beside them and not registered: where the applied document came from ("server",
// "shipped" or "defaults"; empty until one is applied), why the documents tried before it were
// refused and the document as applied last, for the makers' inspector; and, set by the
// dispatcher when it exists, how to hide a banner by its banner code (the ad state cannot name
// the dispatcher, which is built on top of it).
#define QF_AD_STATE_INSPECTED(FIELD)                                       \
  FIELD(std::string, documentSource, {})                                   \
  FIELD(std::vector<std::string>, documentProblems, {})                    \
  FIELD(Ads, appliedRecord, {})                                            \
  FIELD(std::function<void(int bannerAd)>, dispatcherHideBanner, nullptr)

class AdConstants {
 public:
  // The placements: the places in the game that may show an ad.
  enum class States : int {
    OnGameOver = 0,
    OnPlaying = 1,
    OnBecomeActive = 2,
    OnPause = 3,
    OnMainMenu = 4,
    OnMoreGames = 5,
    OnHalfSummaryMenu = 6,
    Default = 7,
    OnRewarded = 8,
  };
  struct Placement {
    States state;
    const char* name;
  };
  // Every placement in the order of its number, with its member name.
  static std::span<const Placement> Placements();
  static const char* NameOf(States state);  // "?" for a number that is no member
  // What a placement is decided by: its configured count and per-run counter (counted
  // placements only) and its priority list (none for OnMoreGames and Default).
  struct PlacementSettings {
    int* count = nullptr;
    int* counter = nullptr;
    std::string* list = nullptr;
  };
  static PlacementSettings SettingsOf(States state);

#define QF_AD_STATE_DECLARE(type, name, launch) static inline type name = launch;
  QF_AD_STATE_FIELDS(QF_AD_STATE_DECLARE)
  QF_AD_STATE_INSPECTED(QF_AD_STATE_DECLARE)
#undef QF_AD_STATE_DECLARE

  // The int preference "userConsent" is 1 (also when absent).
  static bool userConsentFunc();
  // The int preference "RATE_KEY" is 1 (also when absent).
  static bool shouldDisplayRateMenu();
  // Never prompt again on this device: "RATE_KEY" 0, saved at once; the AdMob banner is hidden.
  static void userHasRatedApp();
  // An app with exactly this package id (case matters) is installed now; asked afresh each time.
  static bool checkPackageAppIsPresent(std::string package);

  // Back to the values of a fresh launch, with no dispatcher (tests, the driver's fresh sessions).
  static void ResetForLaunch();
};

// Copies a record into the ad state as the boot loader applies a document: ids, priority
// lists, links, then the numbers. The per-run counters, isfirstTime and the flags are not
// touched. A record that CheckAds refuses changes nothing and returns false, so the ad state is
// never left half applied.
bool ApplyToAdConstants(const Ads& record);
