/*
 * Simulates the ad SDKs behind one global run state that holds timers, the ad on screen, banners,
 * counters and overrides, with a JSON profile deciding how loads end and what the user does. A
 * component on a persistent object calls Tick from the frame, which runs due timers and then
 * queued callbacks. detail::StartLoad and BeginShow schedule timers whose work reports a load's
 * outcome or ends the ad through Sandbox::Act. Events given to SdkThread are delivered on a
 * separate thread instead. EndRun replaces the state, advances the run number and empties that
 * thread's queue, while the profile stays until Reset or another load.
 */
#include "sdk/sandbox/sandbox.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "sdk/sandbox/session.h"
#include "sdk/sandbox/test_ad.h"

namespace qf::sdk {

using nlohmann::json;

const char* NetworkName(Network network) {
  switch (network) {
    case Network::AdMob: return "admob";
    case Network::Audience: return "audience";
    case Network::UnityAds: return "unityads";
  }
  return "admob";
}

const char* AdTypeName(AdType type) {
  switch (type) {
    case AdType::Banner: return "banner";
    case AdType::Interstitial: return "interstitial";
    case AdType::Rewarded: return "rewarded";
    case AdType::RewardBasedVideo: return "rewardBasedVideo";
    case AdType::Video: return "video";
  }
  return "banner";
}

const char* UserActionName(UserAction action) {
  switch (action) {
    case UserAction::Finish: return "finish";
    case UserAction::Skip: return "skip";
    case UserAction::Fail: return "fail";
    case UserAction::Close: return "close";
    case UserAction::Destroy: return "destroy";
    case UserAction::Stay: return "stay";
  }
  return "finish";
}

namespace {

// ---- The profile -------------------------------------------------------------------------

struct Profile {
  UnitProfile fallback;
  std::map<std::string, UnitProfile> units;
};

std::optional<Profile> profile;  // empty until loaded: the shipped one is read on first use

// Leaves `out` untouched unless the value is a string found in `names`; the caller words the
// error, since only it knows the field.
template <class E>
bool ParseName(const json& value, const std::map<std::string, E>& names, E& out) {
  if (!value.is_string()) return false;
  auto it = names.find(value.get<std::string>());
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

std::string Choices(const char* a, const char* b, const char* c = nullptr) {
  return std::string("\"") + a + "\" or \"" + b + "\"" + (c ? std::string(" or \"") + c + "\"" : "");
}

// One entry over `base`; the fields it leaves out keep the base's values.
bool ParseEntry(const std::string& key, const json& entry, UnitProfile base, UnitProfile& out, std::string& error) {
  static const std::map<std::string, LoadOutcome> loads = {
      {"fill", LoadOutcome::Fill}, {"nofill", LoadOutcome::NoFill}, {"error", LoadOutcome::Error}};
  static const std::map<std::string, UserAction> users = {
      {"finish", UserAction::Finish}, {"skip", UserAction::Skip},       {"fail", UserAction::Fail},
      {"close", UserAction::Close},   {"destroy", UserAction::Destroy}, {"stay", UserAction::Stay}};
  static const std::map<std::string, bool> validations = {{"success", true}, {"failure", false}};
  if (!entry.is_object()) {
    error = "\"" + key + "\" must be an object";
    return false;
  }
  // The type is tested first because get<double> throws on a JSON string. Both ends are accepted:
  // 0 makes the event due at once, and 3600 still passes.
  auto seconds = [&](const json& value, const std::string& field, double& target) {
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 3600) {
      error = "\"" + key + "\"." + field + " must be a number of seconds from 0 to 3600";
      return false;
    }
    target = value.get<double>();
    return true;
  };
  for (auto& [field, value] : entry.items()) {
    bool ok = true;
    if (field == "load") {
      ok = ParseName(value, loads, base.load);
      if (!ok) error = "\"" + key + "\".load must be " + Choices("fill", "nofill", "error");
    } else if (field == "user") {
      ok = ParseName(value, users, base.user);
      if (!ok) error = "\"" + key + "\".user must be one of \"finish\", \"skip\", \"fail\", \"close\", \"destroy\", \"stay\"";
    } else if (field == "validation") {
      ok = ParseName(value, validations, base.validation);
      if (!ok) error = "\"" + key + "\".validation must be " + Choices("success", "failure");
    } else if (field == "latency") {
      ok = seconds(value, field, base.latency);
    } else if (field == "watch") {
      ok = seconds(value, field, base.watch);
    } else {
      error = "\"" + key + "\" has an unknown field \"" + field + "\" (load, latency, user, watch, validation)";
      ok = false;
    }
    if (!ok) return false;
  }
  // `base` is this function's own copy, so fields parsed before a bad one never reach `out`.
  out = base;
  return true;
}

std::optional<Profile> ParseProfile(const json& document, std::string& error) {
  if (!document.is_object()) {
    error = "the profile must be an object of entries keyed by ad unit or placement id";
    return std::nullopt;
  }
  Profile parsed;
  // "default" is read before the loop, wherever it stands in the file, because the other entries
  // are laid over it. With "default" {"latency": 2} and a unit {"user": "skip"}, the unit gets
  // latency 2, user Skip and the built-in watch of 1.0.
  if (document.contains("default") && !ParseEntry("default", document["default"], {}, parsed.fallback, error))
    return std::nullopt;
  for (auto& [key, entry] : document.items()) {
    if (key == "default") continue;
    if (!ParseEntry(key, entry, parsed.fallback, parsed.units[key], error)) return std::nullopt;
  }
  return parsed;
}

// Reads the shipped file once and caches the result. A failure also stores a plain Profile, so the
// error is logged once and not at each lookup; Reset empties the cache and the next lookup reads
// the file again.
const Profile& CurrentProfile() {
  if (!profile) {
    std::string path = Assets::Path("config/ads-sandbox.json"), error;
    auto document = Assets::ReadJson(path, &error);
    if (document) profile = ParseProfile(*document, error);
    if (!profile) {
      Log::Error("ads sandbox: " + path + ": " + error + "; every ad fills and finishes");
      profile = Profile{};
    }
  }
  return *profile;
}

// ---- The SDK's own thread ----------------------------------------------------------------

class SdkThread {
 public:
  // Undelivered events are discarded, but one already running is finished first, since join waits
  // for it. The lock must be released before the join, because the worker takes it again after its
  // event.
  ~SdkThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // The thread starts with the first event, so a run that posts none never creates it. Posting
  // from inside an event works, as the worker does not hold the lock while delivering.
  void Post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    queue_.push_back(std::move(event));
    changed_.notify_all();
  }

