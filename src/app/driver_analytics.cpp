// The driver's `events` command: the analytics events sent since the previous call, as
// [{"name": "Levels", "params": {"LEVEL_STARTED": 3}}, ...] so scripts can `expect events contains`.
#include "app/driver.h"
#include "engine/platform/analytics.h"

namespace qf {
namespace {

using nlohmann::json;

json Events(Driver&, const std::string&) {
  json events = json::array();
  for (auto& event : Analytics::TakeNew()) {
    json params = json::object();
    for (auto& param : event.params) params[param.name] = Analytics::ToJson(param.value);
    events.push_back({{"name", event.name}, {"params", params}});
  }
  return events;
}

const bool registered = RegisterDriverCommand("events", Events);

}  // namespace
}  // namespace qf
