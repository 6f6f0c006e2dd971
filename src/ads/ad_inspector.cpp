/*
 * Takes a snapshot of the ad state, turns it into lines of text and draws them beside a column of
 * buttons. InspectAds gathers the snapshot from the static settings, the first dispatcher, the
 * network ads, the house-ad widgets and the decision capture, and still gives a model when there
 * is no dispatcher. OnGUI takes a new snapshot on each call while the overlay is open, so nothing
 * is cached between calls. The buttons act on the live dispatcher through RequestPlacement and
 * LoadNetworkAd, which are also registered as operations.
 */
#include "ads/ad_inspector.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/ad_decision.h"
#include "ads/ad_network_state.h"
#include "adconfig/ad_vocabulary.h"
#include "adconfig/config_check.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "crosspromo/ui_load_texture.h"
#include "crosspromo/video_downloader.h"
#include "engine/gui/gui.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/textures.h"
#include "sdk/unityads/unityads.h"

using A = AdConstants;
using States = AdConstants::States;

namespace {

constexpr float kLineHeight = 18, kMargin = 8;
constexpr float kCharWidth = 7.5f;  // about, at the labels' font size
constexpr const char* kBackdrop = "AdInspectorBackdrop";

// A dark, nearly opaque sheet under the text, so the scene does not show through it.
void DrawBackdrop(qf::gui::Rect rect) {
  // Put only when the lookup misses, so the one-pixel texture is made on first use and then
  // stretched over whatever area is asked for.
  if (!qf::ui::Textures::Find(kBackdrop)) qf::ui::Textures::Put(kBackdrop, {1, 1, {12, 14, 20, 230}});
  qf::gui::DrawTexture(rect, kBackdrop);
}

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The file a house ad keeps in the data folder, by its name alone: the document names it.
bool Cached(const std::vector<std::string>& array, std::size_t index) {
  // The array may be shorter than expected or hold an empty name; both count as not cached, and
  // the size test must come first.
  if (array.size() <= index || array[index].empty()) return false;
  std::error_code ignored;
  // "ads/b.png" is looked for as "b.png" directly in the data folder. With the error code passed
  // in, a path that cannot be examined counts as not cached instead of throwing.
  return std::filesystem::is_regular_file(std::filesystem::path(qf::Application::persistentDataPath()) /
                                              std::filesystem::path(array[index]).filename(),
                                          ignored);
}

// Lines cut at blanks to fit `chars` characters, continued with an indent; the labels do not wrap.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines, std::size_t chars) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (line.size() > chars) {
      std::size_t cut = line.rfind(' ', chars);
      // A blank in the first half is refused, because each remainder starts with six blanks of
      // indent. With 100 characters and one long word after the indent, the last blank is at 5;
      // cutting there would give back the same text and the loop would make no progress. 5 is
      // below 50, so the word is cut at 100 instead.
      if (cut == std::string::npos || cut < chars / 2) cut = chars;
      out.push_back(line.substr(0, cut));
      // The blank at the cut is dropped, but a character cut out of the middle of a word is kept.
      // The index is valid because the loop runs only while the line is longer than the cut.
      line = "      " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
  }
  return out;
}

std::string Yes(bool value) { return value ? "yes" : "no"; }

}  // namespace

