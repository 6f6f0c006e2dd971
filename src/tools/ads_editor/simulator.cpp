/*
 * Parses a script into steps, then plays them against the real dispatcher in a small world with
 * one object. ParseSimulationScript checks each line first, so the Simulation class can take its
 * steps as valid. Constructing a Simulation resets the global ad state, applies the record and
 * starts the components; destroying it resets that state again. A request step goes through
 * AdConstants::currentState into the dispatcher, and the decisions it recorded are written out.
 * Time moves only through wait steps.
 */
#include "tools/ads_editor/simulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ads/ad_controller.h"
#include "ads/ad_decision.h"
#include "ads/ad_network_state.h"
#include "ads/admob_ad_listener.h"
#include "ads/facebook_ad_listener.h"
#include "ads/unity_ad_listener.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"

using A = AdConstants;
using States = AdConstants::States;

namespace {

// The game's frame: waits are whole frames, as the driver's are, so the clock reads what a
// driven game's would.
constexpr double kFrame = 1.0 / 60;
// At 60 frames a second this caps one wait at 5,184,000 frames.
constexpr double kLongestWait = 24 * 3600;

std::optional<States> ParsePlacement(const std::string& word) {
  // Names must match exactly, case included, and numbers as plain decimal text, so "07" does not
  // stand for 7.
  for (const AdConstants::Placement& p : AdConstants::Placements())
    if (word == p.name || word == std::to_string(int(p.state))) return p.state;
  return std::nullopt;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// Works on static state of AdConstants, AdController, the preferences and the sandbox, so two of
// these must not be alive at once.
class Simulation {
 public:
  Simulation(const Ads& record, std::ostream& out, SimulationOutput output)
      : out_(out), output_(output), wasHeadless_(qf::Application::headless()) {
    qf::Application::SetHeadless(true);  // links are recorded, nothing is launched
    qf::Prefs::Open("");
    qf::sdk::Sandbox::Reset();
    AdConstants::ResetForLaunch();
    AdController::ResetForLaunch();
    // Comes after the two resets, which would otherwise run over the values the record has just
    // set.
    ApplyToAdConstants(record);
    // The sandbox is given the unit id, not the ad code, so ads configured with the same id cannot
    // be told apart and share their outcome.
    for (const NetworkAd& ad : NetworkAds()) qf::sdk::Sandbox::ForceOutcome(*ad.unit, qf::sdk::LoadOutcome::NoFill);
    AdController::loadNextScene.Add(this, [] {});  // there is no menu scene to go to
    // These counters only grow; Wait compares them with copies taken at its start to tell what
    // happened meanwhile.
    AdController::gaveRewardMethod.Add(this, [this] { ++rewards_; });
    AdController::noRewardedVideoMethod.Add(this, [this] { ++notices_; });

    // The resource's object: the adapters first, so the dispatcher finds them. A frame of no
    // length starts them, so the script's clock starts at 0 as a launch's does.
    qf::GameObject* object = world_.CreateObject("AdController");
    object->tag = "UI";
    object->AddComponent<UnityAdListener>();
    object->AddComponent<FacebookAdListener>();
    object->AddComponent<AdmobAdListener>();
    dispatcher_ = object->AddComponent<AdController>();
    world_.Frame(0);
  }
  ~Simulation() {
    // This body runs before the members are destroyed, so the resets happen while the world and
    // its adapters still exist.
    AdController::ResetForLaunch();
    AdConstants::ResetForLaunch();
    qf::sdk::Sandbox::Reset();
    qf::Application::SetHeadless(wasHeadless_);
  }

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
  // The clock as a count of frames, so a long script does not drift.
  double Now() const { return double(frames_) * kFrame; }
  void Say(const std::string& text) {
    if (output_ == SimulationOutput::Text) out_ << "t=" << Seconds(Now()) << "s  " << text << "\n";
  }
  void Frame() {
    world_.Frame(kFrame);
    ++frames_;
  }

  void Fill(const SimulationStep& step) {
    // The pointer is used without a test: the parser makes fill steps only with a code that
    // FindNetworkAd returned.
    const NetworkAd* ad = FindNetworkAd(step.adCode);
    const bool fill = step.kind == SimulationStep::Kind::Fill;
    qf::sdk::Sandbox::ForceOutcome(*ad->unit, fill ? qf::sdk::LoadOutcome::Fill : qf::sdk::LoadOutcome::NoFill);
    Say(std::string(ad->name) + " \"" + *ad->unit + "\": loads end with " + (fill ? "a fill" : "no fill"));
  }

  // Whole frames, as the driver's `wait`; AdMob's thread has raised its events before the last.
  void Wait(double seconds) {
    const int rewards = rewards_, notices = notices_;
    const bool wasShowing = !qf::sdk::Sandbox::Showing()["fullScreen"].is_null();
    // Rounds to whole frames, but to one at least: 0.5 s is 30 frames, while 0.001 s rounds to 0
    // and is raised to 1. The loop below runs one frame fewer, which leaves the last for after the
    // flush.
    const long long frames = std::max(1LL, std::llround(seconds / kFrame));
    for (long long i = 1; i < frames; ++i) Frame();
    qf::sdk::admob::Sandbox::Flush();
    Frame();
    std::string events;
    if (wasShowing && qf::sdk::Sandbox::Showing()["fullScreen"].is_null()) events += "; the ad on screen has closed";
    if (rewards_ > rewards) events += "; reward granted";
    if (notices_ > notices) events += "; the player is told no video is available";
    Say("waited " + Seconds(double(frames) * kFrame) + " s" + events);
  }

  void Request(States placement) {
    // ChangeState takes no argument, so the placement must be in currentState before the call.
    A::currentState = placement;
    dispatcher_->ChangeState();
    // One request may leave several records, or none. They are printed in both output modes,
    // unlike the lines of Say.
    for (const AdDecision& decision : AdDecisions::TakeNew())
      out_ << (output_ == SimulationOutput::Text ? decision.Describe()
                                                 : decision.ToJson().dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace))
           << "\n";
  }

  std::ostream& out_;
  SimulationOutput output_;
  // Taken in the initializer list, before the constructor's body switches headless mode on, so the
  // destructor can put the caller's setting back.
  bool wasHeadless_;
  qf::World world_;
  AdController* dispatcher_ = nullptr;
  long long frames_ = 0;
  int rewards_ = 0, notices_ = 0;
};

}  // namespace

