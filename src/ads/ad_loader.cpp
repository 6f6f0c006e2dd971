/*
 * Runs the boot's ad configuration as a chain of timed steps. Start takes the shipped document or
 * requests the server's, and the chosen text goes through loadfromJson, which fills adsObject;
 * delayed calls then apply it and create the AdController object. On the server route
 * waitForInternet is the latch between the answer and the time-out: whichever comes first clears
 * it, and the other loads nothing. adstate has to be set before loadfromJson, because ReadDocument
 * picks its fallback by it.
 */
#include "ads/ad_loader.h"

#include <algorithm>

#include "adconfig/ad_constants.h"
#include "analytics/analytics_manager.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/platform/notifications.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "state/player_settings.h"

using qf::Log;

namespace {
// 86400 seconds, one day.
constexpr double kReminderDelaySeconds = 1440 * 60;
constexpr const char* kReminderTitle = "Quorbek";
constexpr const char* kReminderData = "The game was opened from its reminder notification";
// The server may answer a document no larger than this; the transfer is cut beyond it.
constexpr size_t kMaxDocumentBytes = 1 << 20;
}  // namespace

void AdloadPlistJsonData::Awake() {
  if (commandLineMode) {
    // An override replaces the scene's setting both ways: with local false it moves a scene set to
    // the shipped document over to the server. The offline check below comes last and wins even
    // over a given address.
    isLocalJson = commandLineMode->local;
    if (!commandLineMode->local) androidLinkJson = commandLineMode->url;
  }
  // With the network switched off the shipped document serves at once, without a request.
  if (qf::WebRequest::IsOffline()) isLocalJson = true;
}

void AdloadPlistJsonData::Start() {
  if (isLocalJson) {
    adstate = "LOCAL";
    loadfromJson(jsonfile.text);
    Log::Info("local fetching");
    AdConstants::shouldShowRateMenu = false;
  } else {
    qf::WebRequestOptions options;
    // The request must end on its own well after the boot has given up waiting for it.
    options.timeout_seconds = 20;
    options.max_body_bytes = kMaxDocumentBytes;
    www = qf::WebRequest::Get(androidLinkJson, options);
    StartCoroutine(GetServerJson());
  }
  CustomNotifications();
}

qf::Routine AdloadPlistJsonData::GetServerJson() {
  // Set before the check starts, because isConnected drops an answer that comes while this is
  // false.
  waitForInternet = true;
  StartCoroutine(checkInternetFile([this](bool connected) { isConnected(connected); }));
  InvokeRepeating("timer", 1, 1);
  // Awaiters are named locals: g++ 12 destroys a lambda inside a temporary co_await operand
  // twice, which frees its captures twice.
  qf::WaitUntil timedOut{[this] { return loadTimer > loadingTime && waitForInternet; }};
  // loadTimer rises once a second, so with loadingTime 10 this ends at the eleventh tick. An
  // answer that came first has cleared waitForInternet, which keeps the condition from being met.
  co_await timedOut;
  Log::Info("loaded 100%");
  AdConstants::shouldShowRateMenu = false;
  if (waitForInternet && !AdConstants::isInternetConnected) {
    // Cleared before loading, so an answer arriving later cannot load a second document.
    waitForInternet = false;
    adstate = "LOCAL";
    AdConstants::shouldShowRateMenu = false;
    loadfromJson(jsonfile.text);
  }
}

qf::Routine AdloadPlistJsonData::checkInternetFile(std::function<void(bool)> action) {
  auto request = www;
  qf::WaitUntil finished{[request] { return !request || request->isDone(); }};
  co_await finished;
  if (!request || !request->result().ok) {
    action(false);
    AdConstants::isInternetConnected = false;
  } else {
    // Set even when the answer comes after the time-out, although isConnected then ignores the
    // document.
    AdConstants::isInternetConnected = true;
    action(true);
  }
}

void AdloadPlistJsonData::isConnected(bool connected) {
  if (!waitForInternet) return;  // the time-out has already applied the shipped document
  if (connected) {
    waitForInternet = false;
    const std::string& text = www->result().body;
    if (!text.empty()) {
      adstate = "ONLINE";
      loadfromJson(text);
      return;
    }
  }
  // Reached when the request failed, and also when it succeeded with an empty body.
  waitForInternet = false;
  UseShippedDocument();
}

void AdloadPlistJsonData::UseShippedDocument() {
  adstate = "LOCAL";
  AdConstants::shouldShowRateMenu = false;
  loadfromJson(jsonfile.text);
}

void AdloadPlistJsonData::timer() { ++loadTimer; }

