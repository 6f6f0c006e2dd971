#pragma once
// The script shared by the sandbox ad SDKs (AdMob, Audience Network, Unity Ads): the profile that
// decides how loads end and what the user does with a shown ad, the driver's overrides, the ad on
// screen and the counters that tests and the driver read. docs/sdk-sandbox.md has the format.
//
// Everything here runs on the game loop. Loads and shown ads run on unscaled game time: a real
// SDK does not stop when the game pauses itself with a time scale of 0.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::sdk {

enum class Network { AdMob, Audience, UnityAds };
enum class AdType { Banner, Interstitial, Rewarded, RewardBasedVideo, Video };
enum class LoadOutcome { Fill, NoFill, Error };
// Stay: the user does nothing; the ad stays on screen until the driver or a test acts.
enum class UserAction { Finish, Skip, Fail, Close, Destroy, Stay };

// One ad unit's (or placement's) script.
struct UnitProfile {
  LoadOutcome load = LoadOutcome::Fill;
  double latency = 0.5;           // seconds from a load's start to its outcome
  UserAction user = UserAction::Finish;
  double watch = 1.0;             // seconds a shown ad stays on screen before `user` happens
  bool validation = true;         // Audience Network's server-side reward validation passes
};

struct Counters {
  int created = 0, destroyed = 0, loads = 0, shows = 0;
};

// The full-screen ad on screen, as the test ad over the window shows it.
struct ScreenAd {
  Network network;
  AdType type;
  std::string unit;
  double shownFor = 0;  // seconds of unscaled time on screen
  double length = 0;    // the unit's watch time: how long its video runs
};

class Sandbox {
 public:
  // Replaces the profile with the file's (--ads-sandbox FILE). On a bad file, returns false with
  // `error` naming the problem and keeps the profile in use. Until a profile is loaded, the
  // shipped assets/config/ads-sandbox.json is used.
  static bool LoadProfile(const std::string& path, std::string& error);
  // The unit's entry, with the driver's overrides applied: its own entry over "default".
  static UnitProfile ProfileFor(const std::string& unit);

  // Every load of `unit` that completes from now on (pending ones included) has this outcome.
  static void ForceOutcome(const std::string& unit, LoadOutcome outcome);
  // Loads of `unit` started from now on take this long.
  static void SetLatency(const std::string& unit, double seconds);

  // What the user does with the full-screen ad on screen; false when none is.
  static bool Act(UserAction action);
  // On (the window): the player ends a shown ad with the test ad's buttons, and the profile's
  // `user` no longer acts by itself. Off (headless, the default): the profile acts.
  static void SetPlayerDecides(bool on);
  static bool PlayerDecides();
  static std::optional<ScreenAd> OnScreen();
  // The user taps the full-screen ad on screen (empty `unit`), or every banner of `unit` on
  // screen. Answers how many ads were tapped.
  static int Click(const std::string& unit);
  // {"fullScreen": {network, type, unit} or null, "banners": [{network, unit, position, width,
  // height}]}
  static nlohmann::json Showing();

  static Counters Get(Network network, AdType type);
  static Counters ForUnit(const std::string& unit);
  static int Initializations(Network network);
  // Every counter by network and ad type, and by unit.
  static nlohmann::json CountersJson();

  // Ends the SDKs' run: pending loads, queued events and the ad on screen are dropped, the
  // counters, overrides and initialisations cleared, and the shipped profile put back. The end
  // of the world ends the run in the same way but keeps the profile.
  static void Reset();
};

const char* NetworkName(Network network);  // "admob", "audience", "unityads"
const char* AdTypeName(AdType type);       // "banner", "interstitial", "rewarded", ...
const char* UserActionName(UserAction action);

}  // namespace qf::sdk
