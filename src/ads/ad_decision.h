#pragma once
// One record a dispatcher request: when, which placement, the rule that held it back or let it
// through, each code of the priority list tried with its network's state and what came of it,
// and what was shown. The dispatcher keeps each record in three places: the log at debug level,
// decisions.jsonl in the data folder (one JSON object a line, beside analytics.jsonl) and a
// capture that the driver's `decisions` command, the makers' inspector and the simulator read.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct AdDecision {
  struct Try {
    int code = 0;
    std::string ad;       // "admob-static", "house-video", ... or empty for a code that names no ad
    std::string state;    // the network ad's state before the try (ad_network_state.h); else empty
    std::string outcome;  // "shown", "not shown", "reported OFF", "does nothing", ...
    bool operator==(const Try&) const = default;
  };

  double time = 0;        // unscaled game seconds since launch, to the millisecond
  std::string placement;  // "OnGameOver"
  // What decided: "switch off", "no rewarded video", "delay", "adAfterPlay", "count off",
  // "counter", "uncounted", "more games", "nothing to show". A more-games choice 3 asks for a
// game-over ad, whose record follows the more-games one.
  std::string rule;
  bool passed = false;  // the rule let the request through to its priority list
  int counter = 0, count = 0;         // "counter" and "count off": request n of every m
  double delayLeft = 0, delay = 0;    // "delay": seconds still to wait, of the configured delay
  int adAfterPlay = 0;                // "adAfterPlay": its value
  int choice = 0;                     // "more games": the more-games choice
  std::string list;                   // the priority list walked
  std::vector<Try> tried;
  std::string shown;  // what came on screen ("admob interstitial UNIT"), or the action taken; empty: nothing
  std::string note;   // what else the player saw or the walk hit: a notice, an abandoned list

  nlohmann::json ToJson() const;
  static AdDecision FromJson(const nlohmann::json& json);
  // One line for people: "t=5.0s  OnGameOver: counter 1 of 1; tried 6 (unity-video loading: not shown), ...".
  std::string Describe() const;
  bool operator==(const AdDecision&) const = default;
};

namespace AdDecisions {

// The file beside analytics.jsonl; at kFileLimit bytes it moves to decisions.jsonl.1 (replacing
// the one before) and a new file starts, so the records of a long run cost at most twice that.
inline constexpr const char* kFileName = "decisions.jsonl";
inline constexpr std::size_t kFileLimit = 1 << 20;
// How many records the capture keeps, the newest.
inline constexpr std::size_t kKept = 200;

// Logs, appends and captures one record.
void Keep(const AdDecision& decision);
// The records since the previous call (the driver's `decisions`).
std::vector<AdDecision> TakeNew();
// The newest records, oldest first (the inspector).
const std::deque<AdDecision>& Recent();
// Forgets the capture (a new launch).
void Clear();

}  // namespace AdDecisions
