#pragma once
// The test ad: what a sandbox ad on screen looks like in the window. A full-screen ad covers the
// window with its network, format and placement, a countdown while its video runs, and one
// button: "Skip test ad" while the video runs (where it can be skipped), "Close test ad" once it
// may be closed. Banners on screen show as labelled strips at their edge. The player's press is
// what the ad's user did (Sandbox::Act), so the rewarded flow runs from the window end to end.
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/sandbox/sandbox.h"

namespace qf::sdk {

struct TestAdView {
  std::string details;    // "AdMob · Rewarded video · <unit>"
  std::string countdown;  // "Reward in 3 s", "Skip in 3 s"; empty once the ad may be closed
  std::string button;     // the one button's label
  UserAction press;       // what pressing it does
};

inline constexpr const char* kSkipTestAd = "Skip test ad";
inline constexpr const char* kCloseTestAd = "Close test ad";

TestAdView ViewOf(const ScreenAd& ad);
// A banner's strip: "TEST BANNER · AdMob · <unit>"; `banner` as Sandbox::Showing() lists it.
std::string BannerStrip(const nlohmann::json& banner);

// The GUI pass of the window: the full-screen test ad and the banner strips; a press acts.
void DrawTestAds();

}  // namespace qf::sdk