std::optional<std::vector<SimulationStep>> ParseSimulationScript(const std::string& script, std::string& error) {
  std::vector<SimulationStep> steps;
  std::istringstream lines(script);
  std::string text;
  // Counting in the loop header keeps line numbers right, since blank and comment lines leave the
  // body early through `continue`.
  for (std::size_t number = 1; std::getline(lines, text); ++number) {
    // A "#" cuts the line wherever it stands, even inside a word.
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string command, argument, extra;
    if (!(words >> command)) continue;
    // `extra` catches a third word; its presence is enough to refuse the line, so later words need
    // not be read.
    words >> argument >> extra;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    using Kind = SimulationStep::Kind;
    const bool takesArgument = command == "request" || command == "wait" || command == "fill" || command == "nofill";
    if (!extra.empty() || (takesArgument ? argument.empty() : !argument.empty()))
      return fail(takesArgument ? "\"" + command + "\" takes one argument" : "\"" + command + "\" takes no argument");
    // Pause is just a starting value; each branch below sets the kind or leaves by an error.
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
      // strtod stops at the first character it cannot use, so "5s" leaves "s" behind and is
      // refused. It also reads "inf" and "nan", hence the isfinite test.
      if (*end || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestWait)
        return fail("\"" + argument + "\" is not a number of seconds above 0 and up to a day");
      step.kind = Kind::Wait;
      step.seconds = seconds;
    } else if (command == "fill" || command == "nofill") {
      const NetworkAd* ad = FindNetworkAd(argument);
      if (!ad)
        return fail("\"" + argument + "\" is not a network ad (1 2 5 6 9 10 11, or unity-video, admob-static, ...)");
      step.kind = command == "fill" ? Kind::Fill : Kind::NoFill;
      // Storing the code makes a name and its number the same step.
      step.adCode = ad->code;
    } else {
      return fail("unknown command \"" + command + "\"");
    }
    steps.push_back(step);
  }
  return steps;
}

void RunSimulation(const Ads& record, const std::vector<SimulationStep>& steps, std::ostream& out,
                   SimulationOutput output) {
  // A local object, so its destructor resets the global state even when a step throws.
  Simulation simulation(record, out, output);
  for (const SimulationStep& step : steps) simulation.Run(step);
}
