#pragma once
// The process-wide ad state: the values taken from the ad configuration document, and the
// per-run counters and flags through which the dispatcher, the network adapters, the reward
// callbacks and the house ads talk to each other. Plain statics, read and written directly by
// all of them, never saved; a run starts from the values below.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ads/ads.h"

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

  static inline bool isInternetConnected = false;
  static inline std::string admobAppID = "";
  // AdMob's public test units, in force until a document is applied.
  static inline std::string admobBanner = "ca-app-pub-3940256099942544/6300978111";
  static inline std::string admobStatic = "ca-app-pub-3940256099942544/1033173712";
  static inline std::string admobVideo = "ca-app-pub-3940256099942544/8691691433";
  static inline std::string admobRewarded = "ca-app-pub-3940256099942544/5224354917";
  static inline std::string admobNative = "ca-app-pub-3940256099942544/2247696110";
  static inline std::string unityAppID = "5108273";
  static inline std::string unityVideoID = "video";
  static inline std::string unityRewardedVideoID = "rewardedVideo";
  static inline std::string unityBannerID = "bannerPlacement";
  static inline std::string fbAppID = "";
  static inline std::string fbBannerID = "";
  static inline std::string fbInterstitial = "";
  static inline std::string fbRewardedID = "";
  static inline std::string applovinAppID = "";
  static inline std::string ironSourceAppID = "";
  static inline States currentState = States::OnGameOver;
  static inline std::string packageName = "";
  static inline int adAfterPlay = 0;
  static inline int mainmenucount_local = 0;
  static inline int gameovercount_local = 0;
  static inline int pausemenucount_local = 0;
  static inline int onbecomeactivecount_local = 0;
  static inline int onplayingcount_local = 0;
  static inline int mainmenucount = 0;
  static inline int gameovercount = 0;
  static inline int pausemenucount = 0;
  static inline int onbecomeactivecount = 0;
  static inline int onplayingcount = 0;
  static inline float timeToDelayAds = 5.0f;
  static inline int timeWhenLastAdShowed = 0;
  static inline int moreGamesPreferenceItem = 0;
  static inline std::string promotedGameLink = "";
  static inline std::string developerAccountLink = "";
  static inline bool isfirstTime = true;
  static inline bool userConsent = false;
  static inline bool showAd = false;
  static inline bool isRewardedAd = false;
  static inline bool sawRewardedAd = false;
  static inline bool shouldBannerAdDisplay = false;
  static inline std::string onBecomeActiveValues = "";
  static inline std::string onMainMenuValues = "";
  static inline std::string onPlayingValues = "";
  static inline std::string onPauseValues = "";
  static inline std::string onHalfSummaryMenuValues = "";
  static inline std::string onGameoverValues = "";
  static inline std::string onRewardedValues = "";
  static inline std::string onMoreGamesValues = "";
  static inline int adSwitch = 1;
  static inline int shouldBannerShowInMatch = 1;
  static inline std::vector<std::string> crossPromoArray = {
      AdDefaults::kPromotedImageUrl, AdDefaults::kPromotedPackage, "image.png",
      AdDefaults::kPromotedTitle,    AdDefaults::kPromotedIconUrl, "icon.png"};
  static inline std::vector<std::string> crossPromoVideoAd = {AdDefaults::kPromotedVideoUrl,
                                                              AdDefaults::kPromotedPackage, AdDefaults::kVideoFile};
  static inline bool shouldShowRateMenu = true;

  // Set by the dispatcher when it exists: hides a banner by its banner code (its HideBannerAd).
  // The ad state cannot name the dispatcher, which is built on top of it.
  // Where the applied document came from ("server", "shipped" or "defaults"; empty until one is
  // applied) and why the documents tried before it were refused: for the makers' inspector.
  static inline std::string documentSource;
  static inline std::vector<std::string> documentProblems;
  static inline Ads appliedRecord;  // the document as applied last
  static inline std::function<void(int bannerAd)> dispatcherHideBanner;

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