float AdloadPlistJsonData::progress() const {
  switch (stage_) {
    // The wait moves the bar from 0.1 to at most 0.6: 5 seconds of 10 give 0.1 + 0.5 * 0.5 = 0.35.
    // The max keeps a loadingTime of 0 from becoming the divisor, and the min holds the bar at 0.6
    // once the time is over.
    case Stage::Waiting: return 0.1f + 0.5f * std::min(1.0f, float(loadTimer) / float(std::max(loadingTime, 1)));
    case Stage::Read: return 0.7f;
    case Stage::Applied: return 0.9f;
  }
  return 0;
}

void AdloadPlistJsonData::loadfromJson(const std::string& json) {
  ReadDocument(json);
  stage_ = Stage::Read;
  Invoke("KeysAssignment", 0.5f);
}

void AdloadPlistJsonData::ReadDocument(const std::string& json) {
  // One error line a document, naming every key and value that stops it.
  auto refuse = [](const char* what, const qf::json::Reading<Ads>& reading) {
    std::string line = what;
    // Two problems read as "what: first; second".
    for (size_t i = 0; i < reading.problems.size(); ++i) line += (i ? "; " : ": ") + reading.problems[i].message;
    Log::Error(line);
    AdConstants::documentProblems.push_back(line);
  };
  auto reading = ReadAds(json);
  if (reading.ok()) {
    adsObject = std::move(reading.record);
    AdConstants::documentSource = adstate == "ONLINE" ? "server" : "shipped";
    return;
  }
  bool fromServer = adstate == "ONLINE";
  refuse(fromServer ? "the server's ad configuration cannot be applied" : "the shipped ad configuration cannot be applied",
         reading);
  if (fromServer) {
    // The server's document is no good: the shipped one serves, as when the server is down.
    adstate = "LOCAL";
    AdConstants::shouldShowRateMenu = false;
    auto shipped = ReadAds(jsonfile.text);
    if (shipped.ok()) {
      adsObject = std::move(shipped.record);
      AdConstants::documentSource = "shipped";
      return;
    }
    refuse("the shipped ad configuration cannot be applied", shipped);
  }
  // Reached when the shipped document was refused, either as the fallback or as the first choice.
  // The default record gives KeysAssignment something to apply.
  Log::Error("the ad configuration falls back to its built-in defaults");
  adsObject = Ads{};
  AdConstants::documentSource = "defaults";
}

void AdloadPlistJsonData::KeysAssignment() {
  ApplyToAdConstants(adsObject);
  stage_ = Stage::Applied;
  // Replaces the scene's value. A server-mode boot that fell back to the shipped document still
  // has isLocalJson false and waits 1 second.
  waitForSceneLoad = isLocalJson ? 2 : 1;
  Invoke("PreGameDialogs", float(waitForSceneLoad));
  Log::Info("state: " + adstate);
}

void AdloadPlistJsonData::PreGameDialogs() {
  if (qf::GameObject* controller = qf::Resources::Instantiate("AdController")) qf::DontDestroyOnLoad(controller);
  // Built-in defaults are reported as LOCAL too; AdConstants::documentSource tells them apart.
  AnalyticsManager::Instance()->AdsLoadStatus(adstate);
}

void AdloadPlistJsonData::CustomNotifications() {
  const std::string& text = NotificationTexts[size_t(qf::Random::Range(0, int(NotificationTexts.size())))];
  qf::LocalNotifications::Initialize(true);
  // The player can switch the reminder off in the settings.
  if (PlayerSettings::reminderOff()) return;
  qf::LocalNotifications::Schedule({kReminderTitle, text, kReminderDelaySeconds, kReminderData});
}

// Invoke and InvokeRepeating take method names as strings, so a renamed method needs its op entry
// and those calls changed together.
QF_REGISTER_TYPE(AdloadPlistJsonData) {
  type.field("jsonfile", &AdloadPlistJsonData::jsonfile);
  type.field("androidLinkJson", &AdloadPlistJsonData::androidLinkJson);
  type.field("Iosjsonfile", &AdloadPlistJsonData::Iosjsonfile);
  type.field("iosLinkJson", &AdloadPlistJsonData::iosLinkJson);
  type.field("waitForSceneLoad", &AdloadPlistJsonData::waitForSceneLoad);
  type.field("isLocalJson", &AdloadPlistJsonData::isLocalJson);
  type.field("adstate", &AdloadPlistJsonData::adstate);
  type.field("waitForInternet", &AdloadPlistJsonData::waitForInternet);
  type.field("loadingTime", &AdloadPlistJsonData::loadingTime);
  type.field("loadTimer", &AdloadPlistJsonData::loadTimer);
  type.field("NotificationTexts", &AdloadPlistJsonData::NotificationTexts);
  type.op("timer", &AdloadPlistJsonData::timer);
  type.op("KeysAssignment", &AdloadPlistJsonData::KeysAssignment);
  type.op("PreGameDialogs", &AdloadPlistJsonData::PreGameDialogs);
  type.op("CustomNotifications", &AdloadPlistJsonData::CustomNotifications);
}