  void Flush() {
    // An event that flushed its own thread would wait for `busy_` to clear, which happens only
    // after that event returns.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
  }

  // Forgets queued events and waits for the one being delivered, whose handlers may still
  // reach into what the caller is about to tear down.
  void Drop() {
    std::unique_lock lock(mutex_);
    std::deque<std::function<void()>> dropped;
    dropped.swap(queue_);
    // On the SDK's own thread the event being delivered is the caller itself, so waiting for it
    // would never end.
    if (std::this_thread::get_id() != thread_.get_id()) changed_.wait(lock, [&] { return !busy_; });
    lock.unlock();  // the events' captures are released outside the lock
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      auto event = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock that pops the event, so a waiter cannot see an empty queue and
      // take the event in flight for finished.
      busy_ = true;
      lock.unlock();
      event();
      // Releases the event's captures while `busy_` is still true and the lock is free: Flush and
      // Drop return only after those destructors have run, and the destructors may post again.
      event = nullptr;
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

SdkThread& TheSdkThread() {
  static SdkThread thread;
  return thread;
}

// ---- One run of the SDKs -----------------------------------------------------------------

struct Timer {
  double due;
  std::function<void()> work;
};

// Everything that must vanish when a run ends. The values declared after it, such as
// `playerDecides` and `gameLoop`, sit outside because they outlast the run.
struct RunState {
  std::map<detail::TimerId, Timer> timers;
  // Ids start at 1, which leaves 0 to mean "no timer"; cancelling 0 erases nothing.
  detail::TimerId nextTimer = 1;
  std::optional<detail::FullScreenAd> screen;
  detail::TimerId screenTimer = 0;
  double screenShownAt = 0, screenLength = 0;
  std::vector<detail::BannerSlot> banners;
  std::vector<std::function<void()>> nextTick;
  std::map<std::pair<Network, AdType>, Counters> counters;
  std::map<std::string, Counters> units;
  std::map<Network, int> initializations;
  std::map<std::string, LoadOutcome> forced;
  std::map<std::string, double> latencies;
};

RunState state;
bool playerDecides = false;
// Starts at 1 because PerRun starts its own record at 0, so the first use in a process already
// counts as a new run.
std::atomic<uint64_t> runNumber{1};
std::atomic<std::thread::id> gameLoop{};
Ref<GameObject> pump;

void EndRun() {
  // Moved aside rather than cleared in place: destroying the closures may run destructors that
  // call back into this layer, and those calls must find a complete, fresh state. Drop comes while
  // `ended` is still alive, so an event in delivery finishes before the old objects go.
  RunState ended = std::move(state);
  state = RunState{};
  ++runNumber;
  TheSdkThread().Drop();
  // `ended` goes here, with the ad objects that only its pending work still held.
}

// Due timers are taken out of the map before any runs, because their work may add or cancel timers
// and would disturb the iteration.
void Tick() {
  uint64_t run = runNumber;
  double now = detail::Now();
  std::vector<std::pair<detail::TimerId, Timer>> due;
  for (auto it = state.timers.begin(); it != state.timers.end();) {
    if (it->second.due <= now) {
      due.emplace_back(it->first, std::move(it->second));
      it = state.timers.erase(it);
    } else {
      ++it;
    }
  }
  // Late frames can make several timers due together, and they run in order of due time. Ties keep
  // the map's id order, which is the order of scheduling: at 2.1, timers 1 (due 2.0), 2 (1.5) and
  // 3 (1.5) run as 2, 3, 1.
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.second.due < b.second.due; });
  // Work scheduled by this work waits for the next tick, even when already due.
  for (auto& [id, timer] : due) {
    // Earlier work may have ended the run, for example through Sandbox::Reset. What remains in the
    // local list belongs to that ended run and must not touch the new one.
    if (runNumber != run) return;
    timer.work();
  }
  // Taken after the timers have run, so a callback queued by timer work above is delivered in this
  // same tick. One queued by a callback below goes to the emptied list and waits for the next
  // tick.
  auto callbacks = std::move(state.nextTick);
  state.nextTick.clear();
  for (auto& callback : callbacks) {
    if (runNumber != run) return;
    callback();
  }
}

// Drives the SDKs from the frame. It lives on a persistent object of its own, so its end is
// the world's end, which ends the run.
class SandboxPump : public Component {
 public:
  void Update() override { Tick(); }
  void OnGUI() override {
    if (Sandbox::PlayerDecides()) DrawTestAds();
  }
  void OnDestroy() override { EndRun(); }
};

QF_REGISTER_TYPE(SandboxPump) {}

// False while the world tears down: the pump has gone and nothing scheduled now would run.
bool EnsurePump() {
  if (pump) return !pump->destroyed();
  GameObject* object = World::Current().CreateObject("AdsSandbox");
  object->AddComponent<SandboxPump>();
  // The run must survive scene changes; without this, loading a scene would destroy the pump and
  // so end the run.
  DontDestroyOnLoad(object);
  pump = object;
  return true;
}

json CountersToJson(const Counters& c) {
  return {{"created", c.created}, {"destroyed", c.destroyed}, {"loads", c.loads}, {"shows", c.shows}};
}

}  // namespace