AdInspectorModel InspectAds() {
  AdInspectorModel model;
  const AdController* dispatcher = AdController::instance;
  model.dispatcher = dispatcher != nullptr;
  model.documentSource = A::documentSource;
  model.documentProblems = A::documentProblems;
  // An empty source means no document has been applied, so there is no record worth checking yet.
  if (!A::documentSource.empty())
    for (const Finding& finding : CheckRecord(A::appliedRecord)) model.documentWarnings.push_back(std::string(Finding::SeverityName(finding.severity)) + ": " + finding.message);
  model.adSwitch = A::adSwitch;
  model.adAfterPlay = A::adAfterPlay;
  model.moreGamesChoice = A::moreGamesPreferenceItem;
  model.delay = A::timeToDelayAds;
  // With a return at 100 s, a delay of 30 s and the clock at 112 s, 18 s are left. Before the
  // first return oldDate is minus infinity, which the maximum turns into 0. The clock must be the
  // unscaled one, the same that oldDate is measured on.
  if (dispatcher)
    model.delayLeft = std::max(0.0, dispatcher->oldDate + A::timeToDelayAds - qf::Time::clock().unscaledTime());
  for (const AdConstants::Placement& p : AdConstants::Placements()) {
    AdInspectorModel::Placement placement{p.name};
    const auto settings = A::SettingsOf(p.state);
    if (settings.list) placement.list = *settings.list;
    // The count is dereferenced on the strength of the counter alone, so SettingsOf has to supply
    // both or neither.
    if (settings.counter) {
      placement.counted = true;
      placement.counter = *settings.counter;
      placement.count = *settings.count;
    }
    model.placements.push_back(placement);
  }
  // NetworkAdState needs a dispatcher to refer to, so without one a fixed text takes its place;
  // the code, name and unit are listed either way.
  for (const NetworkAd& ad : NetworkAds())
    model.networkAds.push_back({ad.code, ad.name, *ad.unit, dispatcher ? NetworkAdState(ad, *dispatcher) : "no dispatcher"});
  // The file name is entry 2 of the array, hence the size test before reading it. The widget is
  // tested before its flag is read, and its presence is recorded separately so that "no widget"
  // can be told from "media not ready".
  model.houseAds.push_back({"house image (25)", A::crossPromoArray.size() > 2 ? A::crossPromoArray[2] : "",
                            Cached(A::crossPromoArray, 2),
                            UILoadTexture::instance && UILoadTexture::instance->isAdLoaded,
                            UILoadTexture::instance.get() != nullptr});
  model.houseAds.push_back({"house video (26)", A::crossPromoVideoAd.size() > 2 ? A::crossPromoVideoAd[2] : "",
                            Cached(A::crossPromoVideoAd, 2),
                            VideoDownloader::instance && VideoDownloader::instance->isAdLoaded,
                            VideoDownloader::instance.get() != nullptr});
  const auto& recent = AdDecisions::Recent();
  // The sizes are compared before subtracting because they are unsigned and would wrap around.
  // With 9 records and 6 shown the loop starts at 3; with 4 records it starts at 0.
  const std::size_t from = recent.size() > AdInspector::kDecisionsShown ? recent.size() - AdInspector::kDecisionsShown : 0;
  for (std::size_t i = from; i < recent.size(); ++i) model.decisions.push_back(recent[i].Describe());
  return model;
}

// Reads nothing but the model, so a model filled by hand gives the same text as one from
// InspectAds.
std::vector<std::string> AdInspectorModel::Lines() const {
  std::vector<std::string> lines;
  if (!dispatcher) lines.push_back("No ad dispatcher in this run (start from the boot scene).");
  lines.push_back("Document: " + (documentSource.empty() ? std::string("none applied yet") : documentSource));
  for (const std::string& problem : documentProblems) lines.push_back("  refused: " + problem);
  for (const std::string& warning : documentWarnings) lines.push_back("  " + warning);
  lines.push_back("adsSwitch " + std::to_string(adSwitch) + (adSwitch == 0 ? " (every placement off)" : "") +
                  "   adAfterPlay " + std::to_string(adAfterPlay) + "   more games " + std::to_string(moreGamesChoice));
  lines.push_back("Delay " + OneDecimal(delay) + " s: " +
                  (delayLeft > 0 ? OneDecimal(delayLeft) + " s left" : std::string("not holding back")));
  lines.push_back("Last decisions:");
  if (decisions.empty()) lines.push_back("  none yet");
  for (const std::string& decision : decisions) lines.push_back("  " + decision);
  lines.push_back("Placements:");
  for (const Placement& p : placements) {
    std::string line = "  " + p.name;
    // Only counted placements get this part; for the others the zeros in the model mean "no
    // counter", not a count of 0.
    if (p.counted) line += "  counter " + std::to_string(p.counter) + " of every " + std::to_string(p.count);
    if (!p.list.empty()) line += "  list " + p.list;
    lines.push_back(line);
  }
  lines.push_back("Networks:");
  for (const NetworkAd& ad : networkAds)
    lines.push_back("  " + std::to_string(ad.code) + " " + ad.name + ": " + ad.state + "  (" + ad.unit + ")");
  lines.push_back("House ads:");
  for (const HouseAd& ad : houseAds)
    lines.push_back("  " + ad.name + ": " + (ad.present ? "widget, " : "no widget, ") + "media ready " + Yes(ad.loaded) +
                    ", " + (ad.file.empty() ? "no file named" : ad.file + " cached " + Yes(ad.cached)));
  return lines;
}

