// The driver's `sdk` commands: script the sandbox ad SDKs and read their counters.
// docs/driver.md lists them; docs/sdk-sandbox.md tells what each network does with them.

#include "app/driver.h"
#include "app/driver_text.h"
#include "sdk/admob/admob.h"
#include "sdk/sandbox/sandbox.h"

namespace qf {
namespace {

using nlohmann::json;
using sdk::Sandbox;

const char* kUsage =
    "usage: sdk counters [PATH] | fill|nofill|error UNIT | latency UNIT SECONDS | "
    "finish|skip|fail|close|destroy | click [UNIT] | showing | flush";

// Walks "admob.rewarded.loads" or "units.UNIT.shows"; at each step the longest key the path
// starts with wins, so unit ids that contain dots still match.
json At(const json& root, const std::string& path) {
  // Each pass consumes one key and the dot after it. For "admob.rewarded.loads" the key "admob"
  // matches 5 characters, and the rest restarts at index 6 with "rewarded.loads". A key must be
  // followed by a dot or end the path, so "load" does not match "loads".
  const json* node = &root;
  std::string rest = path;
  while (!rest.empty()) {
    const json* next = nullptr;
    size_t matched = 0;
    if (node->is_object())
      for (auto& [key, value] : node->items())
        if (key.size() > matched && (rest == key || rest.starts_with(key + "."))) {
          matched = key.size();
          next = &value;
        }
    // Also reached when the path goes on past a plain value, which has no keys to match.
    if (!next) throw DriverError("sdk counters: nothing at '" + path + "'");
    node = next;
    rest = rest.size() > matched ? rest.substr(matched + 1) : "";
  }
  return *node;
}

json Sdk(Driver&, const std::string& args) {
  auto [verb, rest] = driver::SplitWord(args);
  if (verb == "counters") return rest.empty() ? Sandbox::CountersJson() : At(Sandbox::CountersJson(), rest);
  if (verb == "showing") return Sandbox::Showing();
  if (verb == "flush") {
    // Qualified in full because the bare name Sandbox means sdk::Sandbox in this file.
    sdk::admob::Sandbox::Flush();
    return nullptr;
  }
  if (verb == "fill" || verb == "nofill" || verb == "error") {
    if (rest.empty() || rest.find(' ') != std::string::npos) throw DriverError("usage: sdk " + verb + " UNIT");
    // The enclosing test admits three verbs, so the last arm can only be "error".
    Sandbox::ForceOutcome(rest, verb == "fill"     ? sdk::LoadOutcome::Fill
                                : verb == "nofill" ? sdk::LoadOutcome::NoFill
                                                   : sdk::LoadOutcome::Error);
    return verb;
  }
  if (verb == "latency") {
    auto [unit, text] = driver::SplitWord(rest);
    if (unit.empty() || text.empty()) throw DriverError("usage: sdk latency UNIT SECONDS");
    double seconds = driver::ParseNumber(text, "sdk latency UNIT SECONDS");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(seconds >= 0 && seconds <= 3600)) throw DriverError("sdk latency: SECONDS must be from 0 to 3600");
    Sandbox::SetLatency(unit, seconds);
    return seconds;
  }
  static const std::pair<const char*, sdk::UserAction> actions[] = {
      {"finish", sdk::UserAction::Finish}, {"skip", sdk::UserAction::Skip},       {"fail", sdk::UserAction::Fail},
      {"close", sdk::UserAction::Close},   {"destroy", sdk::UserAction::Destroy}};
  for (auto& [name, action] : actions) {
    if (verb != name) continue;
    if (!rest.empty()) throw DriverError(std::string("sdk ") + name + " takes no argument");
    // Read before the action, so the answer describes the ad as it was when acted on, even if the
    // action takes it off the screen.
    json ad = Sandbox::Showing()["fullScreen"];
    if (!Sandbox::Act(action)) throw DriverError("no ad is on screen");
    return ad;
  }
  if (verb == "click") {
    // The unit is optional and an empty one is passed on as it is; a result of zero or less is
    // reported as nothing to click. The answer is what is showing after the click.
    if (Sandbox::Click(rest) > 0) return Sandbox::Showing();
    throw DriverError(rest.empty() ? "no ad is on screen" : "no banner of '" + rest + "' is on screen");
  }
  throw DriverError(kUsage);
}

const bool registered = RegisterDriverCommand("sdk", Sdk);

}  // namespace
}  // namespace qf