// ---- Sandbox -----------------------------------------------------------------------------

bool Sandbox::LoadProfile(const std::string& path, std::string& error) {
  auto document = Assets::ReadJson(path, &error);
  if (!document) return false;
  auto parsed = ParseProfile(*document, error);
  if (!parsed) {
    error = path + ": " + error;
    return false;
  }
  profile = std::move(parsed);
  return true;
}

// Built afresh at each call: the unit's merged entry or the fallback, then the forced outcome and
// latency on top. Callers that ask again later therefore see overrides made in between.
UnitProfile Sandbox::ProfileFor(const std::string& unit) {
  const Profile& p = CurrentProfile();
  auto entry = p.units.find(unit);
  UnitProfile out = entry != p.units.end() ? entry->second : p.fallback;
  if (auto forced = state.forced.find(unit); forced != state.forced.end()) out.load = forced->second;
  if (auto latency = state.latencies.find(unit); latency != state.latencies.end()) out.latency = latency->second;
  return out;
}

// The overrides belong to the world's run, so the pump that ends it with the world must exist.
void Sandbox::ForceOutcome(const std::string& unit, LoadOutcome outcome) {
  if (World::Exists()) EnsurePump();
  state.forced[unit] = outcome;
}

void Sandbox::SetLatency(const std::string& unit, double seconds) {
  if (World::Exists()) EnsurePump();
  state.latencies[unit] = seconds;
}

