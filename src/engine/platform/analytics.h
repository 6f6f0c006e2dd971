#pragma once
// The engine's analytics service: custom events with typed parameters. Each event is appended as
// one JSON line to analytics.jsonl in the persistent data folder,
//   {"name":"Levels","params":[{"name":"LEVEL_STARTED","type":"int","value":3}],"time":1718000000.25}
// and kept in a bounded capture that tests and the driver read. The file is capped: a line that
// would take it past kFileLimit first moves it to analytics.jsonl.1 (replacing the one before),
// so the folder holds at most twice the cap however long the game is played. Sending is fire-and-forget:
// a file that cannot be written costs one logged warning, never the event's capture or the game.
// Main thread only, like all game state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::Analytics {

using Value = std::variant<std::string, int32_t, int64_t, double, bool>;

struct Param {
  std::string name;
  Value value;
  bool operator==(const Param&) const = default;
};

struct Event {
  std::string name;
  std::vector<Param> params;  // in the order given; empty for an event sent by name alone
  double time = 0;            // wall clock, seconds since the Unix epoch
};

inline constexpr uintmax_t kFileLimit = 1024 * 1024;  // about 8,000 levels of events

// The capture keeps at most this many events; the oldest half goes when it is full.
inline constexpr size_t kCaptureLimit = 10000;

void CustomEvent(std::string name, std::vector<Param> params = {});

// "string", "int", "long", "double" or "bool": the type written beside each value.
const char* TypeName(const Value& value);
nlohmann::json ToJson(const Value& value);

// Events sent since the previous call of TakeNew; the driver's `events` command.
std::vector<Event> TakeNew();
// Every captured event, oldest first.
std::vector<Event> All();

}  // namespace qf::Analytics
