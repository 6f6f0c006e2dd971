/*
 * Replays script steps against the ad dispatcher in a headless world and prints one line for each
 * step. Settings and counters are static members of AdConstants, so a Simulation resets them,
 * applies the record, and resets them again when it ends; two must not overlap. A request sets the
 * current state, calls the dispatcher and collects the log and analytics it left as a Trace.
 * Explain sets that trace against a snapshot taken before the call and tests the reasons for
 * showing nothing in a fixed order, ending with the walk over the ad codes.
 */
#include "ads/editor/simulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <variant>

#include "ads/ad_controller.h"
#include "ads/ad_vocabulary.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"

using A = AdConstants;
using States = AdConstants::States;

namespace {

// Length in seconds of the single frames run after setup and after each wait.
constexpr double kFrame = 1.0 / 60;
constexpr double kLongestWait = 24 * 3600;
// Trace::Logged compares whole lines, so this text and the next two must equal the dispatcher's
// log lines exactly. kAdCase is matched as a prefix, with the code following it.
constexpr const char* kTimeDelay = "ad not served due to time delay";
constexpr const char* kAfterPlay = "ad after play called";
constexpr const char* kNoRewarded = "rewarded not available";
constexpr const char* kAdCase = "AD CASE : ";

struct PlacementName {
  States state;
  const char* name;
};
// Serves both directions: NameOf turns a state into its name for output, and ParsePlacement turns
// a script word into a state. A state added to the dispatcher needs an entry here to be usable in
// scripts.
constexpr PlacementName kPlacements[] = {
    {States::OnGameOver, "OnGameOver"},
    {States::OnPlaying, "OnPlaying"},
    {States::OnBecomeActive, "OnBecomeActive"},
    {States::OnPause, "OnPause"},
    {States::OnMainMenu, "OnMainMenu"},
    {States::OnMoreGames, "OnMoreGames"},
    {States::OnHalfSummaryMenu, "OnHalfSummaryMenu"},
    {States::Default, "Default"},
    {States::OnRewarded, "OnRewarded"},
};

const char* NameOf(States state) {
  for (auto& p : kPlacements)
    if (p.state == state) return p.name;
  return "?";
}

// The ads a script can make fill, by code and name, with the unit the adapters load.
struct NetworkAd {
  int code;
  const char* name;
  std::string* unit;
};
// The units are held as pointers, not copies, because the record is applied long after this table
// is built. Each use reads the unit in force at that moment.
const NetworkAd kNetworkAds[] = {
    {AdCode::kAdmobStatic, "admob-static", &A::admobStatic},
    {AdCode::kAudienceInterstitial, "audience-interstitial", &A::fbInterstitial},
    {AdCode::kAdmobVideo, "admob-video", &A::admobVideo},
    {AdCode::kUnityVideo, "unity-video", &A::unityVideoID},
    {AdCode::kUnityRewarded, "unity-rewarded", &A::unityRewardedVideoID},
    {AdCode::kAdmobRewarded, "admob-rewarded", &A::admobRewarded},
    {AdCode::kAudienceRewarded, "audience-rewarded", &A::fbRewardedID},
};

// The whole word must match the name or the code as std::to_string writes it, so "5" finds an
// entry and "05" does not. Walk also uses this to tell network ads from the other codes.
const NetworkAd* FindNetworkAd(const std::string& word) {
  for (const NetworkAd& ad : kNetworkAds)
    if (word == ad.name || word == std::to_string(ad.code)) return &ad;
  return nullptr;
}

// Accepts the name or the decimal value of the enum, case-sensitive. Any other word gives nullopt,
// which the parser reports with its line number.
std::optional<States> ParsePlacement(const std::string& word) {
  for (auto& p : kPlacements)
    if (word == p.name || word == std::to_string(int(p.state))) return p.state;
  return std::nullopt;
}

// The counted placements: configured count and per-run counter.
std::optional<std::pair<int*, int*>> CounterOf(States state) {
  // The configured count comes first and the running counter second. Pointers let Explain read
  // both after the dispatcher has handled the request, when the counter includes that request.
  switch (state) {
    case States::OnGameOver:
      return std::pair{&A::gameovercount, &A::gameovercount_local};
    case States::OnPlaying:
      return std::pair{&A::onplayingcount, &A::onplayingcount_local};
    case States::OnBecomeActive:
      return std::pair{&A::onbecomeactivecount, &A::onbecomeactivecount_local};
    case States::OnPause:
      return std::pair{&A::pausemenucount, &A::pausemenucount_local};
    case States::OnMainMenu:
      return std::pair{&A::mainmenucount, &A::mainmenucount_local};
    // The other placements are not counted, so Explain goes straight on to the walk for them.
    default:
      return std::nullopt;
  }
}

const std::string& ListOf(States state) {
  switch (state) {
    case States::OnGameOver:
      return A::onGameoverValues;
    case States::OnPlaying:
      return A::onPlayingValues;
    case States::OnBecomeActive:
      return A::onBecomeActiveValues;
    case States::OnPause:
      return A::onPauseValues;
    case States::OnMainMenu:
      return A::onMainMenuValues;
    case States::OnHalfSummaryMenu:
      return A::onHalfSummaryMenuValues;
    // Only OnRewarded gets here from Walk: Explain has by then turned OnMoreGames into OnGameOver
    // and answered Default itself.
    default:
      return A::onRewardedValues;
  }
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// What one request left behind.
struct Trace {
  // Ad codes in the order the dispatcher tried them, taken from the "AD CASE : " lines.
  std::vector<int> walked;
  std::vector<std::string> reports;  // analytics "ad served" types, in order
  std::vector<std::string> infos, errors;
  bool Logged(const char* text) const {
    for (auto& line : infos)
      if (line == text) return true;
    return false;
  }
};

// Collects what was logged since the last call. Callers rely on TakeNew handing over new entries
// only, which is why the constructor and Wait call this and drop the result: lines from startup or
// from loads must not be read as the answer to the next request.
Trace TakeTrace() {
  Trace trace;
  for (qf::LogLine& line : qf::Log::TakeNew()) {
    // "AD CASE : 5" becomes the number 5 in walked and is kept out of infos, which holds the
    // remaining Info lines.
    if (line.level == qf::LogLevel::Info && line.text.starts_with(kAdCase))
      trace.walked.push_back(std::stoi(line.text.substr(std::string_view(kAdCase).size())));
    else if (line.level == qf::LogLevel::Info)
      trace.infos.push_back(line.text);
    else if (line.level == qf::LogLevel::Error)
      trace.errors.push_back(line.text);
  }
  // Keeps the string parameters of "Ads-Analysis" events and skips values of other types.
  for (qf::Analytics::Event& event : qf::Analytics::TakeNew())
    if (event.name == "Ads-Analysis")
      for (auto& param : event.params)
        if (auto* text = std::get_if<std::string>(&param.value)) trace.reports.push_back(*text);
  return trace;
}

// Owns the world and the dispatcher for one run. Because the state behind it is static, the
// constructor and destructor both reset it, and the rewards and notices are counted through
// callbacks that point at this object.
class Simulation {
 public:
  // The old headless flag is saved in the initialiser list, before the body switches it on, so the
  // destructor can put it back.
  Simulation(const Ads& record, std::ostream& out) : out_(out), wasHeadless_(qf::Application::headless()) {
    qf::Application::SetHeadless(true);  // links are recorded, nothing is launched
    qf::Prefs::Open("");
    qf::sdk::Sandbox::Reset();
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    ApplyToAdConstants(record);
    // Must come after ApplyToAdConstants, since the outcome is stored under the unit the record
    // supplies. Ads that share a unit also share its outcome.
    for (const NetworkAd& ad : kNetworkAds) qf::sdk::Sandbox::ForceOutcome(*ad.unit, qf::sdk::LoadOutcome::NoFill);
    AdController::loadNextScene.Add(this, [] {});  // there is no menu scene to go to
    AdController::gaveRewardMethod.Add(this, [this] { ++rewards_; });
    AdController::noRewardedVideoMethod.Add(this, [this] { ++notices_; });

    // The resource's object: the adapters first, so the dispatcher finds them.
    qf::GameObject* object = world_.CreateObject("AdController");
    object->tag = "UI";
    object->AddComponent<UnityAdListener>();
    object->AddComponent<FacebookAdListener>();
    object->AddComponent<AdmobAdListener>();
    dispatcher_ = object->AddComponent<AdController>();
    // One frame lets the components start. Its log is then dropped and the clock origin taken, so
    // the script begins at t=0.0s.
    world_.Frame(kFrame);
    TakeTrace();
    start_ = Now();
  }
  ~Simulation() {
    AdController::ResetForLaunch();
    AdConstants::ResetForLaunch();
    qf::sdk::Sandbox::Reset();
    qf::Application::SetHeadless(wasHeadless_);
  }

  // Each kind ends in exactly one printed line. Steps share one world, so counters, delays and the
  // ad on screen carry over from step to step.
  void Run(const SimulationStep& step) {
    switch (step.kind) {
      case SimulationStep::Kind::Request:
        Request(step.placement);
        break;
      case SimulationStep::Kind::Pause:
        world_.SendApplicationPause(true);
        Say("the app goes to the background");
        break;
      case SimulationStep::Kind::Resume:
        world_.SendApplicationPause(false);
        Say("the app comes back: the delayed placements wait " + Seconds(A::timeToDelayAds) + " s");
        break;
      case SimulationStep::Kind::Wait:
        Wait(step.seconds);
        break;
      case SimulationStep::Kind::Fill:
      case SimulationStep::Kind::NoFill:
        Fill(step);
        break;
    }
  }

 private:
  // Unscaled time, the same clock HeldBack sets against the dispatcher's oldDate.
  double Now() const { return qf::Time::clock().unscaledTime(); }
  void Say(const std::string& text) { out_ << "t=" << Seconds(Now() - start_) << "s  " << text << "\n"; }

  // The lookup is dereferenced unchecked: the parser fills adCode only from an entry of
  // kNetworkAds. Steps built any other way must keep to those codes.
  void Fill(const SimulationStep& step) {
    const NetworkAd* ad = FindNetworkAd(std::to_string(step.adCode));
    const bool fill = step.kind == SimulationStep::Kind::Fill;
    qf::sdk::Sandbox::ForceOutcome(*ad->unit, fill ? qf::sdk::LoadOutcome::Fill : qf::sdk::LoadOutcome::NoFill);
    Say(std::string(ad->name) + " \"" + *ad->unit + "\": loads end with " + (fill ? "a fill" : "no fill"));
  }

  // Lets time pass, then reports what changed by comparing the counters and the screen before and
  // after. The flush and the extra frame come before that comparison, so their effects belong to
  // this wait and not to the next step.
  void Wait(double seconds) {
    const int rewards = rewards_, notices = notices_;
    const bool wasShowing = !qf::sdk::Sandbox::Showing()["fullScreen"].is_null();
    world_.Advance(seconds);
    qf::sdk::admob::Sandbox::Flush();
    world_.Frame(kFrame);
    TakeTrace();
    std::string events;
    // Reported only if an ad was on screen at the start and none is at the end. An ad that both
    // opens and closes within the wait is not mentioned.
    if (wasShowing && qf::sdk::Sandbox::Showing()["fullScreen"].is_null()) events += "; the ad on screen has closed";
    if (rewards_ > rewards) events += "; reward granted";
    if (notices_ > notices) events += "; the player is told no video is available";
    Say("waited " + Seconds(seconds) + " s" + events);
  }

  // Values the request itself may change, so they have to be read before the dispatcher runs.
  struct Before {
    int adSwitch, adAfterPlay;
    double now;
    bool showing;
    std::size_t urls;
    int notices, rewards;
  };

  // Order matters: snapshot, set the state, dispatch, take the trace, explain. Taking the trace
  // straight after ChangeState keeps it to what that call logged.
  void Request(States requested) {
    const Before before{A::adSwitch,
                        A::adAfterPlay,
                        Now(),
                        !qf::sdk::Sandbox::Showing()["fullScreen"].is_null(),
                        qf::Application::OpenedURLs().size(),
                        notices_,
                        rewards_};
    A::currentState = requested;
    dispatcher_->ChangeState();
    const Trace trace = TakeTrace();
    std::string answer = Explain(requested, before, trace);
    if (notices_ > before.notices) answer += "; the player is told no video is available";
    if (rewards_ > before.rewards) answer += "; reward granted";
    Say(std::string(NameOf(requested)) + ": " + answer);
  }

  // Returns the first reason that applies, so the order of the tests is part of the answer. The
  // switch comes first because it overrides the rest; the count is looked at only once the request
  // was not held back.
  std::string Explain(States requested, const Before& before, const Trace& trace) {
    if (before.adSwitch == 0) return "nothing: adsSwitch is 0, so every placement does nothing";
    States placement = requested;
    std::string prefix;
    if (requested == States::OnMoreGames) {
      const int choice = A::moreGamesPreferenceItem;
      if (choice == 1 || choice == 2) {
        auto urls = qf::Application::OpenedURLs();
        // A link counts as opened only if the list of URLs has grown since the snapshot. Otherwise
        // back() would name the link of an earlier request.
        const std::string url = urls.size() > before.urls ? urls.back() : "";
        return url.empty() ? "nothing: more-games choice " + std::to_string(choice) + " opens an empty link"
                           : "opened " + url;
      }
      // Choice 3 is handled as an OnGameOver request from here on, with that placement's count and
      // list; the prefix tells the reader so. Other values end here.
      if (choice != 3) return "nothing: more-games choice " + std::to_string(choice) + " does nothing";
      placement = States::OnGameOver;
      prefix = "choice 3 asks for an OnGameOver ad: ";
    }
    if (placement == States::OnRewarded && trace.Logged(kNoRewarded))
      return prefix + "nothing: no network has a rewarded video ready";
    // Either log line leads to HeldBack, which works out the cause again from the settings, as
    // both conditions can hold at once.
    if (trace.Logged(kTimeDelay) || trace.Logged(kAfterPlay)) return prefix + HeldBack(before);
    if (placement == States::Default) return prefix + "nothing: the Default placement shows nothing";
    if (auto counter = CounterOf(placement)) {
      const int configured = *counter->first, local = *counter->second;
      // Also keeps the remainder below from dividing by zero.
      if (configured < 1) return prefix + "nothing: its count is 0, so the placement is off";
      // With a count of 3, requests 1 and 2 leave remainders 1 and 2 and are explained here;
      // request 3 leaves 0 and goes on to Walk. A count of 1 lets every request through.
      if (local % configured != 0)
        return prefix + "nothing: counted request " + std::to_string(local) + ", and only every " +
               std::to_string(configured) + Ordinal(configured) + " one walks the list";
    }
    return prefix + Walk(placement, before, trace);
  }

  // 11, 12 and 13 take "th" in any hundred, so they are tested first: 21 gives "21st", but 111
  // gives "111th".
  static const char* Ordinal(int n) {
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    return n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  }

  std::string HeldBack(const Before& before) const {
    std::string why;
    if (A::adAfterPlay != 0)
      why = "adAfterPlay is " + std::to_string(A::adAfterPlay) +
            ": no ad here until the first OnGameOver or OnHalfSummaryMenu";
    // With oldDate at 10.0, a request at 12.5 and a delay of 5, this reads "2.5 s since the app
    // came back, less than the 5.0 s delay". The snapshot time is used, so the dispatch itself
    // cannot shift it.
    const double since = before.now - dispatcher_->oldDate;
    if (since < A::timeToDelayAds)
      why += (why.empty() ? "" : ", and ") + Seconds(since) + " s since the app came back, less than the " +
             Seconds(A::timeToDelayAds) + " s delay";
    return "nothing: held back, " + why;
  }

  // Goes through the tried codes in order, collecting a remark on each. If showAd is off, the last
  // code ended the walk and decides the answer; if it is still on, no code did, and the collected
  // remarks become the answer.
  std::string Walk(States placement, const Before& before, const Trace& trace) {
    std::string tried;
    std::size_t report = 0;
    // Pairs reports with codes in order. The index moves past each report it looks at, so two OFF
    // codes in one list get the first and the second OFF report, not the same one twice. With no
    // match left, the bare prefix is returned.
    auto nextReport = [&](const char* startsWith) -> std::string {
      while (report < trace.reports.size())
        if (trace.reports[report++].starts_with(startsWith)) return trace.reports[report - 1];
      return startsWith;
    };
    for (std::size_t i = 0; i < trace.walked.size(); ++i) {
      const int code = trace.walked[i];
      const bool last = i + 1 == trace.walked.size();
      // Earlier codes cannot have ended the walk, so only the last is tested for it.
      if (last && !A::showAd) {
        if (FindNetworkAd(std::to_string(code))) return Shown(code, tried);
        if (code == AdCode::kEndOfRewarded)
          return "nothing: " + Tried(tried) + "code 20 ends the rewarded request with no video";
        if (code == AdCode::kHouseVideo)
          return "nothing: " + Tried(tried) + "code 26 ends the walk (the simulation has no house video ad)";
      }
      std::string what;
      // A network ad that was tried without ending the walk either had nothing loaded or met an ad
      // already on screen when the request came.
      if (FindNetworkAd(std::to_string(code)))
        what = before.showing ? "another ad is on screen" : "no ad ready";
      else if (code == AdCode::kOff)
        what = "reported \"" + nextReport("OFF") + "\"";
      else if (code == AdCode::kNoAds)
        what = "reported \"" + nextReport("NO-ADS-") + "\"";
      else if (code == AdCode::kEndOfRewarded)
        what = "no rewarded request pending";
      else if (code == AdCode::kHouseImage)
        what = "the simulation has no house image ad";
      else
        what = "does nothing";
      tried += (tried.empty() ? "" : ", ") + std::to_string(code) + " (" + what + ")";
    }
    // The list is parsed again to find where it breaks off. The bad part is mentioned only while
    // showAd is on, since otherwise the walk ended before reaching it. Parts are stored from 0 and
    // printed from 1.
    const AdVocabulary::PriorityList list = AdVocabulary::ParsePriorityList(ListOf(placement));
    std::string answer = "nothing shown: " + (tried.empty() ? std::string("no code tried") : "tried " + tried);
    if (!list.ok() && A::showAd)
      answer += "; the rest of \"" + ListOf(placement) + "\" is abandoned at part " +
                std::to_string(*list.badPart + 1) + " (\"" + list.badText + "\"), which is not an ad code";
    return answer;
  }

  static std::string Tried(const std::string& tried) { return tried.empty() ? "" : "tried " + tried + "; "; }

  std::string Shown(int code, const std::string& tried) const {
    // The code alone is named if the sandbox reports no full-screen ad; otherwise network, type
    // and unit are added from its JSON, with missing fields left blank.
    const nlohmann::json screen = qf::sdk::Sandbox::Showing()["fullScreen"];
    std::string what = "code " + std::to_string(code);
    if (!screen.is_null())
      what +=
          ", " + screen.value("network", "") + " " + screen.value("type", "") + " \"" + screen.value("unit", "") + "\"";
    return "shown: " + what + (tried.empty() ? "" : " (after " + tried + ")");
  }

  std::ostream& out_;
  bool wasHeadless_;
  qf::World world_;
  // Belongs to the object in world_, and is valid only as long as that lives.
  AdController* dispatcher_ = nullptr;
  double start_ = 0;
  int rewards_ = 0, notices_ = 0;
};

}  // namespace

// Stops at the first bad line and returns no steps at all, so a script with an error in its last
// line does not run halfway.
std::optional<std::vector<SimulationStep>> ParseSimulationScript(const std::string& script, std::string& error) {
  std::vector<SimulationStep> steps;
  std::istringstream lines(script);
  std::string text;
  for (std::size_t number = 1; std::getline(lines, text); ++number) {
    // "wait 2.5 # note" is cut to "wait 2.5 " before it is split. Blank and comment-only lines are
    // skipped but still counted, which keeps the numbers in messages equal to those in an editor.
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string command, argument, extra;
    if (!(words >> command)) continue;
    // A failed read leaves its string empty, so emptiness tells below whether a word was there.
    words >> argument >> extra;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    using Kind = SimulationStep::Kind;
    const bool takesArgument = command == "request" || command == "wait" || command == "fill" || command == "nofill";
    if (!extra.empty() || (takesArgument ? argument.empty() : !argument.empty()))
      return fail(takesArgument ? "\"" + command + "\" takes one argument" : "\"" + command + "\" takes no argument");
    // Pause is only a placeholder kind; each branch sets the real one.
    SimulationStep step{Kind::Pause, number};
    if (command == "pause")
      step.kind = Kind::Pause;
    else if (command == "resume")
      step.kind = Kind::Resume;
    else if (command == "request") {
      auto placement = ParsePlacement(argument);
      if (!placement) return fail("\"" + argument + "\" is not a placement (OnGameOver, OnMainMenu, OnRewarded, ...)");
      step = {Kind::Request, number, *placement};
    } else if (command == "wait") {
      char* end = nullptr;
      const double seconds = std::strtod(argument.c_str(), &end);
      // Text left over, as in "5s", is refused through *end. strtod also accepts "inf" and "nan",
      // and isfinite turns those away. The argument cannot be empty here.
      if (*end || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestWait)
        return fail("\"" + argument + "\" is not a number of seconds above 0 and up to a day");
      step.kind = Kind::Wait;
      step.seconds = seconds;
    } else if (command == "fill" || command == "nofill") {
      const NetworkAd* ad = FindNetworkAd(argument);
      if (!ad)
        return fail("\"" + argument + "\" is not a network ad (1 2 5 6 9 10 11, or unity-video, admob-static, ...)");
      step.kind = command == "fill" ? Kind::Fill : Kind::NoFill;
      step.adCode = ad->code;
    } else {
      return fail("unknown command \"" + command + "\"");
    }
    steps.push_back(step);
  }
  return steps;
}

// One Simulation serves all the steps, and its destructor resets the static state afterwards.
void RunSimulation(const Ads& record, const std::vector<SimulationStep>& steps, std::ostream& out) {
  Simulation simulation(record, out);
  for (const SimulationStep& step : steps) simulation.Run(step);
}