bool Sandbox::Act(UserAction action) {
  // Stay changes nothing and only answers whether an ad is up.
  if (!state.screen || action == UserAction::Stay) return state.screen.has_value();
  // The ad is taken off the screen and its timer cancelled before `end` runs. The handler can then
  // show another ad at once, and the old timer cannot end that new one.
  detail::FullScreenAd ad = std::move(*state.screen);
  state.screen.reset();
  detail::Cancel(state.screenTimer);
  ad.end(action);
  return true;
}

void Sandbox::SetPlayerDecides(bool on) { playerDecides = on; }
bool Sandbox::PlayerDecides() { return playerDecides; }

std::optional<ScreenAd> Sandbox::OnScreen() {
  if (!state.screen) return std::nullopt;
  return ScreenAd{state.screen->network, state.screen->type, state.screen->unit,
                  detail::Now() - state.screenShownAt, state.screenLength};
}

int Sandbox::Click(const std::string& unit) {
  if (unit.empty()) {
    if (!state.screen) return 0;
    // Calls a copy, since the handler may take the ad off the screen and destroy the original. The
    // tap counts as 1 even when the ad has no click handler.
    if (auto click = state.screen->click) click();
    return 1;
  }
  int clicked = 0;
  auto banners = state.banners;  // a click may build or destroy banners
  for (auto& banner : banners)
    if (banner.unit == unit && banner.onScreen()) {
      banner.click();
      ++clicked;
    }
  return clicked;
}

json Sandbox::Showing() {
  json fullScreen = nullptr;
  if (state.screen)
    fullScreen = {{"network", NetworkName(state.screen->network)},
                  {"type", AdTypeName(state.screen->type)},
                  {"unit", state.screen->unit}};
  json banners = json::array();
  for (auto& banner : state.banners) banners.push_back(banner.describe());
  return {{"fullScreen", fullScreen}, {"banners", banners}};
}

Counters Sandbox::Get(Network network, AdType type) {
  // Looked up with find, so that asking about an ad type never counted adds no entry.
  auto it = state.counters.find({network, type});
  return it == state.counters.end() ? Counters{} : it->second;
}

Counters Sandbox::ForUnit(const std::string& unit) {
  auto it = state.units.find(unit);
  return it == state.units.end() ? Counters{} : it->second;
}

int Sandbox::Initializations(Network network) {
  auto it = state.initializations.find(network);
  return it == state.initializations.end() ? 0 : it->second;
}

json Sandbox::CountersJson() {
  // Names the ad types each network offers, so they appear with zeros even when unused. Units are
  // listed only once something has been counted for them.
  static const std::pair<Network, std::vector<AdType>> kinds[] = {
      {Network::AdMob, {AdType::Banner, AdType::Interstitial, AdType::Rewarded, AdType::RewardBasedVideo}},
      {Network::Audience, {AdType::Banner, AdType::Interstitial, AdType::Rewarded}},
      {Network::UnityAds, {AdType::Video}}};
  json out = json::object();
  for (auto& [network, types] : kinds) {
    json& n = out[NetworkName(network)];
    n["initializations"] = Initializations(network);
    for (AdType type : types) n[AdTypeName(type)] = CountersToJson(Get(network, type));
  }
  json& units = out["units"] = json::object();
  for (auto& [unit, counters] : state.units) units[unit] = CountersToJson(counters);
  return out;
}

