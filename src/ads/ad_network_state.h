#pragma once
// The seven network ads of the priority lists, and how each stands right now on the dispatcher's
// adapters: what the decision records and the makers' inspector show beside each code.
#include <span>
#include <string>

class AdController;

struct NetworkAd {
  int code;
  const char* name;     // "admob-static": the makers' name for it
  const char* network;  // "admob", "audience", "unityads"
  const char* format;   // "interstitial", "video", "rewarded"
  std::string* unit;    // the ad unit or placement in AdConstants
};

// Codes 1, 2, 5, 6, 9, 10, 11, in that order.
std::span<const NetworkAd> NetworkAds();
// The network ad of a code or a name; null for the other codes.
const NetworkAd* FindNetworkAd(int code);
const NetworkAd* FindNetworkAd(const std::string& codeOrName);

// "on screen", "loaded", "loading", "failed" (the last load ended without an ad), "not
// requested", or "no adapter".
std::string NetworkAdState(const NetworkAd& ad, const AdController& dispatcher);