void AdInspector::Update() {
  // Runs while the overlay is closed too, since the same key opens it. It reacts to the press, so
  // holding the key does not flicker the overlay.
  if (qf::Input::GetKeyDown(kKey)) open = !open;
}

void AdInspector::OnGUI() {
  if (!open) return;
  const AdInspectorModel model = InspectAds();
  const qf::Vec2 screen = qf::gui::ScreenSize();
  const float width = screen.x * 0.62f;
  // The text takes 62% of the screen width. At 1280 pixels that is 793.6, and divided by 7.5 it
  // allows 105 characters a line.
  const std::vector<std::string> lines = Wrapped(model.Lines(), std::size_t(width / kCharWidth));
  // The height depends on the number of wrapped lines, so wrapping comes first; the sheet is drawn
  // before the labels and buttons because later drawing covers earlier drawing.
  DrawBackdrop({0, 0, screen.x, 2 * kMargin + kLineHeight * float(lines.size())});
  float y = kMargin;
  for (const std::string& line : lines) {
    qf::gui::Label({kMargin, y, width, kLineHeight}, line);
    y += kLineHeight;
  }
  // The buttons, in a column at the right.
  const float x = width + 2 * kMargin, buttonWidth = screen.x - x - kMargin, buttonHeight = 24;
  // Both loops below share this running position, so the load buttons start where the placement
  // buttons end, with a margin between.
  float by = kMargin;
  qf::gui::SetButtonFontSize(qf::gui::kDefaultFontSize);
  for (const AdConstants::Placement& p : AdConstants::Placements()) {
    // The request goes out after this call's text was drawn from the snapshot, so its effect
    // appears in the text from the next call on.
    if (qf::gui::Button({x, by, buttonWidth, buttonHeight}, std::string("Request ") + p.name)) RequestPlacement(int(p.state));
    by += buttonHeight + 2;
  }
  by += kMargin;
  for (const NetworkAd& ad : NetworkAds()) {
    if (qf::gui::Button({x, by, buttonWidth, buttonHeight}, std::string("Load ") + ad.name)) LoadNetworkAd(ad.code);
    by += buttonHeight + 2;
  }
  // The label spells out the key by hand, so it must change together with kKey.
  if (qf::gui::Button({x, by + kMargin, buttonWidth, buttonHeight}, "Close (F9)")) open = false;
}

void AdInspector::RequestPlacement(int placement) {
  // Asks the first dispatcher, the same one InspectAds reads, so the overlay shows the object that
  // got the request. Without a dispatcher the current placement stays as it was. The number is
  // cast unchecked and must be that of a state.
  AdController::RequestPlacement(States(placement), AdController::Asking::FirstDispatcher,
                                 AdController::WithoutDispatcher::ChangeNothing);
}

void AdInspector::LoadNetworkAd(int code) {
  AdController* dispatcher = AdController::instance;
  const ::NetworkAd* ad = FindNetworkAd(code);
  // Both pointers are needed below: a code that matches no network ad, or a run without a
  // dispatcher, makes this call do nothing.
  if (!dispatcher || !ad) return;
  AdmobAdListener* admob = dispatcher->admobAds.get();
  FacebookAdListener* audience = dispatcher->fbAds.get();
  // Either adapter may be absent from the dispatcher, so each is tested before use. Codes other
  // than the five named here go to Unity Ads with their own unit; the readiness answer is dropped,
  // as the call is made for the load it can restart.
  switch (code) {
    case AdCode::kAdmobStatic: if (admob) admob->RequestInterstitial(); break;
    case AdCode::kAdmobVideo: if (admob) admob->RequestVideoAd(); break;
    case AdCode::kAdmobRewarded: if (admob) admob->RequestAdmobRewardedAd(); break;
    case AdCode::kAudienceInterstitial: if (audience) audience->LoadStaticAd(); break;
    case AdCode::kAudienceRewarded: if (audience) audience->LoadRewardedVideo(); break;
    default: qf::sdk::unityads::Advertisement::IsReady(*ad->unit); break;  // the SDK retries a failed load
  }
}

// Makes the flag and the two button actions reachable by name, so they can be used without
// clicking in the overlay; callers depend on these exact strings.
QF_REGISTER_TYPE(AdInspector) {
  type.field("open", &AdInspector::open);
  type.op("RequestPlacement", &AdInspector::RequestPlacement);
  type.op("LoadNetworkAd", &AdInspector::LoadNetworkAd);
}