void Sandbox::Reset() {
  EndRun();
  profile.reset();
}

// ---- What the network sandboxes share -----------------------------------------------------

namespace detail {

// The first thread to call becomes the game loop for the rest of the process. When the exchange
// fails, `expected` holds the registered id, so the second comparison lets that same thread
// through and rejects others.
bool OnGameLoop(const char* call) {
  std::thread::id self = std::this_thread::get_id(), expected{};
  if (!gameLoop.compare_exchange_strong(expected, self) && expected != self) {
    Log::Error(std::string(call) + " called off the game loop; ignored");
    return false;
  }
  if (!World::Exists()) {
    Log::Error(std::string(call) + " called with no world running; ignored");
    return false;
  }
  // The run belongs to this world: its pump ends it with the world. Once the pump has gone the
  // world is tearing down, and calls from the objects going with it are ignored.
  return EnsurePump();
}

uint64_t Run() { return runNumber; }

double Now() { return World::Current().clock.unscaledTime(); }

TimerId After(double seconds, std::function<void()> work) {
  if (!EnsurePump()) return 0;
  TimerId id = state.nextTimer++;
  state.timers[id] = {Now() + seconds, std::move(work)};
  return id;
}

void Cancel(TimerId timer) { state.timers.erase(timer); }

TimerId StartLoad(Network network, AdType type, const std::string& unit, std::function<void(LoadOutcome)> done) {
  Count(network, type, unit, &Counters::loads);
  // The latency is fixed when the load starts, but the profile is read again when the timer fires.
  // A load begun with latency 0.5 and forced to NoFill after 0.3 still takes 0.5 and ends as
  // NoFill.
  return After(Sandbox::ProfileFor(unit).latency,
               [unit, done = std::move(done)] { done(Sandbox::ProfileFor(unit).load); });
}

std::string FailureText(LoadOutcome outcome) {
  return outcome == LoadOutcome::NoFill ? "No fill" : outcome == LoadOutcome::Error ? "Internal error" : "";
}

// `counter` selects the field to raise, so one function serves all four counts. An empty unit
// counts for the network and type only.
void Count(Network network, AdType type, const std::string& unit, int Counters::*counter) {
  ++(state.counters[{network, type}].*counter);
  if (!unit.empty()) ++(state.units[unit].*counter);
}

void CountInitialization(Network network) { ++state.initializations[network]; }

bool BeginShow(FullScreenAd ad) {
  // A refused show is not counted and leaves the ad on screen as it was.
  if (state.screen || !EnsurePump()) return false;
  Count(ad.network, ad.type, ad.unit, &Counters::shows);
  UnitProfile unit = Sandbox::ProfileFor(ad.unit);
  state.screen = std::move(ad);
  state.screenShownAt = Now();
  state.screenLength = unit.watch;
  // Decided once per show: switching SetPlayerDecides later does not add or remove the timer of an
  // ad already up. Without a timer the ad stays until Act or LeaveScreen.
  bool waits = unit.user == UserAction::Stay || playerDecides;
  state.screenTimer = waits ? 0 : After(unit.watch, [user = unit.user] {
    // This timer has already left the map, so its id is cleared before Act, whose Cancel then has
    // nothing to remove.
    state.screenTimer = 0;
    Sandbox::Act(user);
  });
  return true;
}

void LeaveScreen(const void* owner) {
  // The owner check keeps an object that is going away from removing an ad shown by another.
  // Unlike Act, this never calls `end`.
  if (!state.screen || state.screen->owner != owner) return;
  Cancel(state.screenTimer);
  state.screen.reset();
}

void KeepBanner(BannerSlot banner) { state.banners.push_back(std::move(banner)); }

void ReleaseBanner(const void* owner) {
  std::erase_if(state.banners, [&](const BannerSlot& b) { return b.owner == owner; });
}

void OnNextTick(std::function<void()> callback) {
  if (EnsurePump()) state.nextTick.push_back(std::move(callback));
}

void RaiseOnSdkThread(std::function<void()> event) { TheSdkThread().Post(std::move(event)); }

void FlushSdkThread() { TheSdkThread().Flush(); }

}  // namespace detail

}  // namespace qf::sdk
