#include "sdk/sandbox/test_ad.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/gui.h"
#include "engine/platform/input.h"
#include "engine/ui/textures.h"

namespace qf::sdk {
namespace {

constexpr const char* kBackdrop = "sandbox-test-ad";
constexpr const char* kStrip = "sandbox-test-banner";

const char* NetworkTitle(Network network) {
  switch (network) {
    case Network::AdMob: return "AdMob";
    case Network::Audience: return "Audience Network";
    case Network::UnityAds: return "Unity Ads";
  }
  return "";
}

const char* FormatTitle(AdType type) {
  switch (type) {
    case AdType::Banner: return "Banner";
    case AdType::Interstitial: return "Interstitial";
    case AdType::Rewarded:
    case AdType::RewardBasedVideo: return "Rewarded video";
    case AdType::Video: return "Video";
  }
  return "";
}

// A one-colour picture for the GUI to stretch; put again after the textures were cleared.
void EnsureColour(const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (!ui::Textures::Find(name)) ui::Textures::Put(name, ui::Picture{1, 1, {r, g, b, a}});
}

void DrawFullScreen(const ScreenAd& ad, Vec2 screen) {
  TestAdView view = ViewOf(ad);
  EnsureColour(kBackdrop, 18, 22, 34, 255);
  gui::DrawTexture({0, 0, screen.x, screen.y}, kBackdrop);
  float unit = std::min(screen.x, screen.y) / 20;  // sizes follow the window's shorter side
  int title = int(unit * 1.6f), line = int(unit * 0.8f);
  gui::Label({unit, screen.y * 0.35f, screen.x - 2 * unit, unit * 2}, "TEST AD", title);
  gui::Label({unit, screen.y * 0.35f + unit * 2.2f, screen.x - 2 * unit, unit * 3}, view.details, line);
  if (!view.countdown.empty())
    gui::Label({unit, screen.y * 0.35f + unit * 4.4f, screen.x - 2 * unit, unit}, view.countdown, line);
  gui::Style& style = gui::ButtonStyle();
  int kept = style.fontSize;
  style.fontSize = line;
  Vec2 size(unit * 7, unit * 1.6f);
  // Return or Escape (a controller's A or B) presses the button too, once the ad has been up for
  // a pass: the key that asked for the ad does not also end it.
  bool keyed = gui::KeysHeld() && (Input::GetKeyDown("return") || Input::GetKeyDown("keypad enter") ||
                                   Input::GetKeyDown("escape"));
  gui::HoldKeys();
  if (gui::Button({screen.x - size.x - unit * 0.5f, unit * 0.5f, size.x, size.y}, view.button) || keyed)
    Sandbox::Act(view.press);
  style.fontSize = kept;
  gui::BlockPointer({0, 0, screen.x, screen.y});  // the game under the ad gets no touch
}

void DrawBanners(const nlohmann::json& banners, Vec2 screen) {
  EnsureColour(kStrip, 240, 200, 60, 235);
  float height = std::max(24.0f, std::min(screen.x, screen.y) / 16);
  for (const auto& banner : banners) {
    if (!banner.value("onScreen", true)) continue;
    bool top = banner.value("position", "Bottom").rfind("Top", 0) == 0;
    gui::Rect strip{0, top ? 0 : screen.y - height, screen.x, height};
    gui::DrawTexture(strip, kStrip);
    gui::Label({strip.x + height / 3, strip.y + height / 4, strip.width, height}, BannerStrip(banner),
               int(height / 2));
  }
}

}  // namespace

TestAdView ViewOf(const ScreenAd& ad) {
  TestAdView view{std::string(NetworkTitle(ad.network)) + " \u00b7 " + FormatTitle(ad.type) + " \u00b7 " + ad.unit,
                  "", kCloseTestAd, UserAction::Close};
  if (ad.type == AdType::Interstitial) return view;  // a picture: closed at any time
  // A video: skipped while it runs, closed once watched (a rewarded one's reward follows).
  double left = ad.length - ad.shownFor;
  if (left <= 0) {
    view.press = UserAction::Finish;
    return view;
  }
  bool rewarded = ad.type == AdType::Rewarded || ad.type == AdType::RewardBasedVideo;
  view.countdown = std::string(rewarded ? "Reward in " : "Video ends in ") + std::to_string(int(std::ceil(left))) + " s";
  view.button = kSkipTestAd;
  view.press = UserAction::Skip;
  return view;
}

std::string BannerStrip(const nlohmann::json& banner) {
  std::string network = banner.value("network", "");
  for (Network n : {Network::AdMob, Network::Audience, Network::UnityAds})
    if (network == NetworkName(n)) network = NetworkTitle(n);
  return "TEST BANNER \u00b7 " + network + " \u00b7 " + banner.value("unit", "");
}

void DrawTestAds() {
  Vec2 screen = gui::ScreenSize();
  DrawBanners(Sandbox::Showing()["banners"], screen);
  if (auto ad = Sandbox::OnScreen()) DrawFullScreen(*ad, screen);
}

}  // namespace qf::sdk
